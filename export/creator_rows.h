// The creator names of the loaded list by number, and the up to seven
// creator rows of one issue entry.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "export/rows.h"
#include "store/creator_names.h"
#include "store/records.h"

namespace norva {

// LookupCreatorName over an index built once: the list is searched for
// every credit of every entry, which a scan would make quadratic.
class CreatorLookup {
 public:
  explicit CreatorLookup(const CreatorNameList& list);
  // The name of the first entry from entry 3 on with this number; empty
  // when there is none (the two fixed entries are never found).
  std::string_view LookupCreatorName(uint16_t number) const;

 private:
  const CreatorNameList& list_;
  std::vector<uint16_t> entryOf_;  // creator number -> entry number, 0: none
};

struct CreatorRow {
  std::string_view name;
  CreatorMarks marks;
};
using CreatorRows = std::array<CreatorRow, kCreatorSlots>;

// Row 1 takes the writer; then each further credit (cover 1 and 2, pencils
// 1 and 2, inks 1 and 2) marks the row in use that holds exactly its name,
// or takes the next row. Row 1 counts as in use even without a writer.
CreatorRows BuildCreatorRows(const std::array<uint16_t, kCreatorSlots>& credits,
                             const CreatorLookup& lookup);
inline CreatorRows BuildCreatorRows(const IssueEntry& entry, const CreatorLookup& lookup) {
  return BuildCreatorRows(entry.creators, lookup);
}

}  // namespace norva
