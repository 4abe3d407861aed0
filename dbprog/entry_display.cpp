/*
 * Turns one entry into text lines and writes them in the upper part of the screen.
 * EntryDisplayLines only builds strings, looking up the credits' names in the list it is given;
 * ShowEntryDisplay passes it the program's list and places the result row by row.
 */
#include "dbprog/entry_display.h"

#include <cstdio>

#include "dbprog/creator_list.h"
#include "dbprog/program.h"
#include "screen/screen.h"
#include "startup/condition_grades.h"

namespace norva {
namespace {

std::string Money(const Real48& v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "$%.2f", v.ToDouble());
  return buf;
}

// Only lengthens: a text already wider than its column stays whole and pushes what follows to the
// right.
std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

}  // namespace

std::vector<std::string> EntryDisplayLines(const IssueEntry& e, const CreatorNameList& creators,
                                           const std::string& text) {
  static constexpr const char* kRoles[kCreatorSlots] = {
      "WRITER:", "COVER1:", "COVER2:", "PENCIL1:", "PENCIL2:", "INKER1:", "INKER2:"};
  // The fields on the left, the credits from column 46: the rows from R - 13
  // on stay free for the bulk update's question.
  std::vector<std::string> left = {
      "  TYPE:      " + e.type.str(),
      "  ISSUE:     " + std::to_string(e.issueNumber),
      "  CONDITION: " + ConditionCode(e.condition) + " = " + ConditionName(e.condition),
      "  COST:      " + Money(e.cost),
      "  VALUE:     " + Money(e.value),
      "  QUANTITY:  " + std::to_string(e.quantity),
      "",
  };
  std::vector<std::string> lines;
  // Pairs row i of the fields with credit i, so `left` needs one element per credit slot; its
  // empty last one is there for INKER2.
  for (size_t i = 0; i < kCreatorSlots; ++i) {
    lines.push_back(Pad(left[i], 45) + Pad(kRoles[i], 9) +
                    CreatorDisplayName(creators, e.creators[i]).str());
  }
  lines.push_back("  COMMENTS:  " + e.comment.str());
  if (!text.empty()) lines.push_back("  " + text);
  return lines;
}

void ShowEntryDisplay(DbProgram& prog, const IssueEntry& e, const std::string& text) {
  Screen& screen = prog.screen;
  // At 25 rows the limit is row 19; the nine lines, or ten with `text`, end at row 12 at the
  // latest.
  const int lastRow = screen.Rows() - 6;
  int row = 3;
  for (const std::string& line : EntryDisplayLines(e, prog.creators, text)) {
    if (row > lastRow) break;
    screen.Write(1, row++, line, Attr(kWhite, kBlack));
  }
}

}  // namespace norva
