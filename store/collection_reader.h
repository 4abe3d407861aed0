// Title after title of the whole collection, loaded as LoadTitleIssues loads
// one title, for work that visits every title (reports): the files stay open
// for reading across titles and are read in large blocks, and the entries go
// to one flat array reused from title to title, so the work costs about one
// reading of the files and its memory does not grow with the collection.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "store/dos_path.h"
#include "store/le_fields.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_directory.h"

namespace norva {

// The records of one file for a walk along chains: blocks of 2^shift
// records read whole and found through a table, so that a record costs a
// shift and a load, however the chains jump between the blocks held.
class RecordBlocks {
 public:
  RecordBlocks() = default;
  ~RecordBlocks();
  RecordBlocks(const RecordBlocks&) = delete;
  RecordBlocks& operator=(const RecordBlocks&) = delete;
  // Reads `file` (open) in blocks of about blockBytes, holding up to `slots`
  // (at most kMaxSlots) of them; count() is taken now.
  void Attach(RecordFile& file, size_t blockBytes, size_t slots = kMaxSlots);
  uint64_t count() const { return count_; }
  size_t recordSize() const { return size_; }
  static constexpr size_t kMaxSlots = 12;
  // Record n < count() in place, valid while fewer than `slots` other
  // blocks are read.
  const uint8_t* At(uint64_t n) {
    const uint8_t* b = table_[n >> shift_];
    if (b == nullptr) b = Load(n >> shift_);
    return b + (n & mask_) * size_;
  }
  [[noreturn]] void FailOutside() const;  // the error a link outside the file gives

  // The table as a walk keeps it at hand: a block's records start at
  // table()[n >> shift()] once Load(n >> shift()) has read them.
  const uint8_t* const* table() const { return table_.data(); }
  unsigned shift() const { return shift_; }
  uint64_t mask() const { return mask_; }
  const uint8_t* Load(uint64_t block);

 private:
  struct Slot {
    uint8_t* bytes = nullptr;  // in arena_
    uint64_t block = 0;
    bool used = false;
  };
  uint8_t* arena_ = nullptr;  // the slots' room in one piece, not cleared
  size_t arenaBytes_ = 0;
  RecordFile* file_ = nullptr;
  uint64_t count_ = 0;
  size_t size_ = 1;
  unsigned shift_ = 0;
  uint64_t mask_ = 0;
  std::vector<const uint8_t*> table_;
  std::array<Slot, kMaxSlots> slots_;
  size_t slotCount_ = kMaxSlots;
  size_t nextSlot_ = 0;  // blocks are replaced oldest first
};

// Whether a stored record's type is the deleted mark.
inline bool IsDeletedRecord(const uint8_t* p) {
  static constexpr uint8_t kMark[7] = {'*', 'D', 'E', 'L', 'E', 'T', 'E'};
  return p[2] >= 7 && std::memcmp(p + 3, kMark, 7) == 0;  // a longer length reads as 7
}

class CollectionReader {
 public:
  // keepEqualEntriesApart: the data directory's mode, so that entries come in
  // the order (and merged) as LoadTitleIssues gives them. blockBytes: the
  // size of each file's read blocks, 0 for the record file's own (and 64 KB
  // for Records); a pass that must keep its memory flat takes small ones
  // (Records then reads blocks of twice that size, holding half as many).
  CollectionReader(const DataFiles& files, bool keepEqualEntriesApart, size_t blockBytes = 0);
  ~CollectionReader();
  CollectionReader(const CollectionReader&) = delete;
  CollectionReader& operator=(const CollectionReader&) = delete;

  // The entries of `title` in display order and its description lines, as
  // LoadTitleIssues and ReadDescription give them for that directory node.
  // Missing MAIN files are created empty and a missing TITLE3.NRV with one
  // blank record, as there. Valid until the next Load.
  void Load(const TitleRecord& title);
  const std::vector<IssueEntry>& entries() const { return entries_; }
  const DescriptionLines& description() const { return description_; }

