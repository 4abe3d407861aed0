/*
 * Keeps the titles as a list in memory and moves their figures between that list, a CurrentTitle
 * and the TITLE files. LoadDirectory fills the list from TITLE1.NRV and takes the totals from
 * TITLE2.NRV, whose records are found by title number, record 0 being the whole database. Chain
 * heads and names changed in the list reach the disk through RewriteDirectory. That function sums
 * the totals stored in TITLE2.NRV, so a title's new totals must have gone through WriteTitleTotals
 * before it runs.
 */
#include "store/title_directory.h"

#include <vector>

#include "store/data_record_file.h"
#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {
namespace {

// TITLE2.NRV record n, or blank totals when n lies beyond the end.
TitleTotalsRecord ReadTotalsAt(RecordFile& f, uint64_t n) {
  if (n >= f.count()) return TitleTotalsRecord::Blank();
  uint8_t buf[TitleTotalsRecord::kSize];
  f.Read(n, buf);
  return TitleTotalsRecord::DecodeFrom(buf);
}

// Sets the four totals and leaves cur's number and chain heads as they were.
void SetTotals(CurrentTitle& cur, const TitleTotalsRecord& r) {
  cur.copies = r.copies;
  cur.totalCost = r.totalCost;
  cur.totalValue = r.totalValue;
  cur.avgCondition = NormaliseCondition(r.avgCondition);
}

}  // namespace

void TitleDirectory::Clear() {
  titles_.clear();
  titleCount = 0;
  highestTitleNumber = 0;
}

TitleRecord& TitleDirectory::Append(const TitleRecord& r) {
  titles_.push_back(r);
  return titles_.back();
}

TitleRecord& TitleDirectory::InsertTitle(const TitleRecord& r) {
  // Walks past every name that is not greater, so a second "B" put into A, B, C stops at C and
  // lands behind the first "B". List insertion leaves references to the other nodes valid.
  auto it = titles_.begin();
  while (it != titles_.end() && !(r.name < it->name)) ++it;
  return *titles_.insert(it, r);
}

uint16_t TitleDirectory::FindTitleByName(std::string_view name) const {
  CountedString<40> wanted(name);
  for (const TitleRecord& t : titles_)
    if (t.name == wanted) return t.titleNumber;
  return 0;
}

std::string TitleDirectory::TitleNameOf(uint16_t n) const {
  const TitleRecord* t = FindByNumber(n);
  return t ? t->name.str() : std::string();
}

TitleRecord* TitleDirectory::FindByNumber(uint16_t n) {
  for (TitleRecord& t : titles_)
    if (t.titleNumber == n) return &t;
  return nullptr;
}

const TitleRecord* TitleDirectory::FindByNumber(uint16_t n) const {
  for (const TitleRecord& t : titles_)
    if (t.titleNumber == n) return &t;
  return nullptr;
}

uint16_t TitleDirectory::SmallestFreeTitleNumber() const {
  // One flag for each 16-bit value, so every titleNumber is a valid index. Deleted nodes mark
  // entry 0, which the search below skips; numbers 1, 2 and 4 in use give 3.
  std::vector<bool> used(65536, false);
  for (const TitleRecord& t : titles_) used[t.titleNumber] = true;
  // The counter is wider than 16 bits because a uint16_t would wrap to 0 and never reach 65536
  // when all numbers are taken.
  for (uint32_t n = 1; n < 65536; ++n)
    if (!used[n]) return static_cast<uint16_t>(n);
  return 0;
}

