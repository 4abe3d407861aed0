// The order of one title's entries as the converter writes them: by type,
// issue number and condition; entries equal in these and in their comment
// are duplicates, merged into one entry, or kept apart ordered by cost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "store/records_v2.h"

namespace norva {

// A merge never makes a quantity larger than this (the field has 8 bits).
inline constexpr unsigned kMaxQuantity = 255;

// An entry as the converter carries it from MAIN.NRV to the files it
// writes, without decoding it: the v2 record's bytes 2..25 (type to
// quantity) with the type's length read as at most 7 and the bytes behind
// it zero, then the comment's length (at most 60) and its characters. Both
// current layouts take the first 24 bytes as they stand.
namespace packed {
inline constexpr size_t kType = 0;
inline constexpr size_t kIssueNumber = 8;
inline constexpr size_t kCost = 10;
inline constexpr size_t kValue = 16;
inline constexpr size_t kCondition = 22;
inline constexpr size_t kQuantity = 23;
inline constexpr size_t kCommentLength = 24;
inline constexpr size_t kComment = 25;
inline constexpr size_t kMaxSize = kComment + 60;

inline size_t SizeOf(const uint8_t* e) { return kComment + e[kCommentLength]; }
// A comment's characters (n <= 64) in at most two copies of a fixed size,
// which overlap: a copy of a varying size starts slower than these few
// bytes take.
inline void CopyComment(uint8_t* to, const uint8_t* from, size_t n) {
  if (n >= 32) {
    std::memcpy(to, from, 32);
    std::memcpy(to + n - 32, from + n - 32, 32);
  } else if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}
// From a whole MAIN.NRV record; returns the bytes written.
size_t FromRecord(const uint8_t* record, uint8_t* out);
size_t FromEntry(const IssueRecordV2& r, uint8_t* out);
IssueRecordV2 ToEntry(uint16_t titleNumber, const uint8_t* e);
}  // namespace packed

// Takes a title's entries in the order they were read and gives them in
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
//
// One object serves every title of a run, so that its buffers are reused.
class EntryOrder {
 public:
  // The result points at the entries given, or, for merged ones, into this
  // object; valid until the next call.
  const std::vector<const uint8_t*>& Order(const std::vector<const uint8_t*>& readOrder,
                                           bool keepApart);
  // The entry of the read order a result entry was made from.
  const uint8_t* OriginOf(const uint8_t* e) const;

 private:
  // The type, then issue number and condition above the read position:
  // no two keys are equal, so any sort of them is stable.
  struct Key {
    uint64_t type;
    uint64_t rest;
    bool operator<(const Key& o) const { return type != o.type ? type < o.type : rest < o.rest; }
    bool SameGroup(const Key& o) const { return type == o.type && (rest >> 32) == (o.rest >> 32); }
  };
  void PlaceInGroup(const uint8_t* e, bool keepApart);
  uint8_t* Mutable(const uint8_t*& slot);

  std::vector<Key> keys_;
  std::vector<const uint8_t*> group_;
  std::vector<const uint8_t*> out_;
  // Merged entries: reserved for a whole title before the first is made, so
  // that pointers to them stay valid.
  std::vector<std::array<uint8_t, packed::kMaxSize>> merged_;
  std::vector<const uint8_t*> mergedFrom_;
};

// The same order on decoded entries (kept whole but for the merged fields).
std::vector<IssueRecordV2> OrderTitleEntries(const std::vector<IssueRecordV2>& readOrder,
                                             bool keepApart);

}  // namespace norva
