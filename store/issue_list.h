// The ordered issue entries of one title, and their two chains on disk
// (MAIN_1.NRV for short entries, MAIN_2.NRV for the others).
#pragma once

#include <algorithm>
#include <list>
#include <vector>

#include "store/dos_path.h"
#include "store/records.h"
#include "store/title_directory.h"

namespace norva {

// Entries in display order: type, then issue number, then condition; equal
// ones (comment too) are merged unless equal entries are kept apart.
class IssueList {
 public:
  using Entries = std::list<IssueEntry>;

  Entries::iterator begin() { return entries_.begin(); }
  Entries::iterator end() { return entries_.end(); }
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  IssueEntry& front() { return entries_.front(); }
  IssueEntry& back() { return entries_.back(); }
  Entries& entries() { return entries_; }
  const Entries& entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  Entries entries_;
};

// Where display order puts a new entry n relative to an entry c of the list.
enum class IssueOrder { kBefore, kEqual, kAfter };
IssueOrder CompareIssues(const IssueEntry& n, const IssueEntry& c, bool keepEqualEntriesApart);

// With `append`: n goes behind the last entry without comparison. Without:
// n goes to its place in display order, or is merged into an equal entry
// (quantity-weighted mean cost, n's value, quantities added). A merge never
// loses a copy: an entry holds at most 255, so what does not fit goes on to
// the next equal entry or stays a separate entry behind the full one. When
// both quantities are 0 the cost stays c's.
void InsertIssue(IssueList& list, const IssueEntry& n, bool append, bool keepEqualEntriesApart);

// InsertIssue on any sequence of entries (a list, or a vector that a
// whole-collection reader reuses from title to title).
// The search may start at `from` when every entry before it sorts before n
// (a reader that knows the entries' order finds that place faster).
template <class Entries>
void InsertIssueFrom(Entries& entries, typename Entries::iterator from, const IssueEntry& n,
                     bool keepEqualEntriesApart) {
  constexpr unsigned kMaxQuantity = 255;
  IssueEntry pending = n;
  for (auto it = from; it != entries.end(); ++it) {
    IssueOrder order = CompareIssues(pending, *it, keepEqualEntriesApart);
    if (order == IssueOrder::kBefore) {
      entries.insert(it, pending);
      return;
    }
    if (order == IssueOrder::kAfter) continue;
    IssueEntry& c = *it;
    // A full entry takes no more copies; they go on to the next equal entry
    // or stay an entry of their own behind it.
    if (c.quantity >= kMaxQuantity && pending.quantity > 0) continue;
    unsigned room = kMaxQuantity - c.quantity;
    unsigned take = std::min<unsigned>(room, pending.quantity);
    unsigned total = c.quantity + take;
    if (total > 0) {
      // The mean is computed in double and stored as Real48.
      double cost = (c.cost.ToDouble() * c.quantity + pending.cost.ToDouble() * take) / total;
      c.cost = Real48::FromDouble(cost);
    }
    c.quantity = static_cast<uint8_t>(total);
    c.value = pending.value;
    if (take == pending.quantity) return;
    pending.quantity = static_cast<uint8_t>(pending.quantity - take);
  }
  entries.push_back(pending);
}

template <class Entries>
void InsertIssueInto(Entries& entries, const IssueEntry& n, bool append,
                     bool keepEqualEntriesApart) {
  if (append) {
    entries.push_back(n);
    return;
  }
  InsertIssueFrom(entries, entries.begin(), n, keepEqualEntriesApart);
}

// Frees every entry.
void FreeIssueList(IssueList& list);

// The program-wide state the store's operations work on: the directory and
// totals, the title being processed, its description and its entries.
struct Inventory {
  TitleDirectory directory;
  DatabaseTotals totals;
  CurrentTitle current;
  DescriptionLines description;
  IssueList issues;
  // The data directory's "S" setting: equal entries are not merged.
  bool keepEqualEntriesApart = false;
  // TitleNumbersInFiles, read at the first new title of a run: numbers of
  // lost titles stay lost for the whole run.
  std::vector<bool> numbersInFiles;
};

// Loads the entries of title inv.current.number from its two chains (MAIN
// files created empty when missing), computes its totals into inv.current and
// reads its description. Only the chain's records are read, never the whole
// file. A chain that leads back into a record already visited stops there,
// keeping what was taken. A `next` outside the file is error 100. Number 0
// (no title) loads nothing, and WriteTitleIssues writes nothing for it.
void LoadTitleIssues(const DataFiles& files, Inventory& inv);

// The owner (titleNumber) of every record of one MAIN file.
struct RecordOwners {
  std::vector<uint16_t> owner;
  bool known = false;
};
// Both MAIN files' owners as a run of WriteTitleIssues leaves them: after
// the first title's sweep, a title's slot search and left-over sweep look
// here instead of reading the files again. Only WriteTitleIssues with the
// same owners may change the MAIN files while they are in use.
struct ChainOwners {
  RecordOwners main1;
  RecordOwners main2;
};

// Rewrites the chains of title inv.current.number from inv.issues in one
// sweep of each MAIN file, reusing free records and the title's own old ones,
// clears the title's left-over records, sets the heads and writes the totals.
// Entries typed "*DELETE" are not written. A record is taken as a slot only
// when its titleNumber is 0 or the title's own; a record of another title,
// "*DELETE" or not, is never overwritten, because it may still be linked into
// that title's chain. The list stays unchanged.
// With owners, see ChainOwners.
void WriteTitleIssues(const DataFiles& files, Inventory& inv, ChainOwners* owners);
inline void WriteTitleIssues(const DataFiles& files, Inventory& inv) {
  WriteTitleIssues(files, inv, nullptr);
}

// LoadDirectory on the inventory's directory and totals.
inline void LoadDirectory(const DataFiles& files, Inventory& inv) {
  LoadDirectory(files, inv.directory, inv.totals);
}
inline void RewriteDirectory(const DataFiles& files, Inventory& inv) {
  RewriteDirectory(files, inv.directory, inv.totals, inv.current);
}

}  // namespace norva
