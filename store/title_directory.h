// The title directory (TITLE1.NRV in memory, in name order), the totals of
// TITLE2.NRV for one title at a time and for the whole database, and the
// description lines of TITLE3.NRV.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "store/dos_path.h"
#include "store/records.h"

namespace norva {

// The titles in ascending name order (byte-wise); equal names keep the order
// of insertion. A title deleted by the edit routine stays as a node with an
// empty name and number 0 until the next LoadDirectory.
class TitleDirectory {
 public:
  using Titles = std::list<TitleRecord>;

  Titles::iterator begin() { return titles_.begin(); }
  Titles::iterator end() { return titles_.end(); }
  Titles::const_iterator begin() const { return titles_.begin(); }
  Titles::const_iterator end() const { return titles_.end(); }
  bool empty() const { return titles_.empty(); }
  size_t size() const { return titles_.size(); }  // nodes, deleted ones included
  TitleRecord& front() { return titles_.front(); }
  TitleRecord& back() { return titles_.back(); }
  const TitleRecord& front() const { return titles_.front(); }
  const TitleRecord& back() const { return titles_.back(); }
  Titles& titles() { return titles_; }
  const Titles& titles() const { return titles_; }

  // Frees every node; counters to 0.
  void Clear();
  // Appends behind the last node without comparing (loading).
  TitleRecord& Append(const TitleRecord& r);
  // Links a copy of r into its place in name order, behind equal names.
  TitleRecord& InsertTitle(const TitleRecord& r);
  // titleNumber of the first title whose name equals `name` cut to 40
  // characters, byte-wise (case counts); 0 when there is none.
  uint16_t FindTitleByName(std::string_view name) const;
  // Name of the first title with number n; empty when there is none.
  std::string TitleNameOf(uint16_t n) const;
  // First node with number n, or nullptr.
  TitleRecord* FindByNumber(uint16_t n);
  const TitleRecord* FindByNumber(uint16_t n) const;
  // The smallest title number >= 1 that no node uses (0 when all are used).
  uint16_t SmallestFreeTitleNumber() const;

  // Titles loaded, or written by the last rewrite. Wider than the file's
  // 16-bit counter so that no title is ever dropped from the count.
  uint32_t titleCount = 0;
  uint16_t highestTitleNumber = 0;

 private:
  Titles titles_;
};

// TITLE2.NRV record 0 as held in memory.
struct DatabaseTotals {
  uint32_t titleCount = 0;
  uint32_t copies = 0;
  Real48 totalValue;
  Real48 totalCost;
  uint8_t avgCondition = 0;
};

// The working values of the one title being processed.
struct CurrentTitle {
  uint16_t number = 0;
  uint32_t copies = 0;
  Real48 totalCost;
  Real48 totalValue;
  uint8_t avgCondition = 0;
  int32_t firstShort = 0;
  int32_t firstFull = 0;
  int16_t firstLine = -1;
};

inline constexpr size_t kDescriptionLines = 6;
using DescriptionLines = std::array<CountedString<60>, kDescriptionLines>;

// Rebuilds the directory from TITLE1.NRV (created with one blank record when
// missing), skipping number 0 and "*DELETE" records. A file that is not in
// name order (a converted one) is put in name order, stably, so the next
// rewrite repairs it. totals: from TITLE2.NRV record 0, except copies, which
// is the sum of the loaded titles' TITLE2.NRV copies (record 0 holds them
// only modulo 65536).
void LoadDirectory(const DataFiles& files, TitleDirectory& dir, DatabaseTotals& totals);

// Copies the three heads of the first title numbered n into cur; unchanged
// when there is none.
void FetchChainHeads(const TitleDirectory& dir, uint16_t n, CurrentTitle& cur);
// Copies cur's heads into every node numbered cur.number.
void StoreChainHeads(TitleDirectory& dir, const CurrentTitle& cur);
// A description written on its own: firstLine of every node numbered t,
// and cur's when cur is title t.
void StoreFirstLine(TitleDirectory& dir, CurrentTitle& cur, uint16_t t, int16_t firstLine);

// TITLE2.NRV record n into cur's totals (created with one blank record when
// missing); a record beyond the end reads as blank totals.
void ReadTitleTotals(const DataFiles& files, uint16_t n, CurrentTitle& cur);
// The TITLE2.NRV records of the given titles, in their order, in one pass
// over the file without writing it (beyond the end: blank totals); a
// missing file is created with one blank record, as for one title.
std::vector<TitleTotalsRecord> ReadTitleTotals(const DataFiles& files,
                                               const std::vector<uint16_t>& numbers);
// cur's totals as TITLE2.NRV record n, growing the file so that record n + 1
// exists afterwards.
void WriteTitleTotals(const DataFiles& files, uint16_t n, const CurrentTitle& cur);

// Writes the directory to TITLE1.NRV in its order (nodes with an empty name
// left out), recomputes the database totals and writes them as record 0 of
// TITLE2.NRV. The new TITLE1.NRV is complete in a temporary file before it
// replaces the old one, so a failure half-way loses no title. Leaves cur's
// totals at 0; totals.avgCondition is not changed (only LoadDirectory sets it).
void RewriteDirectory(const DataFiles& files, TitleDirectory& dir, DatabaseTotals& totals,
                      CurrentTitle& cur);

// Fetches title t's heads into cur and fills `lines` with its description
// (TITLE3.NRV is not opened when firstLine is -1).
void ReadDescription(const DataFiles& files, const TitleDirectory& dir, uint16_t t,
                     CurrentTitle& cur, DescriptionLines& lines);

// The same from an open TITLE3.NRV, for a reader that keeps it open.
class RecordFile;
void ReadDescriptionLines(RecordFile& title3, uint16_t t, int16_t firstLine,
                          DescriptionLines& lines);

}  // namespace norva
