#include "store/issue_list.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "store/data_record_file.h"
#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {
namespace {

// Chains of one title mostly run through neighbouring records: small blocks
// keep a walk from reading far more than its own records.
constexpr size_t kChainBlockBytes = 4096;

// Running totals of one title; sums in double, stored as Real48 at the end.
struct Sums {
  uint32_t copies = 0;
  uint64_t conditionSum = 0;
  double cost = 0;
  double value = 0;

  void Add(const IssueEntry& e) {
    copies += e.quantity;
    conditionSum += uint64_t{e.condition} * e.quantity;
    cost += e.quantity * e.cost.ToDouble();
    value += e.quantity * e.value.ToDouble();
  }
  void Into(CurrentTitle& cur) const {
    cur.copies = copies;
    cur.totalCost = Real48::FromDouble(cost);
    cur.totalValue = Real48::FromDouble(value);
    cur.avgCondition = copies == 0 ? 0 : static_cast<uint8_t>(conditionSum / copies);
  }
};

// Walks one chain from `head`, handing each record that belongs to title t
// (and is not deleted) to take(recordNumber, entry).
template <typename Record, typename Take>
void WalkChain(RecordFile& f, int32_t head, uint16_t t, Take take) {
  std::unordered_set<int32_t> visited;
  std::vector<uint8_t> buf(Record::kSize);
  for (int32_t rec = head; rec != -1;) {
    // A chain that leads back into itself ends at the first repeat.
    if (!visited.insert(rec).second) break;
    // Negative numbers other than -1 are outside the file as well.
    f.Read(rec < 0 ? f.count() : static_cast<uint64_t>(rec), buf.data());
    Record r = Record::DecodeFrom(buf.data());
    if (r.titleNumber == t && !(r.type == kDeletedMark)) take(rec, r);
    rec = r.next;
  }
}

// Records of a sweep read in pieces of about this size, into one buffer kept
// from sweep to sweep: no allocation or page faults per save.
constexpr size_t kSweepBytes = 1 << 20;

// One sequential pass over a MAIN file, records looked at in the buffer.
class Sweep {
 public:
  // owners: where each record's owner goes as it is read (null: nowhere).
  Sweep(RecordFile& f, uint64_t end, uint16_t* owners)
      : f_(f), end_(end), size_(f.recordSize()), owners_(owners) {
    if (buffer().size() < kSweepBytes + size_) buffer().resize(kSweepBytes + size_);
  }
  // Records n, n + 1, ... up to at most `upTo` in the buffer: the first and
  // how many (at least one when n < upTo <= end).
  const uint8_t* At(uint64_t n, uint64_t upTo, uint64_t* available) {
    if (n < first_ || n >= first_ + count_) {
      first_ = n;
      count_ = std::min<uint64_t>(kSweepBytes / size_, end_ - n);
      f_.ReadRecords(n, count_, buffer().data());
      if (owners_ != nullptr) {
        const uint8_t* p = buffer().data();
        for (uint64_t i = 0; i < count_; ++i, p += size_) owners_[n + i] = GetU16(p);
      }
    }
    *available = std::min(first_ + count_, upTo) - n;
    return buffer().data() + (n - first_) * size_;
  }

 private:
  static std::vector<uint8_t>& buffer() {
    static thread_local std::vector<uint8_t> b;
    return b;
  }
  RecordFile& f_;
  uint64_t end_;
  size_t size_;
  uint16_t* owners_;
  uint64_t first_ = 0;
  uint64_t count_ = 0;
};

// A pass's writes, in ascending record order, gathered into runs of
// adjacent records that go out with one write each.
class RunWriter {
 public:
  RunWriter(RecordFile& f, RecordOwners* owners) : f_(f), size_(f.recordSize()), owners_(owners) {}
  // The bytes of record n, which `owner` is to own, to be filled in.
  uint8_t* Put(uint64_t n, uint16_t owner) {
    if (owners_ != nullptr) {
      if (owners_->owner.size() <= n) owners_->owner.resize(n + 1);
      owners_->owner[n] = owner;
    }
    if (bytes_.empty() || n != start_ + bytes_.size() / size_ || bytes_.size() >= kSweepBytes) {
      Flush();
      start_ = n;
    }
    bytes_.resize(bytes_.size() + size_);
    return bytes_.data() + bytes_.size() - size_;
  }
  void Flush() {
    if (!bytes_.empty()) f_.WriteRecords(start_, bytes_.data(), bytes_.size() / size_);
    bytes_.clear();
  }

