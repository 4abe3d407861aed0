// The order of one title's entries as the converter writes them: by type,
// issue number and condition; entries equal in these and in their comment
// are duplicates, merged into one entry, or kept apart ordered by cost.
#pragma once

#include <vector>

#include "store/records_v2.h"

namespace norva {

// A merge never makes a quantity larger than this (the field has 8 bits).
inline constexpr unsigned kMaxQuantity = 255;

// Takes a title's entries in the order they were read and returns them in
// issue order. The result is the one of inserting them one by one into a
// list walked from its front, where an entry goes in front of the first one
// it sorts before; duplicates are merged into the first one met (or, with
// keepApart, the new one goes in front of the first duplicate that cost
// more); entries equal but for their comment keep the order read.
//
// A merged entry keeps its own fields but takes the quantity-weighted mean
// cost, the sum of the quantities and the later entry's value. Two choices
// where the merge has no single answer: a sum above 255 copies is not merged
// (the later entry stays a separate entry behind, so no copy is lost), and
// two duplicates of quantity 0 keep the earlier entry's cost.
std::vector<IssueRecordV2> OrderTitleEntries(const std::vector<IssueRecordV2>& readOrder,
                                             bool keepApart);

}  // namespace norva
