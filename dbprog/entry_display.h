// The entry display of the bulk update: every field of one entry, the seven
// credits by name, in rows 2 to R - 6.
#pragma once

#include <string>
#include <vector>

#include "store/creator_names.h"
#include "store/records.h"

namespace norva {

struct DbProgram;

// The display's lines, top to bottom: fields on the left, credits from column
// 46, then the comment; `text`, when not empty, comes last.
std::vector<std::string> EntryDisplayLines(const IssueEntry& e, const CreatorNameList& creators,
                                           const std::string& text);

// Draws the lines from row 3 (within rows 2 to R - 6), white on black; the
// rest of the screen is left as it is.
void ShowEntryDisplay(DbProgram& prog, const IssueEntry& e, const std::string& text);

}  // namespace norva