void LoadDirectory(const DataFiles& files, TitleDirectory& dir, DatabaseTotals& totals) {
  dir.Clear();
  {
    RecordFile f = DataRecordFile<TitleRecord>(files, kTitle1File);
    f.OpenOrCreate(BlankImage<TitleRecord>().data(), 1, OpenMode::kRead);
    // Every record is read, beyond what a 16-bit counter covers: no title is
    // ever left out of the directory.
    uint8_t buf[TitleRecord::kSize];
    bool ordered = true;
    for (uint64_t i = 0; i < f.count(); ++i) {
      f.Read(i, buf);
      TitleRecord r = TitleRecord::DecodeFrom(buf);
      if (r.titleNumber == 0 || r.IsDeleted()) continue;
      // Compares with the last record kept, so a skipped record cannot make the file count as
      // unordered. The empty() test comes first because back() needs a node.
      if (!dir.empty() && r.name < dir.back().name) ordered = false;
      dir.Append(r);
      ++dir.titleCount;
      if (r.titleNumber > dir.highestTitleNumber) dir.highestTitleNumber = r.titleNumber;
    }
    f.Close();
    // A converted file keeps the old order; lookups and ranges need name order.
    if (!ordered)
      dir.titles().sort([](const TitleRecord& a, const TitleRecord& b) { return a.name < b.name; });
  }

  RecordFile f = DataRecordFile<TitleTotalsRecord>(files, kTitle2File);
  f.OpenOrCreate(BlankImage<TitleTotalsRecord>().data(), 1, OpenMode::kRead);
  TitleTotalsRecord r0 = ReadTotalsAt(f, 0);
  // The count comes from the titles just loaded, not from record 0.
  totals.titleCount = dir.titleCount;
  totals.totalValue = r0.totalValue;
  totals.totalCost = r0.totalCost;
  totals.avgCondition = NormaliseCondition(r0.avgCondition);
  // Record 0 keeps copies modulo 65536; the titles' own records give the
  // true number.
  std::vector<bool> seen(65536, false);
  uint32_t copies = 0;
  for (const TitleRecord& t : dir) {
    // Nodes sharing a number share one TITLE2.NRV record, which is added once: two nodes numbered
    // 7 with 5 copies stored add 5, not 10.
    if (seen[t.titleNumber]) continue;
    seen[t.titleNumber] = true;
    copies += ReadTotalsAt(f, t.titleNumber).copies;
  }
  totals.copies = copies;
  f.Close();
}

void FetchChainHeads(const TitleDirectory& dir, uint16_t n, CurrentTitle& cur) {
  if (const TitleRecord* t = dir.FindByNumber(n)) {
    cur.firstShort = t->firstShort;
    cur.firstFull = t->firstFull;
    cur.firstLine = t->firstLine;
  }
}

namespace {

// The one place where the heads of a title's nodes change.
void SetHeads(TitleDirectory& dir, uint16_t n, const int32_t* firstShort, const int32_t* firstFull,
              int16_t firstLine) {
  // Goes on after a match, so that all nodes with this number carry the same heads.
  for (TitleRecord& t : dir) {
    if (t.titleNumber != n) continue;
    // A null pointer keeps the node's own head; StoreFirstLine uses this to change firstLine
    // alone.
    if (firstShort) t.firstShort = *firstShort;
    if (firstFull) t.firstFull = *firstFull;
    t.firstLine = firstLine;
  }
}

}  // namespace

void StoreChainHeads(TitleDirectory& dir, const CurrentTitle& cur) {
  SetHeads(dir, cur.number, &cur.firstShort, &cur.firstFull, cur.firstLine);
}

void StoreFirstLine(TitleDirectory& dir, CurrentTitle& cur, uint16_t t, int16_t firstLine) {
  SetHeads(dir, t, nullptr, nullptr, firstLine);
  // Without this, a later StoreChainHeads from cur would put the old firstLine back into the
  // nodes.
  if (cur.number == t) cur.firstLine = firstLine;
}

void ReadTitleTotals(const DataFiles& files, uint16_t n, CurrentTitle& cur) {
  RecordFile f = DataRecordFile<TitleTotalsRecord>(files, kTitle2File);
  f.OpenOrCreate(BlankImage<TitleTotalsRecord>().data(), 1, OpenMode::kRead);
  SetTotals(cur, ReadTotalsAt(f, n));
  f.Close();
}

std::vector<TitleTotalsRecord> ReadTitleTotals(const DataFiles& files,
                                               const std::vector<uint16_t>& numbers) {
  RecordFile f = DataRecordFile<TitleTotalsRecord>(files, kTitle2File);
  f.OpenOrCreate(BlankImage<TitleTotalsRecord>().data(), 1, OpenMode::kRead);
  std::vector<TitleTotalsRecord> out;
  out.reserve(numbers.size());
  // Result i belongs to numbers[i]; a number given twice is read twice.
  for (uint16_t n : numbers) out.push_back(ReadTotalsAt(f, n));
  f.Close();
  return out;
}

void WriteTitleTotals(const DataFiles& files, uint16_t n, const CurrentTitle& cur) {
  // Opened before the file, so creating it, growing it and writing the record are undone together.
  // Called from RewriteDirectory, it joins the save already running there.
  Save save(files);
  RecordFile f = DataRecordFile<TitleTotalsRecord>(files, kTitle2File);
  const auto blank = BlankImage<TitleTotalsRecord>();
  f.OpenOrCreate(blank.data(), 1);
  // One record changes: a small block, not a sweep's.
  f.SetBlockRecords(256);
  // The record behind record n always exists afterwards.
  while (f.count() < uint64_t{n} + 2) f.Append(blank.data());
  TitleTotalsRecord r;
  r.totalCost = cur.totalCost;
  r.totalValue = cur.totalValue;
  // Keeps the low 16 bits: 70000 copies are stored as 4464, which is why LoadDirectory adds up the
  // titles' own records.
  r.copies = static_cast<uint16_t>(cur.copies);
  r.avgCondition = NormaliseCondition(cur.avgCondition);
  uint8_t buf[TitleTotalsRecord::kSize];
  r.EncodeTo(buf);
  f.Write(n, buf);
  // Closed before Commit, so that whatever the file object still has to write falls inside the
  // save.
  f.Close();
  save.Commit();
}

