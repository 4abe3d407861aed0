/*
 * Turns the creator numbers of an issue entry into rows of a name and its marks. CreatorLookup
 * fills a table indexed by creator number once, and BuildCreatorRows then resolves each credit
 * with one read and merges credits by name, not by number.
 */
#include "export/creator_rows.h"

namespace norva {

CreatorLookup::CreatorLookup(const CreatorNameList& list) : list_(list), entryOf_(65536, 0) {
  for (uint16_t i = 3; i <= list.Count(); ++i) {
    uint16_t& slot = entryOf_[list.entry(i).number];
    // The lowest entry keeps a number that occurs twice, as a scan upwards from entry 3 would find
    // it.
    if (slot == 0) slot = i;
  }
}

std::string_view CreatorLookup::LookupCreatorName(uint16_t number) const {
  const uint16_t i = entryOf_[number];
  return i == 0 ? std::string_view() : list_.entry(i).name.view();
}

CreatorRows BuildCreatorRows(const std::array<uint16_t, kCreatorSlots>& credits,
                             const CreatorLookup& lookup) {
  CreatorRows rows{};
  const uint16_t writer = credits[0];
  if (writer != 0) {
    rows[0].name = lookup.LookupCreatorName(writer);
    rows[0].marks.writer = true;
  }
  size_t inUse = 1;
  for (size_t slot = 1; slot < kCreatorSlots; ++slot) {
    const uint16_t number = credits[slot];
    if (number == 0) continue;
    const std::string_view name = lookup.LookupCreatorName(number);
    // The search includes row 1: credits 5, 0, 0, 5, 0, 0, 0 give one row marked for writer and
    // pencils.
    size_t row = 0;
    while (row < inUse && rows[row].name != name) ++row;
    if (row == inUse) rows[inUse++].name = name;
    CreatorMarks& m = rows[row].marks;
    if (slot <= 2) {
      m.cover = true;
    } else if (slot <= 4) {
      m.pencils = true;
    } else {
      m.inks = true;
    }
  }
  return rows;
}

}  // namespace norva
