/*
 * Works out what the edit routine's browse list shows, without drawing anything. Fill numbers a
 * title's entries as slots, MovePosition turns a key into the next slot number, and SummaryLine
 * makes the text of the entry At returns. The slots point into the list given to Fill, so it must
 * run again once entries there are removed or moved.
 */
#include <cstdio>

#include "dbprog/edit_routine.h"
#include "screen/keys.h"
#include "startup/condition_grades.h"

namespace norva {

int HalfHeight(int rows) {
  if (rows == 43) return 20;
  if (rows == 50) return 23;
  return 10;
}

void EntryTable::Fill(IssueList& list) {
  slots_.clear();
  truncated_ = list.size() > static_cast<size_t>(kMaxBrowsedEntries);
  // With 705 entries the first 5 are passed over, so slot 1 is the sixth entry and slot 700 the
  // last.
  size_t skip = truncated_ ? list.size() - kMaxBrowsedEntries : 0;
  for (IssueEntry& e : list) {
    if (skip > 0) {
      --skip;
      continue;
    }
    slots_.push_back(&e);
  }
  // Position 1 also over an empty title: slot 1 is then empty, so there is
  // no current entry to edit or move from.
  position = 1;
}

IssueEntry* EntryTable::At(int n) const {
  if (n < 1 || n > count()) return nullptr;
  return slots_[static_cast<size_t>(n - 1)];
}

int MovePosition(int key, int position, int count, int d) {
  if (count <= 0) return position;
  int p = position;
  switch (key) {
    case key::kDown:
    case key::kMouseDown:
      p = position + 1;
      break;
    case key::kUp:
    case key::kMouseUp:
      p = position - 1;
      break;
    case key::kHome:
      p = 1;
      break;
    case key::kEnd:
      p = count;
      break;
    case key::kPgDn:
      p = position + d + 1;
      break;
    case key::kPgUp:
      p = position - (d + 1);
      break;
    default:
      return position;
  }
  // Page keys may overshoot: with d 10, position 5 and count 8, Page Down gives 16, held at 8, and
  // Page Up gives -6, held at 1.
  if (p > count) p = count;
  if (p < 1) p = 1;
  return p;
}

std::string SummaryLine(const IssueEntry* e) {
  std::string line;
  if (e != nullptr && e->titleNumber != 0) {
    char buf[64];
    std::string type = e->type.str();
    std::snprintf(buf, sizeof buf, "%7.7s%6u", type.c_str(), static_cast<unsigned>(e->issueNumber));
    line += buf;
    std::snprintf(buf, sizeof buf, "$%.2f", e->cost.ToDouble());
    std::string cost = buf;
    std::snprintf(buf, sizeof buf, "$%.2f", e->value.ToDouble());
    std::string value = buf;
    std::snprintf(buf, sizeof buf, "%10s/%9s  ", cost.c_str(), value.c_str());
    line += buf;
    std::string grade = ConditionCode(e->condition);
    if (e->quantity >= 2) grade += "(x" + std::to_string(e->quantity) + ")";
    std::snprintf(buf, sizeof buf, "%-9s", grade.c_str());
    line += buf;
    line += e->comment.str();
  }
  // The columns before the comment take 44 characters, so a comment longer than 36 is cut here.
  line.resize(80, ' ');
  return line;
}

}  // namespace norva