  // The records the chains of `title` hand a load, straight from the file
  // blocks, in chain order and without decoding: to.Short(p) for each taken
  // record of MAIN_1.NRV, then to.Full(p) for MAIN_2.NRV (p valid during the
  // call). A chain walked without a check for loops that runs longer than
  // such chains do is walked again with the check, after to.Restart() has
  // dropped what it was handed. Errors as Load's.
  template <class To>
  void Records(const TitleRecord& title, To& to);
  // The same for one of the two files alone, to.Restart() dropping what
  // that file's chain handed. A title whose chains both fail fails in a
  // load with the MAIN_1.NRV chain's error.
  template <class To>
  void ShortRecords(const TitleRecord& title, To& to);
  template <class To>
  void FullRecords(const TitleRecord& title, To& to);
  // The description lines Load gives for `title`.
  const DescriptionLines& Description(const TitleRecord& title);
  // Opens now the files that Records (and, with descriptions, Description)
  // open at their first call, so that another thread may go on reading.
  void OpenForRecords(bool descriptions);

 private:
  struct Chain;
  void Open();
  void OpenBlocks();
  void OpenTitle3();
  // One chain walked as Records does; false when it ran past `limit` records.
  // Hands each record taken to to.Full(p) (kFull) or to.Short(p).
  // A `to` that copies as plain bytes walks as a copy of its own, which
  // stays in registers: to itself would be reread and rewritten in memory
  // at every record.
  template <size_t kRecordSize, bool kFull, class To>
  static bool QuickWalk(RecordBlocks& b, int32_t head, uint16_t t, uint64_t limit, To& to) {
    if constexpr (std::is_trivially_copyable_v<To> && std::is_copy_assignable_v<To>) {
      To local = to;
      const bool done = WalkQuickly<kRecordSize, kFull>(b, head, t, limit, local);
      to = local;
      return done;
    } else {
      return WalkQuickly<kRecordSize, kFull>(b, head, t, limit, to);
    }
  }
  template <size_t kRecordSize, bool kFull, class To>
  static bool WalkQuickly(RecordBlocks& b, int32_t head, uint16_t t, uint64_t limit, To& to);
  // The same with the check for loops, as Load walks.
  template <bool kFull, class To>
  void CarefulWalk(RecordBlocks& b, int32_t head, uint16_t t, To& to);
  template <bool kFull, class To>
  [[gnu::always_inline]] static void Take(To& to, const uint8_t* p) {
    if constexpr (kFull) {
      to.Full(p);
    } else {
      to.Short(p);
    }
  }
  void Insert(const IssueEntry& e, bool append);
  const DataFiles& files_;
  bool keepEqualEntriesApart_;
  size_t blockBytes_;
  std::unique_ptr<Chain> short_;
  std::unique_ptr<Chain> full_;
  std::unique_ptr<RecordFile> title3_;
  std::vector<IssueEntry> entries_;
  bool inKeyOrder_ = true;  // entries_ ascending by type, issue, condition
  DescriptionLines description_{};
  std::unique_ptr<RecordBlocks> shortBlocks_;
  std::unique_ptr<RecordBlocks> fullBlocks_;
  std::vector<uint64_t> visitedBits_;  // for careful walks, cleared after each
  std::vector<uint64_t> walked_;
};

template <size_t kRecordSize, bool kFull, class To>
bool CollectionReader::WalkQuickly(RecordBlocks& b, int32_t head, uint16_t t, uint64_t limit,
                                   To& to) {
  if (head == -1) return true;
  const uint64_t count = b.count();
  const uint8_t* const* table = b.table();
  const unsigned shift = b.shift();
  const uint64_t mask = b.mask();
  // A negative number other than -1 lies outside the file too.
  uint64_t n = static_cast<uint32_t>(head);
  if (n >= count) b.FailOutside();
  const uint8_t* block = table[n >> shift];
  if (block == nullptr) block = b.Load(n >> shift);
  const uint8_t* p = block + (n & mask) * kRecordSize;
  for (uint64_t steps = 1;; ++steps) {
    if (steps > limit) return false;
    if (GetU16(p) == t && !IsDeletedRecord(p)) Take<kFull>(to, p);
    const int32_t next = GetI32(p + kRecordSize - 4);
    if (next == -1) return true;
    const uint64_t m = static_cast<uint32_t>(next);
    if (m >= count) b.FailOutside();
    // Chains mostly run on to the next record: the step then needs no
    // lookup, and the next record's address does not wait for this one's
    // link to be read.
    if (__builtin_expect(m == n + 1 && (m & mask) != 0, 1)) {
      p += kRecordSize;
    } else {
      const uint8_t* at = table[m >> shift];
      if (at == nullptr) at = b.Load(m >> shift);
      p = at + (m & mask) * kRecordSize;
    }
    n = m;
  }
}

template <bool kFull, class To>
void CollectionReader::CarefulWalk(RecordBlocks& b, int32_t head, uint16_t t, To& to) {
  const uint64_t count = b.count();
  visitedBits_.resize((count + 63) / 64);
  for (int32_t rec = head; rec != -1;) {
    const uint64_t n = static_cast<uint32_t>(rec);
    if (n >= count) b.FailOutside();
    uint64_t& word = visitedBits_[n / 64];
    const uint64_t bit = uint64_t{1} << (n % 64);
    if (word & bit) break;  // the chain leads back into itself: it ends here
    word |= bit;
    walked_.push_back(n);
    const uint8_t* p = b.At(n);
    if (GetU16(p) == t && !IsDeletedRecord(p)) Take<kFull>(to, p);
    rec = GetI32(p + b.recordSize() - 4);
  }
  for (uint64_t n : walked_) visitedBits_[n / 64] = 0;
  walked_.clear();
}

template <class To>
void CollectionReader::Records(const TitleRecord& title, To& to) {
  // A chain longer than this is walked again with the loop check: a loop
  // costs at most this many records more than it would with the check.
  constexpr uint64_t kQuickLimit = 1 << 16;
  const uint16_t t = title.titleNumber;
  if (t == 0) return;
  if (!shortBlocks_) OpenBlocks();
  const bool quick =
      QuickWalk<IssueShortRecord::kSize, false>(*shortBlocks_, title.firstShort, t, kQuickLimit,
                                                to) &&
      QuickWalk<IssueFullRecord::kSize, true>(*fullBlocks_, title.firstFull, t, kQuickLimit, to);
  if (quick) return;
  to.Restart();
  if (title.firstShort != -1) CarefulWalk<false>(*shortBlocks_, title.firstShort, t, to);
  if (title.firstFull != -1) CarefulWalk<true>(*fullBlocks_, title.firstFull, t, to);
}

template <class To>
void CollectionReader::ShortRecords(const TitleRecord& title, To& to) {
  constexpr uint64_t kQuickLimit = 1 << 16;  // as in Records
  const uint16_t t = title.titleNumber;
  if (t == 0 || title.firstShort == -1) return;
  if (!shortBlocks_) OpenBlocks();
  if (QuickWalk<IssueShortRecord::kSize, false>(*shortBlocks_, title.firstShort, t, kQuickLimit,
                                                to))
    return;
  to.Restart();
  CarefulWalk<false>(*shortBlocks_, title.firstShort, t, to);
}

template <class To>
void CollectionReader::FullRecords(const TitleRecord& title, To& to) {
  constexpr uint64_t kQuickLimit = 1 << 16;
  const uint16_t t = title.titleNumber;
  if (t == 0 || title.firstFull == -1) return;
  if (!shortBlocks_) OpenBlocks();
  if (QuickWalk<IssueFullRecord::kSize, true>(*fullBlocks_, title.firstFull, t, kQuickLimit, to))
    return;
  to.Restart();
  CarefulWalk<true>(*fullBlocks_, title.firstFull, t, to);
}

}  // namespace norva
