#include "dbprog/add_issues.h"

#include "store/save.h"
#include "store/title_numbers.h"

namespace norva {

void NewIssueList::Insert(const IssueEntry& e) {
  auto it = entries_.begin();
  while (it != entries_.end() && it->titleNumber < e.titleNumber) ++it;
  entries_.insert(it, e);
}

std::vector<IssueEntry> ExpandIssueRange(const IssueEntry& e, uint16_t rangeEnd) {
  std::vector<IssueEntry> out{e};
  uint32_t last = rangeEnd;
  uint32_t cap = static_cast<uint32_t>(e.issueNumber) + kMaxRangeEntries - 1;
  if (last > cap) last = cap;
  for (uint32_t n = static_cast<uint32_t>(e.issueNumber) + 1; n <= last; ++n) {
    IssueEntry copy = e;
    copy.issueNumber = static_cast<uint16_t>(n);
    out.push_back(copy);
  }
  return out;
}

uint16_t NewTitleNumber(const TitleDirectory& dir, const std::vector<bool>* inFiles) {
  auto lost = [&](size_t n) { return inFiles != nullptr && n < inFiles->size() && (*inFiles)[n]; };
  // One pass over the directory instead of TitleNameOf per number: the
  // search must stay quick with tens of thousands of titles.
  std::vector<bool> named(static_cast<size_t>(dir.highestTitleNumber) + 1, false);
  std::vector<bool> seen(named.size(), false);
  for (const TitleRecord& t : dir) {
    if (t.titleNumber == 0 || t.titleNumber >= named.size() || seen[t.titleNumber]) continue;
    // TitleNameOf looks at the first node with the number only.
    seen[t.titleNumber] = true;
    named[t.titleNumber] = !t.name.empty();
  }
  for (size_t n = 1; n < named.size(); ++n) {
    if (!named[n] && !lost(n)) return static_cast<uint16_t>(n);
  }
  for (uint32_t n = uint32_t{dir.highestTitleNumber} + 1; n <= UINT16_MAX; ++n) {
    if (!lost(n)) return static_cast<uint16_t>(n);
  }
  return 0;
}

uint16_t CreateTitle(const DataFiles& files, Inventory& inv, std::string_view name) {
  if (inv.numbersInFiles.empty()) inv.numbersInFiles = TitleNumbersInFiles(files);
  return CreateTitle(inv, name);
}

uint16_t CreateTitle(Inventory& inv, std::string_view name) {
  uint16_t number = NewTitleNumber(inv.directory, &inv.numbersInFiles);
  if (number == 0) return 0;
  if (number > inv.directory.highestTitleNumber) inv.directory.highestTitleNumber = number;
  TitleRecord r;
  r.titleNumber = number;
  r.name.Assign(name);
  r.firstShort = -1;
  r.firstFull = -1;
  r.firstLine = -1;
  inv.current.copies = 0;
  inv.current.totalCost = Real48();
  inv.current.totalValue = Real48();
  inv.directory.InsertTitle(r);
  return number;
}

void StoreNewIssues(const DataFiles& files, Inventory& inv, const NewIssueList& list,
                    const std::function<void(uint16_t titleNumber)>& onTitle,
                    HeldDescriptions* descriptions) {
  // Every title's entries, the descriptions and the directory rewrite are
  // one save: never new entries with old totals, a new title without its
  // directory node or lines no title reaches.
  Save save(files);
  // Before the titles are loaded, which reads their lines.
  if (descriptions) descriptions->Write(files, inv.directory, inv.current);
  // Only these writes change the MAIN files until the save ends: after the
  // first title, the others need not read them again for their slots.
  ChainOwners owners;
  inv.current.number = 0;
  for (const IssueEntry& e : list) {
    if (inv.current.number != 0 && e.titleNumber != inv.current.number) {
      WriteTitleIssues(files, inv, &owners);
      inv.current.number = e.titleNumber;
      LoadTitleIssues(files, inv);
    }
    if (inv.current.number == 0) {
      inv.current.number = e.titleNumber;
      LoadTitleIssues(files, inv);
    }
    if (onTitle) onTitle(e.titleNumber);
    IssueEntry n = e;
    n.titleNumber = inv.current.number;
    InsertIssue(inv.issues, n, false, inv.keepEqualEntriesApart);
  }
  if (inv.current.number != 0) WriteTitleIssues(files, inv, &owners);
  RewriteDirectory(files, inv);
  save.Commit();
}

}  // namespace norva
