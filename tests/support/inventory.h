// Entries and titles for tests that write small inventories through the
// store, shared so that each subsystem's fixtures build them the same way.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/issue_list.h"
#include "store/records.h"

namespace norva::test {

inline IssueEntry MakeEntry(std::string_view type, uint16_t issue, uint8_t condition = 2,
                            uint8_t quantity = 1, double cost = 1.0, double value = 2.0,
                            std::string_view comment = {},
                            std::array<uint16_t, kCreatorSlots> creators = {}) {
  IssueEntry e;
  e.type.Assign(type);
  e.issueNumber = issue;
  e.condition = condition;
  e.quantity = quantity;
  e.cost = Real48::FromDouble(cost);
  e.value = Real48::FromDouble(value);
  e.comment.Assign(comment);
  e.creators = creators;
  return e;
}

// A title record with no entries and no description (heads -1).
inline TitleRecord TitleWithoutEntries(uint16_t number, std::string_view name) {
  TitleRecord r;
  r.titleNumber = number;
  r.name.Assign(name);
  r.firstShort = -1;
  r.firstFull = -1;
  r.firstLine = -1;
  return r;
}

}  // namespace norva::test
