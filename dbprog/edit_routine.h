// The edit routine: browse one title's entries, edit them in memory, bulk
// update, delete the title, save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/issue_list.h"
#include "store/records.h"

namespace norva {

struct DbProgram;

// At most this many entries are browsed; a longer title shows its last ones.
inline constexpr int kMaxBrowsedEntries = 700;

// List lines above and below the current line for a screen of `rows`: 20 at
// 43 rows, 23 at 50, 10 otherwise.
int HalfHeight(int rows);

// The browsed entries: slot n (1 to count) refers to the n-th entry shown;
// every other slot, on either side and however far, is empty, so the list
// can be drawn centred on the first and the last entry at any height.
class EntryTable {
 public:
  // Takes the list's entries in order, the last kMaxBrowsedEntries when
  // there are more. Position 1 (an empty slot when the title has no entry).
  void Fill(IssueList& list);
  int count() const { return static_cast<int>(slots_.size()); }
  // True when the list had more entries than were taken.
  bool truncated() const { return truncated_; }
  // The entry of slot n; nullptr for an empty slot.
  IssueEntry* At(int n) const;

  int position = 0;

 private:
  std::vector<IssueEntry*> slots_;
  bool truncated_ = false;
};

// The position after a browse key: Down/Up one, Home/End, Page Down/Up by
// d + 1, held within 1 to count. Other keys, and an empty table, leave it.
int MovePosition(int key, int position, int count, int d);

// The one-line summary of an entry, 80 characters: type (7, right-aligned),
// issue number (6), "$" cost (10), "/", "$" value (9), two blanks, the
// condition code with "(xN)" from quantity 2 on (9, left-aligned), the
// comment. nullptr or an entry of title 0 gives 80 blanks.
std::string SummaryLine(const IssueEntry* e);

// The state of one run of the edit routine, shared with the bulk update.
struct EditSession {
  EntryTable table;
  int rows = 25;      // R, the screen's rows while the routine runs
  int d = 10;         // HalfHeight(rows)
  int lastDrawn = 0;  // position the list was drawn at; 0 forces a redraw
  bool changes = false;
  // The answer to the routine's last yes/no question; the next starts with it.
  bool lastAnswer = false;
  // The bulk update's "Automatic Update? " answer, kept between bulk updates.
  bool automatic = false;
};

// The whole routine behind "  Edit issue information".
void EditRoutine(DbProgram& prog);

}  // namespace norva