void RewriteDirectory(const DataFiles& files, TitleDirectory& dir, DatabaseTotals& totals,
                      CurrentTitle& cur) {
  // Sums in double, stored as Real48: the stored totals are the Real48
  // nearest to the exact sum of the titles' stored totals.
  double value = 0;
  double cost = 0;
  uint32_t copies = 0;
  uint64_t weighted = 0;  // copies x grade summed over 65535 titles overflows 32 bits
  uint32_t written = 0;
  std::vector<uint8_t> title1;
  Save save(files);
  {
    RecordFile t2 = DataRecordFile<TitleTotalsRecord>(files, kTitle2File);
    t2.OpenOrCreate(BlankImage<TitleTotalsRecord>().data(), 1, OpenMode::kRead);
    for (const TitleRecord& t : dir) {
      // Nodes without a name are left out of the sums as well as the file, but stay in the list;
      // written can therefore be smaller than dir.size().
      if (t.name.empty()) continue;
      TitleTotalsRecord r = ReadTotalsAt(t2, t.titleNumber);
      copies += r.copies;
      weighted += uint64_t{NormaliseCondition(r.avgCondition)} * r.copies;
      value += r.totalValue.ToDouble();
      cost += r.totalCost.ToDouble();
      // The new TITLE1.NRV is built in memory, one encoded record behind the other.
      size_t at = title1.size();
      title1.resize(at + TitleRecord::kSize);
      t.EncodeTo(title1.data() + at);
      ++written;
    }
    t2.Close();
  }

  CurrentTitle all;
  all.copies = copies;
  all.totalValue = Real48::FromDouble(value);
  all.totalCost = Real48::FromDouble(cost);
  // Average weighted by copies and rounded down: 3 copies of grade 2 and 1 of grade 3 give 9 / 4 =
  // 2. With no copies the division is skipped.
  all.avgCondition = copies == 0 ? 0 : static_cast<uint8_t>(weighted / copies);
  // Before the replacement, so that the save journals both at once.
  WriteTitleTotals(files, 0, all);
  // The old TITLE1.NRV stays whole until the new one is complete.
  ReplaceWholeFile(files.fs(), files.HostPath(kTitle1File), files.DosName(kTitle1File), title1);

  dir.titleCount = written;
  totals.titleCount = written;
  totals.copies = copies;
  totals.totalValue = all.totalValue;
  totals.totalCost = all.totalCost;
  save.Commit();
  // Cleared after the commit; cur's number and heads are kept.
  cur.copies = 0;
  cur.totalValue = Real48();
  cur.totalCost = Real48();
  cur.avgCondition = 0;
}

void ReadDescriptionLines(RecordFile& title3, uint16_t t, int16_t firstLine,
                          DescriptionLines& lines) {
  // Emptied first, so that entries without a matching record do not show an earlier title's text.
  for (auto& l : lines) l = CountedString<60>();
  if (firstLine < 0) return;  // -1: no description
  size_t taken = 0;
  for (uint64_t i = static_cast<uint64_t>(firstLine); i < title3.count() && taken < lines.size();
       ++i) {
    TitleDescriptionLine line = TitleDescriptionLine::DecodeFrom(title3.View(i));
    if (line.titleNumber == t) lines[taken++] = line.text;
  }
}

void ReadDescription(const DataFiles& files, const TitleDirectory& dir, uint16_t t,
                     CurrentTitle& cur, DescriptionLines& lines) {
  FetchChainHeads(dir, t, cur);
  // Needed here too, because the return below leaves before ReadDescriptionLines could empty them.
  for (auto& l : lines) l = CountedString<60>();
  if (cur.firstLine < 0) return;  // -1: no description
  RecordFile f = DataRecordFile<TitleDescriptionLine>(files, kTitle3File);
  f.OpenOrCreate(BlankImage<TitleDescriptionLine>().data(), 1, OpenMode::kRead);
  ReadDescriptionLines(f, t, cur.firstLine, lines);
  f.Close();
}

}  // namespace norva
