// Adding new issues: entries are typed title by title, collected in memory
// and stored all at once when the user has no more to enter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string_view>
#include <vector>

#include "store/description.h"
#include "store/dos_path.h"
#include "store/issue_list.h"
#include "store/records.h"

namespace norva {

struct DbProgram;

// The entries typed in one use of the flow, ordered by title number. A new
// entry goes in front of the first entry whose title number is equal or
// greater, so the entries of one title stand newest first.
class NewIssueList {
 public:
  using Entries = std::list<IssueEntry>;
  void Insert(const IssueEntry& e);
  void Clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }

 private:
  Entries entries_;
};

// One form yields at most this many entries (ISSUE and the 99 after it).
inline constexpr int kMaxRangeEntries = 100;
// More questions and range entries than this end the flow (help topic 14).
inline constexpr uint32_t kMaxEntryCount = 150;

// The entries of one confirmed form: e itself, then, when rangeEnd lies above
// e's issue number, one copy for every number up to rangeEnd. A range longer
// than kMaxRangeEntries is cut there, so one form never floods the list.
std::vector<IssueEntry> ExpandIssueRange(const IssueEntry& e, uint16_t rangeEnd);

// The number a new title gets: the first of 1 to the highest title number
// that no title uses (TitleNameOf is empty), else the highest plus one.
// 0 when every 16-bit number is taken.
// inFiles (TitleNumbersInFiles): numbers that records or totals on disk
// still use are not free either.
uint16_t NewTitleNumber(const TitleDirectory& dir, const std::vector<bool>* inFiles = nullptr);

// Makes a title of `name` (cut to 40) with a new number, heads -1, inserts
// it into the directory in name order and clears the current title's
// totals. Returns the number (0 when no number is left).
uint16_t CreateTitle(Inventory& inv, std::string_view name);
// The same, with a number that no record or totals in the files use either.
uint16_t CreateTitle(const DataFiles& files, Inventory& inv, std::string_view name);

// Stores the list title by title: LoadTitleIssues, InsertIssue of each entry
// (equal ones merge), WriteTitleIssues before the next title is loaded; then
// RewriteDirectory. onTitle is told each entry's title before it is inserted.
// The descriptions held for the titles created are written first. All of
// it is one save.
void StoreNewIssues(const DataFiles& files, Inventory& inv, const NewIssueList& list,
                    const std::function<void(uint16_t titleNumber)>& onTitle,
                    HeldDescriptions* descriptions = nullptr);

// StoreNewIssues, with the program's held descriptions, under the
// processing window.
void ProcessNewIssues(DbProgram& prog, const NewIssueList& list);

// The whole flow behind "  Add new issues": title question, entry form,
// confirmation, then processing of everything taken.
void AddNewIssues(DbProgram& prog);

}  // namespace norva