 private:
  RecordFile& f_;
  size_t size_;
  RecordOwners* owners_;
  uint64_t start_ = 0;
  std::vector<uint8_t> bytes_;
};

// Whether one of the eight owners from p on is a or b: four to a word, a
// lane found zero by the usual borrow test.
inline bool AnyOf8(const uint16_t* p, uint16_t a, uint16_t b) {
  constexpr uint64_t kOnes = 0x0001000100010001u;
  constexpr uint64_t kHighs = 0x8000800080008000u;
  uint64_t w[2];
  std::memcpy(w, p, sizeof w);
  uint64_t found = 0;
  for (uint64_t v : w) {
    const uint64_t xa = v ^ (a * kOnes);
    const uint64_t xb = v ^ (b * kOnes);
    found |= ((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb);
  }
  return (found & kHighs) != 0;
}

// The slot search and the left-over sweep in one pass over the file: a slot
// is the first record from the previous slot on that no other title owns;
// the title's records behind the last slot are cleared. The file keeps
// ending with a free record. With `owners` known for this file the pass
// looks there instead of reading the file, and leaves them known.
template <typename Record>
void WritePass(const DataFiles& files, std::string_view leaf, uint16_t t,
               const std::vector<const IssueEntry*>& entries, Sums& sums, int32_t& head,
               RecordOwners* owners) {
  RecordFile f = DataRecordFile<Record>(files, leaf);
  if (!f.Open(OpenMode::kReadWrite))
    throw RuntimeError(kErrFileNotFound, "open " + f.displayName());
  const auto blank = BlankImage<Record>();
  constexpr size_t kSize = Record::kSize;
  const uint64_t onDisk = f.count();
  auto takenBy = [t](uint16_t owner) { return owner != 0 && owner != t; };
  const bool cached = owners != nullptr && owners->known && owners->owner.size() == onDisk;
  if (owners != nullptr) {
    owners->known = false;  // until this pass is through
    owners->owner.resize(onDisk);
  }
  // An empty file, or one whose last record is taken, gets a free one behind.
  bool grown = onDisk == 0;
  if (!grown) {
    uint16_t lastOwner = 0;
    if (cached) {
      lastOwner = owners->owner[onDisk - 1];
    } else {
      uint8_t lastRecord[kSize];
      f.ReadRecords(onDisk - 1, 1, lastRecord);
      lastOwner = GetU16(lastRecord);
      if (owners != nullptr) owners->owner[onDisk - 1] = lastOwner;
    }
    grown = takenBy(lastOwner);
  }
  // The free last record; slots from it on are new records behind the file.
  uint64_t last = grown ? onDisk : onDisk - 1;

  Sweep sweep(f, onDisk, cached || owners == nullptr ? nullptr : owners->owner.data());
  RunWriter out(f, owners);
  // The first record from pos on, below `last`, that no other title owns;
  // `last` when there is none.
  auto nextSlot = [&](uint64_t pos) {
    if (cached) {
      const std::vector<uint16_t>& own = owners->owner;
      // Eight at a time while all are taken, which is most of the way.
      while (pos + 8 <= last && !AnyOf8(&own[pos], 0, t)) pos += 8;
      while (pos < last && takenBy(own[pos])) ++pos;
      return pos;
    }
    while (pos < last) {
      uint64_t n = 0;
      const uint8_t* p = sweep.At(pos, last, &n);
      uint64_t i = 0;
      while (i < n && takenBy(GetU16(p))) {
        ++i;
        p += kSize;
      }
      pos += i;
      if (i < n) break;
    }
    return pos;
  };
  head = -1;
  uint64_t pos = 0;
  bool havePending = false;
  uint64_t pendingPos = 0;
  Record pending;
  for (const IssueEntry* e : entries) {
    pos = nextSlot(pos);
    if (head == -1) head = static_cast<int32_t>(pos);
    sums.Add(*e);
    // The previous record is written once, when its successor is known.
    if (havePending) {
      pending.next = static_cast<int32_t>(pos);
      pending.EncodeTo(out.Put(pendingPos, t));
    }
    if constexpr (kSize == IssueShortRecord::kSize)
      pending = e->ToShort(t);
    else
      pending = e->ToFull(t);
    pending.next = -1;
    pendingPos = pos;
    havePending = true;
    if (pos >= last) {
      grown = true;
      ++last;
    }
    ++pos;
  }
  if (havePending) pending.EncodeTo(out.Put(pendingPos, t));

  // The title's old records behind the new chain are left-overs.
  pos = havePending ? pendingPos + 1 : 0;
  if (cached) {
    const std::vector<uint16_t>& own = owners->owner;
    for (; pos < onDisk; ++pos) {
      if (pos + 8 <= onDisk && !AnyOf8(&own[pos], t, t)) {
        pos += 7;
        continue;
      }
      if (own[pos] == t) std::memcpy(out.Put(pos, 0), blank.data(), kSize);
    }
  }
  while (pos < onDisk) {
    uint64_t n = 0;
    const uint8_t* p = sweep.At(pos, onDisk, &n);
    for (uint64_t i = 0; i < n; ++i, p += kSize)
      if (GetU16(p) == t) std::memcpy(out.Put(pos + i, 0), blank.data(), kSize);
    pos += n;
  }
  if (grown) std::memcpy(out.Put(last, 0), blank.data(), kSize);
  out.Flush();
  f.Close();
  if (owners != nullptr) owners->known = true;
}

}  // namespace

IssueOrder CompareIssues(const IssueEntry& n, const IssueEntry& c, bool keepEqualEntriesApart) {
  if (auto o = n.type <=> c.type; o != 0) return o < 0 ? IssueOrder::kBefore : IssueOrder::kAfter;
  if (n.issueNumber != c.issueNumber)
    return n.issueNumber < c.issueNumber ? IssueOrder::kBefore : IssueOrder::kAfter;
  if (n.condition != c.condition)
    return n.condition < c.condition ? IssueOrder::kBefore : IssueOrder::kAfter;
  if (!(n.comment == c.comment)) return IssueOrder::kAfter;
  if (!keepEqualEntriesApart) return IssueOrder::kEqual;
  return n.cost.ToDouble() < c.cost.ToDouble() ? IssueOrder::kBefore : IssueOrder::kAfter;
}

void InsertIssue(IssueList& list, const IssueEntry& n, bool append, bool keepEqualEntriesApart) {
  InsertIssueInto(list.entries(), n, append, keepEqualEntriesApart);
}

void FreeIssueList(IssueList& list) { list.Clear(); }

void LoadTitleIssues(const DataFiles& files, Inventory& inv) {
  CurrentTitle& cur = inv.current;
  const uint16_t t = cur.number;
  FreeIssueList(inv.issues);
  cur.firstShort = 0;
  cur.firstFull = 0;
  cur.firstLine = -1;
  Sums sums;
  if (t == 0) {
    // Number 0 marks free records: no title owns them.
    for (auto& l : inv.description) l = CountedString<60>();
    sums.Into(cur);
    return;
  }
  ReadDescription(files, inv.directory, t, cur, inv.description);

  {
    RecordFile f = DataRecordFile<IssueShortRecord>(files, kMain1File);
    f.OpenOrCreate(nullptr, 0, OpenMode::kRead);
    f.SetBlockRecords(kChainBlockBytes / IssueShortRecord::kSize);
    bool headSet = cur.firstShort != 0;
    // The previous record starts as the blank entry, whose type no record
    // taken can have.
    CountedString<7> prevType = IssueEntry::Blank().type;
    uint16_t prevIssue = 0;
    if (cur.firstShort != -1) {
      WalkChain<IssueShortRecord>(f, cur.firstShort, t,
                                  [&](int32_t rec, const IssueShortRecord& r) {
                                    IssueEntry e = IssueEntry::FromShort(r);
                                    sums.Add(e);
                                    bool append = r.type == prevType && r.issueNumber > prevIssue;
                                    InsertIssue(inv.issues, e, append, inv.keepEqualEntriesApart);
                                    prevType = r.type;
                                    prevIssue = r.issueNumber;
                                    // A head of 0 may be left over from the converter: the first
                                    // record taken becomes the head.
                                    if (!headSet) {
                                      cur.firstShort = rec;
                                      headSet = true;
                                    }
                                  });
    }
    f.Close();
  }
  {
    RecordFile f = DataRecordFile<IssueFullRecord>(files, kMain2File);
    f.OpenOrCreate(nullptr, 0, OpenMode::kRead);
    f.SetBlockRecords(kChainBlockBytes / IssueFullRecord::kSize);
    bool headSet = cur.firstFull != 0;
    if (cur.firstFull != -1) {
      WalkChain<IssueFullRecord>(f, cur.firstFull, t, [&](int32_t rec, const IssueFullRecord& r) {
        IssueEntry e = IssueEntry::FromFull(r);
        sums.Add(e);
        InsertIssue(inv.issues, e, false, inv.keepEqualEntriesApart);
        if (!headSet) {
          cur.firstFull = rec;
          headSet = true;
        }
      });
    }
    f.Close();
  }
  sums.Into(cur);
  if (cur.copies > 0) StoreChainHeads(inv.directory, cur);
}

void WriteTitleIssues(const DataFiles& files, Inventory& inv, ChainOwners* owners) {
  CurrentTitle& cur = inv.current;
  const uint16_t t = cur.number;
  if (t == 0) return;  // records of number 0 are free records, never a title's
  FetchChainHeads(inv.directory, t, cur);
  Save save(files);

  std::vector<const IssueEntry*> shortOnes;
  std::vector<const IssueEntry*> fullOnes;
  for (const IssueEntry& e : inv.issues) {
    // A deleted entry gives its record back instead of keeping it linked,
    // where another title's save could take it and cut this chain.
    if (e.IsDeleted()) continue;
    (e.IsShort() ? shortOnes : fullOnes).push_back(&e);
  }
  Sums sums;
  WritePass<IssueShortRecord>(files, kMain1File, t, shortOnes, sums, cur.firstShort,
                              owners ? &owners->main1 : nullptr);
  WritePass<IssueFullRecord>(files, kMain2File, t, fullOnes, sums, cur.firstFull,
                             owners ? &owners->main2 : nullptr);
  sums.Into(cur);
  StoreChainHeads(inv.directory, cur);
  WriteTitleTotals(files, t, cur);
  save.Commit();
}

}  // namespace norva
