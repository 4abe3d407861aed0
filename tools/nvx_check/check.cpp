#include "tools/nvx_check/check.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/bulk_memory.h"
#include "store/cores.h"
#include "store/money_text.h"
#include "store/records.h"
#include "store/runtime_error.h"
#include "store/save.h"

namespace norva {

const char* const kCheckUsage =
    "usage: nvx_check [--quiet] DATADIR\n"
    "\n"
    "Lists the titles, totals and issue entries of one data directory and checks\n"
    "its files, chains and totals. Nothing is changed. DATADIR is a host path or a\n"
    "DOS-style name (C:\\NORVA; drives from HOME and NORVA_DRIVE_<letter>).\n"
    "\n"
    "Exit status: 0 no error found, 1 errors found, 2 usage or unreadable data.\n"
    "\n"
    "Output, one item per line, in this order:\n"
    "  FILE <file> records=<n>          or  FILE <file> missing\n"
    "      for title1.nrv title2.nrv title3.nrv main_1.nrv main_2.nrv\n"
    "  TITLE <number> \"<name>\" copies=<c> cost=<d.dd> value=<d.dd> avg=<g>\n"
    "        entries=<k> short=<head> full=<head> line=<firstLine>\n"
    "      (one line) for each title of TITLE1.NRV in file order; copies, cost,\n"
    "      value and avg are the title's TITLE2.NRV record, entries counts the\n"
    "      entries its chains yield\n"
    "  ENTRY <number> <S|F> <record> type=\"<type>\" issue=<n> grade=<g> qty=<q>\n"
    "        cost=<d.dd> value=<d.dd> comment=\"<text>\" creators=<7 numbers, comma-separated>\n"
    "      (one line) for each entry of the title above, short chain (S, main_1.nrv)\n"
    "      then full chain (F, main_2.nrv), in chain order; left out with --quiet\n"
    "  TOTALS titles=<n> copies=<c> cost=<d.dd> value=<d.dd> avg=<g>\n"
    "      copies: the sum of the titles' TITLE2.NRV copies; cost, value and avg:\n"
    "      TITLE2.NRV record 0\n"
    "  NOTE <text>     something readers tolerate (order, empty files, ...)\n"
    "  ERROR <text>    a fault: broken chain, lost record, wrong totals, ...\n"
    "  RESULT OK       or  RESULT <n> error(s)\n";

namespace {

// 32 KB: with up to eight threads, each with its own blocks, the pages of
// 64 KB blocks cost more to touch first than their half as many reads save.
constexpr size_t kBlockBytes = 32 * 1024;
// Threads checking titles at most, and MAIN records for each beyond one.
// A listing is bound by writing its lines in order: more than four threads
// there only crowd the one writing (measured slower on the 115 MB listing).
constexpr size_t kMostLanes = 8;
constexpr size_t kMostListingLanes = 4;
constexpr uint64_t kRecordsPerLane = 125000;
constexpr size_t kCachedBlocks = 8;
constexpr size_t kOutputBlock = 1 << 20;
// Runs of titles checked or waiting to be written, at most, on `lanes`
// threads.
constexpr size_t RunsWaiting(uint64_t lanes) { return static_cast<size_t>(2 * lanes); }
// About the length of a TITLE line, for the room of a run's lines.
constexpr size_t kTitleLineBytes = 128;
// Room for one ENTRY line: its fixed text, two 60-byte strings at most and
// money of at most 39 whole digits (a Real48 is below 2^128).
constexpr size_t kLineRoom = 1024;

// Bits over a file's records; a word at a time is what the final sweep needs.
class Bits {
 public:
  explicit Bits(uint64_t n = 0,
                std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : words_((n + 63) / 64, 0, memory) {}
  // n bits, all clear, in the same memory.
  void Reset(uint64_t n) { words_.assign((n + 63) / 64, 0); }
  bool Get(uint64_t i) const { return (words_[i >> 6] >> (i & 63)) & 1; }
  void Set(uint64_t i) { words_[i >> 6] |= uint64_t{1} << (i & 63); }
  void Clear(uint64_t i) { words_[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
  size_t Words() const { return words_.size(); }
  uint64_t Word(size_t w) const { return words_[w]; }
  // The words themselves, for a loop that keeps them in a register.
  uint64_t* Data() { return words_.data(); }
  const uint64_t* Data() const { return words_.data(); }
  static bool Get(const uint64_t* words, uint64_t i) { return (words[i >> 6] >> (i & 63)) & 1; }
  static void Set(uint64_t* words, uint64_t i) { words[i >> 6] |= uint64_t{1} << (i & 63); }
  void OrWith(const Bits& other) {
    for (size_t w = 0; w < words_.size(); ++w) words_[w] |= other.words_[w];
  }
  // Sets bit i where two threads set bits of one word; true if it was set.
  static bool SetShared(uint64_t* words, uint64_t i) {
    const uint64_t bit = uint64_t{1} << (i & 63);
    return (std::atomic_ref<uint64_t>(words[i >> 6]).fetch_or(bit, std::memory_order_relaxed) &
            bit) != 0;
  }

 private:
  std::pmr::vector<uint64_t> words_;
};

// One data file read in blocks as the chains reach them, a few blocks kept,
// so a check holds neither the files nor their records in memory. Each
// block is handed to `firstSight` the first time it is read, so the checks
// over every record need no second reading. Blocks hold a power of two of
// records, so finding one is a shift; the last one used answers without a
// search, as a chain mostly steps to the record next to its last.
class BlockFile {
 public:
  using Sight = void (*)(void* context, uint64_t firstRecord, const uint8_t* bytes,
                         uint64_t records);

  BlockFile(const DataFiles& files, std::string_view leaf, size_t recordSize)
      : BlockFile(files.fs(), files.HostPath(leaf), files.DosName(leaf), recordSize) {}
  // Another reader of the file `first` reads, its blocks seen shared.
  explicit BlockFile(BlockFile& first)
      : BlockFile(*first.fs_, first.hostPath_, first.shown_, first.recordSize_) {
    seen_ = first.seen_;
    sharedSeen_ = true;
    first.sharedSeen_ = true;
  }
  ~BlockFile() {
    if (file_) file_->Close();
    if (cacheBytes_ != nullptr) memory_->deallocate(cacheBytes_, cacheSize_, 64);
  }
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // Where the blocks kept are taken from, before the first is read.
  void UseMemory(std::pmr::memory_resource* memory) { memory_ = memory; }
  // The room the blocks kept take.
  size_t CacheBytes() const {
    return static_cast<size_t>(std::min<uint64_t>(kCachedBlocks, BlockCount()) * recordSize_)
           << blockShift_;
  }

  bool present() const { return present_; }
  uint64_t size() const { return size_; }
  uint64_t count() const { return count_; }
  size_t recordSize() const { return recordSize_; }
  void OnFirstSight(Sight sight, void* context) {
    sight_ = sight;
    context_ = context;
  }
  // Back to one reader.
  void UnshareSeen() { sharedSeen_ = false; }

  // Record n (< count()) of kSize (== recordSize()) bytes, valid until the
  // next call.
  template <size_t kSize>
  const uint8_t* At(uint64_t n) {
    const uint64_t i = n - hotFirst_;
    if (i < hotCount_) return hotBytes_ + i * kSize;
    return Reach(n);
  }
  const uint8_t* At(uint64_t n) {
    const uint64_t i = n - hotFirst_;
    if (i < hotCount_) return hotBytes_ + i * recordSize_;
    return Reach(n);
  }
  // The records of the block holding n: first, count, bytes; valid until
  // the next call.
  struct Window {
    uint64_t first = 0;
    uint64_t count = 0;
    const uint8_t* bytes = nullptr;
  };
  Window WindowOf(uint64_t n) {
    At(n);
    return {hotFirst_, hotCount_, hotBytes_};
  }
  // Reads every record to `to` at once, past the blocks.
  void ReadRecords(uint8_t* to) {
    const size_t n = static_cast<size_t>(count_ * recordSize_);
    if (n == 0) return;
    size_t got = 0;
    IoCode c = file_->ReadAt(0, to, n, &got);
    if (c != 0) throw RuntimeError(c, "read " + shown_);
    if (got != n) throw RuntimeError(kErrReadPastEnd, "read " + shown_);
  }
  // Reads the blocks no chain reached, for firstSight.
  void SeeTheRest() {
    for (uint64_t b = 0; b < BlockCount(); ++b)
      if (!seen_->Get(b)) Load(b);
  }
  void Close() {
    if (!file_) return;
    IoCode c = file_->Close();
    file_.reset();
    if (c != 0) throw RuntimeError(c, "close " + shown_);
  }

 private:
  BlockFile(FileSystem& fs, std::string hostPath, std::string shown, size_t recordSize)
      : fs_(&fs),
        hostPath_(std::move(hostPath)),
        shown_(std::move(shown)),
        recordSize_(recordSize) {
    while (blockShift_ < 30 && (recordSize << (blockShift_ + 1)) <= kBlockBytes) ++blockShift_;
    IoCode c = fs.Open(hostPath_, OpenMode::kRead, &file_);
    if (c == kErrFileNotFound) return;
    if (c != 0) throw RuntimeError(c, "open " + shown_);
    if (IoCode e = file_->Size(&size_)) throw RuntimeError(e, "size of " + shown_);
    present_ = true;
    count_ = size_ / recordSize_;
    ownSeen_.Reset(BlockCount());
    slotOf_.assign(BlockCount(), kNoSlot);
  }

  struct Block {
    uint64_t index = UINT64_MAX;
    uint64_t used = 0;
    uint64_t records = 0;
    const uint8_t* bytes = nullptr;
  };
  uint64_t BlockCount() const { return (count_ + (uint64_t{1} << blockShift_) - 1) >> blockShift_; }

  const uint8_t* Reach(uint64_t n) {
    const uint64_t b = n >> blockShift_;
    const Block& block = Load(b);
    hotFirst_ = b << blockShift_;
    hotCount_ = block.records;
    hotBytes_ = block.bytes;
    return hotBytes_ + (n - hotFirst_) * recordSize_;
  }

  Block& Load(uint64_t b) {
    if (slotOf_[b] != kNoSlot) {
      Block& c = cache_[slotOf_[b]];
      c.used = ++tick_;
      return c;
    }
    if (cacheBytes_ == nullptr) {
      cacheSize_ = CacheBytes();
      cacheBytes_ = static_cast<uint8_t*>(memory_->allocate(cacheSize_, 64));
    }
    // Slots are taken in order while unused, so no more are used than the
    // file has blocks.
    Block* victim = &cache_[0];
    for (Block& c : cache_)
      if (c.used < victim->used) victim = &c;
    if (victim->index != UINT64_MAX) slotOf_[victim->index] = kNoSlot;
    const size_t slot = static_cast<size_t>(victim - cache_.data());
    slotOf_[b] = static_cast<uint8_t>(slot);
    // The block replaced may be the one At answers from.
    hotCount_ = 0;
    const uint64_t first = b << blockShift_;
    const uint64_t records = std::min<uint64_t>(uint64_t{1} << blockShift_, count_ - first);
    uint8_t* const bytes = cacheBytes_ + (slot * recordSize_ << blockShift_);
    const size_t n = static_cast<size_t>(records * recordSize_);
    size_t got = 0;
    IoCode c = file_->ReadAt(first * recordSize_, bytes, n, &got);
    if (c != 0) throw RuntimeError(c, "read " + shown_);
    if (got != n) throw RuntimeError(kErrReadPastEnd, "read " + shown_);
    victim->bytes = bytes;
    victim->index = b;
    victim->used = ++tick_;
    victim->records = records;
    bool before;
    if (sharedSeen_) {
      before = Bits::SetShared(seen_->Data(), b);
    } else {
      before = seen_->Get(b);
      seen_->Set(b);
    }
    if (!before && sight_) sight_(context_, first, bytes, records);
    return *victim;
  }

  FileSystem* fs_;
  std::string hostPath_;
  std::string shown_;
  size_t recordSize_;
  unsigned blockShift_ = 0;
  std::unique_ptr<RandomFile> file_;
  bool present_ = false;
  uint64_t size_ = 0;
  uint64_t count_ = 0;
  std::array<Block, kCachedBlocks> cache_;
  uint64_t hotFirst_ = 0;
  uint64_t hotCount_ = 0;
  const uint8_t* hotBytes_ = nullptr;
  uint64_t tick_ = 0;
  Bits ownSeen_;
  Bits* seen_ = &ownSeen_;
  bool sharedSeen_ = false;
  // The cache slot of each block read, a byte a block.
  static constexpr uint8_t kNoSlot = 0xff;
  std::vector<uint8_t> slotOf_;
  Sight sight_ = nullptr;
  void* context_ = nullptr;
  std::pmr::memory_resource* memory_ = std::pmr::get_default_resource();
  uint8_t* cacheBytes_ = nullptr;
  size_t cacheSize_ = 0;
};

// A small file (TITLE1.NRV, TITLE2.NRV: one record per title) read whole.
struct WholeFile {
  bool present = false;
  std::pmr::vector<uint8_t> bytes;
  uint64_t count = 0;
  size_t recordSize = 0;
  const uint8_t* At(uint64_t n) const { return bytes.data() + n * recordSize; }
};

WholeFile ReadWhole(BlockFile& f, std::pmr::memory_resource* memory) {
  WholeFile w{false, std::pmr::vector<uint8_t>(memory)};
  w.present = f.present();
  w.recordSize = f.recordSize();
  w.count = f.count();
  w.bytes.resize(static_cast<size_t>(w.count * w.recordSize));
  f.ReadRecords(w.bytes.data());
  return w;
}

// Text built in one large buffer and written in big blocks. Lines are
// written straight into it: Room, then Used with the end written.
class Output {
 public:
  // Without a stream: a buffer for Append to another Output.
  Output() = default;
  explicit Output(std::ostream& out) : out_(&out) { Grow(kOutputBlock + kLineRoom); }
  ~Output() {
    Flush();
    Release();
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // Room for `bytes` taken from memory, before anything is written.
  void Reserve(std::pmr::memory_resource* memory, size_t bytes) {
    Release();
    size_ = 0;
    memory_ = memory;
    Grow(bytes);
  }

  char* Room(size_t n) {
    if (capacity_ - size_ < n) Grow(size_ + n);
    return buf_ + size_;
  }
  void Used(char* end) { size_ = static_cast<size_t>(end - buf_); }

  Output& operator<<(std::string_view s) {
    std::memcpy(Room(s.size()), s.data(), s.size());
    size_ += s.size();
    return *this;
  }
  Output& operator<<(char c) {
    *Room(1) = c;
    ++size_;
    return *this;
  }
  template <class Int>
  Output& Number(Int v) {
    char* p = Room(24);
    Used(std::to_chars(p, p + 24, v).ptr);
    return *this;
  }
  Output& Money(double v) {
    Used(PutFixed2(Room(kFixed2Room), v));
    return *this;
  }
  // Ends a line; writes out once a block is full.
  void EndLine() {
    *this << '\n';
    EndBlock();
  }
  // After a line written in place: writes out once a block is full.
  void EndBlock() {
    if (out_ && size_ >= kOutputBlock) Flush();
  }
  void Append(const Output& other) {
    if (other.size_ == 0) return;
    // A title of many entries, or a run of titles, goes out from its own
    // buffer.
    if (out_ && other.size_ >= kOutputBlock / 8) {
      Flush();
      Write(other.buf_, other.size_);
      return;
    }
    if (out_ && size_ + other.size_ >= kOutputBlock) Flush();
    std::memcpy(Room(other.size_), other.buf_, other.size_);
    size_ += other.size_;
  }
  void Clear() { size_ = 0; }
  void Flush() {
    if (!out_ || size_ == 0) return;
    Write(buf_, size_);
    size_ = 0;
  }

 private:
  void Write(const char* bytes, size_t n) { out_->write(bytes, static_cast<std::streamsize>(n)); }
  void Grow(size_t need) {
    const size_t capacity = std::max(need, 2 * capacity_);
    char* bigger = static_cast<char*>(memory_->allocate(capacity, 1));
    if (size_ != 0) std::memcpy(bigger, buf_, size_);
    Release();
    buf_ = bigger;
    capacity_ = capacity;
  }
  void Release() {
    if (buf_ != nullptr) memory_->deallocate(buf_, capacity_, 1);
    buf_ = nullptr;
    capacity_ = 0;
  }

  std::ostream* out_ = nullptr;
  std::pmr::memory_resource* memory_ = std::pmr::get_default_resource();
  char* buf_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

std::string Money(double v) {
  char tmp[64];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, 2);
  return std::string(tmp, r.ptr);
}
std::string Money(const Real48& r) { return Money(r.ToDouble()); }

bool Close(double a, double b) { return std::fabs(a - b) < 0.005; }

// The fields of an issue record, read in place (both layouts share the
// first 26 bytes; `next` ends both).
[[gnu::always_inline]] inline bool IsDeletedRecord(const uint8_t* p) {
  return p[2] >= kDeletedMark.size() && std::memcmp(p + 3, kDeletedMark.data(), 7) == 0;
}

struct Reporter {
  std::vector<std::string> notes;
  std::vector<std::string> errors;
  void Note(std::string s) { notes.push_back(std::move(s)); }
  void Error(std::string s) { errors.push_back(std::move(s)); }
};

// Length bytes above their field's capacity: readers cut them, so the file
// holds something no writer made.
struct LengthField {
  size_t offset;
  uint8_t capacity;
  const char* what;
};

std::vector<LengthField> LengthFieldsOf(size_t recordSize) {
  if (recordSize == TitleRecord::kSize) return {{2, 40, "name"}};
  if (recordSize == TitleDescriptionLine::kSize) return {{2, 60, "text"}};
  if (recordSize == IssueShortRecord::kSize) return {{2, 7, "type"}};
  if (recordSize == IssueFullRecord::kSize) return {{2, 7, "type"}, {26, 60, "comment"}};
  return {};
}

// A length byte found above its capacity: record, field, the byte.
struct LongLength {
  uint64_t record;
  size_t field;
  uint8_t length;
  bool operator<(const LongLength& o) const {
    return record != o.record ? record < o.record : field < o.field;
  }
};

void FindLongLengths(const std::vector<LengthField>& fields, uint64_t first, const uint8_t* bytes,
                     uint64_t records, size_t recordSize, std::vector<LongLength>& out) {
  for (uint64_t i = 0; i < records; ++i)
    for (size_t k = 0; k < fields.size(); ++k) {
      const uint8_t len = bytes[i * recordSize + fields[k].offset];
      if (len > fields[k].capacity) out.push_back({first + i, k, len});
    }
}

void ReportLongLengths(std::vector<LongLength>& found, const std::vector<LengthField>& fields,
                       const char* name, Reporter& rep) {
  std::sort(found.begin(), found.end());
  for (const LongLength& l : found)
    rep.Error(std::string(name) + " record " + std::to_string(l.record) + ": " +
              fields[l.field].what + " length " + std::to_string(l.length) + " is above " +
              std::to_string(fields[l.field].capacity));
}

template <size_t N>
char* Put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

// The ENTRY line of record `record` at p (kLineRoom bytes of room), written
// in place; returns its end.
template <bool kFull>
char* PutEntryLine(char* p, uint16_t title, uint64_t record, const uint8_t* r, uint8_t grade,
                   double cost, double value) {
  p = Put(p, "ENTRY ");
  p = PutNumber(p, title);
  p = kFull ? Put(p, " F ") : Put(p, " S ");
  p = PutNumber(p, record);
  p = Put(p, " type=\"");
  std::memcpy(p, r + 3, 7);
  p += std::min<uint8_t>(r[2], 7);
  p = Put(p, "\" issue=");
  p = PutNumber(p, GetU16(r + 10));
  p = Put(p, " grade=");
  p = PutNumber(p, unsigned{grade});
  p = Put(p, " qty=");
  p = PutNumber(p, unsigned{r[25]});
  p = Put(p, " cost=");
  p = PutFixed2(p, cost);
  p = Put(p, " value=");
  p = PutFixed2(p, value);
  p = Put(p, " comment=\"");
  if constexpr (kFull) {
    std::memcpy(p, r + 27, 60);
    p += std::min<uint8_t>(r[26], 60);
    p = Put(p, "\" creators=");
    for (size_t i = 0; i < kCreatorSlots; ++i) {
      if (i) *p++ = ',';
      p = PutNumber(p, GetU16(r + 87 + 2 * i));
    }
  } else {
    p = Put(p, "\" creators=0,0,0,0,0,0,0");
  }
  *p++ = '\n';
  return p;
}

// The fields of a TITLE1.NRV record as TitleRecord reads them, in place.
struct TitleFields {
  uint16_t titleNumber;
  std::string_view name;
  int32_t firstShort;
  int32_t firstFull;
  int16_t firstLine;
  explicit TitleFields(const uint8_t* p)
      : titleNumber(GetU16(p)),
        name(reinterpret_cast<const char*>(p + 3),
             std::min<uint8_t>(p[2], CountedString<40>::kCapacity)),
        firstShort(GetI32(p + 43)),
        firstFull(GetI32(p + 47)),
        firstLine(GetI16(p + 51)) {}
};

// A TITLE2.NRV record as TitleTotalsRecord reads it, in place.
struct TotalsFields {
  double cost = 0;
  double value = 0;
  uint16_t copies = 0;
  uint8_t avgCondition = 0;
};

// The TITLE line of title t with its stored totals and entry count, at p
// (kLineRoom bytes of room); returns its end.
char* PutTitleLine(char* p, const TitleFields& t, const TotalsFields& stored, uint64_t entries) {
  p = Put(p, "TITLE ");
  p = PutNumber(p, t.titleNumber);
  p = Put(p, " \"");
  std::memcpy(p, t.name.data(), t.name.size());
  p += t.name.size();
  p = Put(p, "\" copies=");
  p = PutNumber(p, stored.copies);
  p = Put(p, " cost=");
  p = PutFixed2(p, stored.cost);
  p = Put(p, " value=");
  p = PutFixed2(p, stored.value);
  p = Put(p, " avg=");
  p = PutNumber(p, unsigned{NormaliseCondition(stored.avgCondition)});
  p = Put(p, " entries=");
  p = PutNumber(p, entries);
  p = Put(p, " short=");
  p = std::to_chars(p, p + 16, t.firstShort).ptr;
  p = Put(p, " full=");
  p = std::to_chars(p, p + 16, t.firstFull).ptr;
  p = Put(p, " line=");
  p = std::to_chars(p, p + 8, t.firstLine).ptr;
  *p++ = '\n';
  return p;
}

// A description must be reachable: firstLine inside TITLE3.NRV, with a line
// of the title at or behind it.
void CheckDescription(const WholeFile& t3, const TitleFields& t, Reporter& rep) {
  if (t.firstLine == -1) return;
  std::string where = "title " + std::to_string(t.titleNumber) + ": description line " +
                      std::to_string(t.firstLine);
  if (!t3.present) {
    rep.Error(where + ", but TITLE3.NRV is missing");
    return;
  }
  if (t.firstLine < 0 || static_cast<uint64_t>(t.firstLine) >= t3.count) {
    rep.Error(where + " is outside TITLE3.NRV (" + std::to_string(t3.count) + " records)");
    return;
  }
  for (uint64_t i = static_cast<uint64_t>(t.firstLine); i < t3.count; ++i)
    if (GetU16(t3.At(i)) == t.titleNumber) return;
  rep.Error(where + ": no line of the title there or behind it");
}

// What the checks over every record of a MAIN file need, gathered as its
// blocks are first read: records of titles not in TITLE1.NRV, and the
// records that some chain must reach. Each reader gathers its own strays
// and lengths; the blocks it sees first are its alone, and so are their
// words of mustReach (a block holds a multiple of 64 records).
struct RecordSight {
  const Bits* known = nullptr;  // title numbers of TITLE1.NRV
  Bits* mustReach = nullptr;
  std::vector<uint64_t> strays;
  std::vector<LongLength> longLengths;

  // For records of kSize bytes, whose length fields are type and (in
  // MAIN_2.NRV) comment.
  template <size_t kSize>
  static void See(void* context, uint64_t first, const uint8_t* bytes, uint64_t records) {
    static_assert(kSize * 128 <= kBlockBytes, "a block of at least 64 records");
    auto* s = static_cast<RecordSight*>(context);
    constexpr bool kFull = kSize == IssueFullRecord::kSize;
    const uint64_t* const known = s->known->Data();
    uint64_t* const mustReach = s->mustReach->Data();
    // A word of mustReach at a time, built in a register.
    for (uint64_t i = 0; i < records; i += 64) {
      const uint64_t n = std::min<uint64_t>(64, records - i);
      uint64_t word = 0;
      for (uint64_t j = 0; j < n; ++j) {
        const uint8_t* p = bytes + (i + j) * kSize;
        if (p[2] > 7) [[unlikely]]
          s->longLengths.push_back({first + i + j, 0, p[2]});
        if (kFull && p[26] > 60) [[unlikely]]
          s->longLengths.push_back({first + i + j, 1, p[26]});
        const uint16_t title = GetU16(p);
        // Title 0 (a free record) is never known.
        const bool isKnown = Bits::Get(known, title);
        if (!isKnown && title != 0) [[unlikely]]
          s->strays.push_back(first + i + j);
        word |= uint64_t{isKnown && !IsDeletedRecord(p)} << j;
      }
      mustReach[(first + i) >> 6] |= word;
    }
  }
};

// One MAIN file as the whole check sees it.
struct MainFile {
  const char* name;
  size_t recordSize;
  uint64_t count;
  Bits reached;
  Bits mustReach;
  // Records some title's chain passed. The first such title is the record's
  // own in files the writers made, so only the others are kept by number:
  // a bit a record, not a title number.
  Bits claimed;
  std::unordered_map<uint64_t, uint16_t> claimedByOther;
  std::vector<LengthField> lengthFields;

  MainFile(const char* n, const BlockFile& f, std::pmr::memory_resource* memory)
      : name(n),
        recordSize(f.recordSize()),
        count(f.count()),
        reached(f.count(), memory),
        mustReach(f.count(), memory),
        claimed(f.count(), memory),
        lengthFields(LengthFieldsOf(f.recordSize())) {}
};

// One reader's walks over a MAIN file: its own blocks and the records of
// the walk under way.
struct Chains {
  MainFile& main;
  BlockFile& file;
  const char* name;
  Bits visited;  // of the walk under way
  std::vector<uint64_t> walked;
  RecordSight sight;
  // Where this reader's walks mark what they claim: the file's own bits,
  // or, for another thread's reader, bits of its own, added to the file's
  // once the threads are done. Walks beside other threads claim only
  // their title's own records, so what they claimed is what they reached
  // (and deleted records, which no record must reach): the file's reached
  // bits take those claims when the threads are done, and only a walk of
  // the single thread marks them as it goes.
  Bits ownClaimed;
  Bits* claimed;

  Chains(MainFile& m, BlockFile& f, const Bits& known, bool ownBits,
         std::pmr::memory_resource* memory)
      : main(m),
        file(f),
        name(m.name),
        // Beside other threads a walk ends at a record it passed before,
        // and only beside them does a reader have bits of its own.
        visited(ownBits ? 0 : f.count(), memory),
        ownClaimed(ownBits ? f.count() : 0, memory),
        claimed(ownBits ? &ownClaimed : &m.claimed) {
    sight.known = &known;
    sight.mustReach = &m.mustReach;
    if (f.recordSize() == IssueShortRecord::kSize)
      file.OnFirstSight(&RecordSight::See<IssueShortRecord::kSize>, &sight);
    else
      file.OnFirstSight(&RecordSight::See<IssueFullRecord::kSize>, &sight);
  }
  void ForgetWalk() {
    for (uint64_t n : walked) visited.Clear(n);
    walked.clear();
  }
};

// The walks of a run of titles checked beside another run, so that what
// they claimed and reached can be taken back if the run must be checked
// again in turn: every record such a walk passed is its title's own.
struct RunLog {
  struct Walked {
    Chains* chains;
    int32_t head;
    uint64_t steps;
  };
  std::pmr::vector<Walked> walks;
  template <size_t kSize>
  static void Undo(const Walked& w) {
    BlockFile& f = w.chains->file;
    auto n = static_cast<uint64_t>(w.head);
    for (uint64_t i = 0; i < w.steps; ++i) {
      const uint8_t* p = f.At<kSize>(n);
      w.chains->claimed->Clear(n);
      n = static_cast<uint64_t>(GetI32(p + kSize - 4));
    }
  }
  void Undo() {
    for (const Walked& w : walks) {
      if (w.chains->file.recordSize() == IssueShortRecord::kSize)
        Undo<IssueShortRecord::kSize>(w);
      else
        Undo<IssueFullRecord::kSize>(w);
    }
    walks.clear();
  }
};

// What one title's entries add up to.
struct Sums {
  uint64_t entries = 0;
  uint32_t copies = 0;
  uint64_t condSum = 0;
  double cost = 0;
  double value = 0;
};

// Walks one chain of title t, marking what it reaches, adding each record
// it yields to sums and handing it to take(record, bytes, grade, cost,
// value).
//
// A record no walk has claimed cannot be one this walk passed, so a loop
// needs looking for only from the first claimed record on: from there the
// walk keeps the records it passed (taken again from the head), and a walk
// from a converter's left-over head, which claims nothing, keeps them from
// the start.
//
// kShared: beside another thread, whose walks belong to other titles. What
// a title finds depends on the titles before it only where two walks pass
// one record. With every title number once, that takes a walk through a
// record of another title or one it passed before: such a record ends the
// walk with false, and the run is checked again in turn. The walk is
// logged either way.
template <size_t kSize, bool kShared, class Take>
bool Walk(Chains& c, uint16_t t, int32_t head, Reporter& rep, Sums& sums, RunLog* log, Take take) {
  if (head == -1 || !c.file.present()) return true;
  const uint64_t count = c.file.count();
  int64_t rec = head;
  int64_t from = -1;
  // A head of 0 left by the converter walks another title's chain: the
  // reader skips those records, so that walk proves nothing.
  const bool leftover = head == 0 && c.file.count() > 0 && GetU16(c.file.At(0)) != t;
  bool tracking = leftover;  // visited and walked kept
  uint64_t steps = 0;        // records passed
  Sums s = sums;             // in registers across the loop
#if defined(__SSE2__)
  // Cost and value summed in one register's two lanes, each lane the
  // scalar sum's steps.
  __m128d money = _mm_set_pd(s.value, s.cost);
#endif
  uint64_t* const claimed = c.claimed->Data();
  uint64_t* const reached = c.main.reached.Data();
  BlockFile::Window w;
  bool whole = true;
  // Logged however the walk ends, a failed read included.
  struct Logger {
    RunLog* log;
    Chains* chains;
    int32_t head;
    const uint64_t* steps;
    ~Logger() {
      if (log) log->walks.push_back({chains, head, *steps});
    }
  } logger{kShared ? log : nullptr, &c, head, &steps};
  // Record r, the title's own and not deleted: reached, added, taken.
  auto yield = [&](uint64_t r, const uint8_t* p) {
    if constexpr (!kShared) Bits::Set(reached, r);
    const uint8_t quantity = p[25];
#if defined(__SSE2__)
    const __m128d unit = Real48PairWithRoomAt(p + 12);
    money = _mm_add_pd(money, _mm_mul_pd(_mm_set1_pd(quantity), unit));
    const double unitCost = _mm_cvtsd_f64(unit);
    const double unitValue = _mm_cvtsd_f64(_mm_unpackhi_pd(unit, unit));
#else
    const double unitCost = Real48ValueWithRoomAt(p + 12);
    const double unitValue = Real48ValueWithRoomAt(p + 18);
    s.cost += quantity * unitCost;
    s.value += quantity * unitValue;
#endif
    const uint8_t grade = NormaliseCondition(p[24]);
    ++s.entries;
    s.copies += quantity;
    s.condSum += uint64_t{grade} * quantity;
    take(r, p, grade, unitCost, unitValue);
  };
  while (rec != -1) {
    if (rec < 0 || static_cast<uint64_t>(rec) >= count) {
      if (from < 0)
        rep.Error("title " + std::to_string(t) + ": " + c.name + " chain head " +
                  std::to_string(rec) + " is outside the file");
      else
        rep.Error("title " + std::to_string(t) + ": " + c.name + " record " + std::to_string(from) +
                  " links to " + std::to_string(rec) + ", outside the file");
      break;
    }
    const auto r = static_cast<uint64_t>(rec);
    if (r - w.first >= w.count) w = c.file.WindowOf(r);
    const uint8_t* p = w.bytes + (r - w.first) * kSize;
    const uint16_t owner = GetU16(p);
    if constexpr (kShared) {
      if (leftover || owner != t || Bits::Get(claimed, r)) {
        whole = false;
        break;
      }
      Bits::Set(claimed, r);
    } else if (!leftover && !Bits::Get(claimed, r)) {
      Bits::Set(claimed, r);
      if (owner != t) c.main.claimedByOther.emplace(r, t);
      if (tracking) {
        c.visited.Set(r);
        c.walked.push_back(r);
      }
    } else {
      if (!tracking) {
        tracking = true;
        uint64_t n = static_cast<uint64_t>(head);
        for (uint64_t i = 0; i < steps; ++i) {
          c.visited.Set(n);
          c.walked.push_back(n);
          n = static_cast<uint64_t>(GetI32(c.file.At<kSize>(n) + kSize - 4));
        }
        w = c.file.WindowOf(r);
        p = w.bytes + (r - w.first) * kSize;
      }
      if (c.visited.Get(r)) {
        rep.Error("title " + std::to_string(t) + ": " + c.name + " chain loops back to record " +
                  std::to_string(rec));
        break;
      }
      // The writers link a title's chain through its own records only: one
      // record in the chains of two titles is a fault.
      if (!leftover) {
        const auto other = c.main.claimedByOther.find(r);
        const uint16_t by = other == c.main.claimedByOther.end() ? owner : other->second;
        if (by != t) {
          rep.Error(std::string(c.name) + " record " + std::to_string(rec) +
                    " is in the chains of titles " + std::to_string(by) + " and " +
                    std::to_string(t));
          break;
        }
      }
      c.visited.Set(r);
      c.walked.push_back(r);
    }
    ++steps;
    if (owner == t && !IsDeletedRecord(p)) yield(r, p);
    from = rec;
    rec = GetI32(p + kSize - 4);
    // While the chain steps to the next record of the block, to a record of
    // its own no walk has claimed, the step is taken on the position: the
    // next record is read without waiting for the link, which is compared
    // after. Anything else is the general step's above.
    if (kShared || !tracking) {
      const uint64_t end = w.first + w.count;
      uint64_t at = r;
      while (rec == static_cast<int64_t>(at) + 1 && at + 1 < end) {
        const uint8_t* q = p + kSize;
        if (GetU16(q) != t || Bits::Get(claimed, at + 1)) break;
        ++at;
        p = q;
        Bits::Set(claimed, at);
        if (!IsDeletedRecord(p)) yield(at, p);
        rec = GetI32(p + kSize - 4);
      }
      steps += at - r;
      from = static_cast<int64_t>(at);
    }
  }
  c.ForgetWalk();
#if defined(__SSE2__)
  s.cost = _mm_cvtsd_f64(money);
  s.value = _mm_cvtsd_f64(_mm_unpackhi_pd(money, money));
#endif
  sums = s;
  return whole;
}

// What every title's check reads and none changes.
struct TitleFiles {
  const WholeFile& t1;
  const WholeFile& t2;
  const WholeFile& t3;
  const std::pmr::vector<uint32_t>& titles;  // record numbers in TITLE1.NRV
  const std::vector<bool>& duplicate;        // of titles: its number taken before
  TitleTotalsRecord TotalsOf(uint16_t n) const {
    return n < t2.count ? TitleTotalsRecord::DecodeFrom(t2.At(n)) : TitleTotalsRecord::Blank();
  }
  TotalsFields TotalsAt(uint16_t n) const {
    if (n >= t2.count) return {};
    const uint8_t* p = t2.At(n);
    return {Real48ValueAt(p), Real48ValueAt(p + 6), GetU16(p + 12), p[14]};
  }
};

// One thread's readers of the MAIN files and room for one title's lines.
struct Lane {
  std::unique_ptr<BlockFile> file1;  // of a second thread: its own reader
  std::unique_ptr<BlockFile> file2;
  Chains m1;
  Chains m2;
  Output entryLines;  // of the title being listed
  std::vector<std::string> gradeErrors;
  Lane(MainFile& main1, BlockFile& f1, MainFile& main2, BlockFile& f2, const Bits& known,
       bool ownBits, std::pmr::memory_resource* memory)
      : m1(main1, f1, known, ownBits, memory), m2(main2, f2, known, ownBits, memory) {
    f1.UseMemory(memory);
    f2.UseMemory(memory);
  }
};

// Out of the walk's loop, so that its sums stay in registers.
[[gnu::noinline, gnu::cold]] void NotAGrade(const char* file, uint64_t record, uint8_t stored,
                                            std::vector<std::string>& errors) {
  errors.push_back(std::string(file) + " record " + std::to_string(record) + ": condition byte " +
                   std::to_string(stored) + " is not a grade");
}

// Checks and lists title `index` of tf.titles: its TITLE line and entries
// to out, its errors to rep. False: kShared and a record another walk
// passed, so nothing of the run it belongs to holds.
template <bool kList, bool kShared>
bool CheckTitle(const TitleFiles& tf, size_t index, Lane& lane, Output& out, Reporter& rep,
                RunLog* log) {
  const TitleFields t(tf.t1.At(tf.titles[index]));
  const uint16_t n = t.titleNumber;
  const bool duplicate = tf.duplicate[index];
  if (duplicate) rep.Error("title number " + std::to_string(n) + " is used by more than one title");
  // The entries are taken as the chains yield them; their lines wait for
  // the TITLE line, which counts them, and their errors for those of the
  // chains.
  Output& entryLines = lane.entryLines;
  std::vector<std::string>& gradeErrors = lane.gradeErrors;
  entryLines.Clear();
  gradeErrors.clear();
  Sums sums;
  auto take = [&]<bool kFull>(uint64_t record, const uint8_t* p, uint8_t grade, double unitCost,
                              double unitValue) {
    if constexpr (kList)
      entryLines.Used(PutEntryLine<kFull>(entryLines.Room(kLineRoom), n, record, p, grade, unitCost,
                                          unitValue));
    if (grade == 0) [[unlikely]]
      NotAGrade(kFull ? "MAIN_2.NRV" : "MAIN_1.NRV", record, p[24], gradeErrors);
  };
  if (!Walk<IssueShortRecord::kSize, kShared>(
          lane.m1, n, t.firstShort, rep, sums, log,
          [&](uint64_t r, const uint8_t* p, uint8_t g, double c, double v) {
            take.template operator()<false>(r, p, g, c, v);
          }))
    return false;
  if (!Walk<IssueFullRecord::kSize, kShared>(
          lane.m2, n, t.firstFull, rep, sums, log,
          [&](uint64_t r, const uint8_t* p, uint8_t g, double c, double v) {
            take.template operator()<true>(r, p, g, c, v);
          }))
    return false;
  const uint32_t copies = sums.copies;
  const uint64_t condSum = sums.condSum;
  const double cost = sums.cost;
  const double value = sums.value;
  CheckDescription(tf.t3, t, rep);

  const TotalsFields stored = tf.TotalsAt(n);
  out.Used(PutTitleLine(out.Room(kLineRoom), t, stored, sums.entries));
  out.EndBlock();
  out.Append(entryLines);
  for (std::string& e : gradeErrors) rep.Error(std::move(e));
  uint8_t avg = copies == 0 ? 0 : static_cast<uint8_t>(condSum / copies);
  // The database program truncates a title's mean grade, the converter
  // rounds it half up: either is whole.
  const uint8_t roundedAvg =
      copies == 0 ? 0 : static_cast<uint8_t>((2 * condSum + copies) / (2 * copies));
  if (!duplicate) {
    if (n >= tf.t2.count && copies > 0)
      rep.Error("title " + std::to_string(n) + ": TITLE2.NRV has no record for it");
    else if (stored.copies != static_cast<uint16_t>(copies) || !Close(stored.cost, cost) ||
             !Close(stored.value, value) ||
             (NormaliseCondition(stored.avgCondition) != avg &&
              NormaliseCondition(stored.avgCondition) != roundedAvg))
      rep.Error("title " + std::to_string(n) +
                ": TITLE2.NRV holds copies=" + std::to_string(stored.copies) +
                " cost=" + Money(stored.cost) + " value=" + Money(stored.value) +
                " avg=" + std::to_string(NormaliseCondition(stored.avgCondition)) +
                ", its entries give copies=" + std::to_string(copies) + " cost=" + Money(cost) +
                " value=" + Money(value) + " avg=" + std::to_string(avg));
  }
  return true;
}

// A run of titles checked on either thread, waiting to be written in turn;
// a cache line of its own, as the thread writes it at every line.
struct alignas(64) Run {
  // Room for `bytes` of lines and the walks of `titles` titles.
  Run(std::pmr::memory_resource* memory, size_t bytes, size_t titles)
      : log{std::pmr::vector<RunLog::Walked>(memory)} {
    out.Reserve(memory, bytes);
    log.walks.reserve(2 * titles);
  }
  Output out;
  Reporter rep;
  RunLog log;
  bool done = false;
  bool whole = true;  // false: checked again in turn
};

// The titles in runs of options.titlesPerRun, on this thread and one more
// for each of `others`, each taking the next run not taken; the runs are
// written in title order as they complete, a few at most waiting. The first run that met a
// record another run's walk passed (a fault, or a duplicate title) ends
// the sharing: what the runs from it on changed is taken back, and they
// are checked one title after another as a single thread checks them.
template <bool kList>
void CheckTitles(const TitleFiles& tf, Lane& lane, const std::vector<Lane*>& others,
                 uint64_t titlesPerRun, size_t runBytes, std::pmr::memory_resource* memory,
                 Output& out, Reporter& rep) {
  size_t from = 0;  // titles done
  if (!others.empty()) {
    // Two runs a thread, checked or waiting.
    const size_t runSlots = RunsWaiting(others.size() + 1);
    const size_t titleCount = tf.titles.size();
    const size_t runCount = (titleCount + titlesPerRun - 1) / titlesPerRun;
    std::deque<Run> runs;
    for (size_t i = 0; i < runSlots; ++i)
      runs.emplace_back(memory, runBytes, static_cast<size_t>(titlesPerRun));
    std::mutex m;
    std::condition_variable cv;
    size_t next = 0;       // runs taken
    size_t committed = 0;  // runs written
    bool stop = false;
    bool committing = false;
    // Whoever finds the next runs done writes them; one thread at a time.
    auto commit = [&] {
      std::unique_lock<std::mutex> l(m);
      if (committing) return;
      committing = true;
      while (committed < runCount) {
        Run& r = runs[committed % runSlots];
        if (!r.done || !r.whole) break;
        l.unlock();
        out.Append(r.out);
        for (std::string& e : r.rep.errors) rep.Error(std::move(e));
        l.lock();
        r.done = false;
        ++committed;
        cv.notify_all();
      }
      committing = false;
    };
    auto work = [&](Lane& own) {
      for (;;) {
        size_t k;
        {
          std::unique_lock<std::mutex> l(m);
          cv.wait(l, [&] { return stop || next >= runCount || next < committed + runSlots; });
          if (stop || next >= runCount) return;
          k = next++;
        }
        Run& r = runs[k % runSlots];
        r.out.Clear();
        r.rep.errors.clear();
        r.log.walks.clear();
        r.log.walks.reserve(2 * titlesPerRun);  // no allocation while a walk ends
        bool whole = true;
        try {
          const size_t end = std::min(titleCount, (k + 1) * titlesPerRun);
          for (size_t i = k * titlesPerRun; i < end && whole; ++i)
            whole = CheckTitle<kList, true>(tf, i, own, r.out, r.rep, &r.log);
        } catch (...) {
          // Checked again in turn, where the failure ends the check as it
          // would have.
          whole = false;
        }
        {
          std::lock_guard<std::mutex> l(m);
          r.done = true;
          r.whole = whole;
          if (!whole) stop = true;
          cv.notify_all();
        }
        commit();
      }
    };
    {
      // What ends another thread other than a run (memory running out
      // while writing) ends the check on this one, after the joins.
      std::exception_ptr failed;
      std::vector<std::thread> helpers;
      // Joined however this thread's part ends.
      struct Join {
        std::vector<std::thread>& threads;
        std::mutex& m;
        bool& stop;
        std::condition_variable& cv;
        void operator()() {
          {
            std::lock_guard<std::mutex> l(m);
            stop = true;
          }
          cv.notify_all();
          for (std::thread& t : threads)
            if (t.joinable()) t.join();
        }
        ~Join() { (*this)(); }
      } join{helpers, m, stop, cv};
      auto help = [&](Lane& own) {
        try {
          work(own);
        } catch (...) {
          std::lock_guard<std::mutex> l(m);
          if (!failed) failed = std::current_exception();
          stop = true;
          cv.notify_all();
        }
      };
      // One thread is started from here and starts the others, so that
      // this thread begins its runs after one start, not after all of them
      // (under load each start can cost it its turn on the core). A thread
      // that cannot be started leaves its runs to the others.
      try {
        helpers.emplace_back([&] {
          std::vector<std::thread> more;
          try {
            more.reserve(others.size() - 1);
            for (size_t i = 1; i < others.size(); ++i)
              more.emplace_back(help, std::ref(*others[i]));
          } catch (const std::exception&) {
          }
          help(*others[0]);
          for (std::thread& t : more) t.join();
        });
      } catch (const std::system_error&) {
      }
      if (!helpers.empty()) {
        work(lane);
        // The others end once no run is left; stop is not set before.
        for (std::thread& t : helpers) t.join();
        if (failed) std::rethrow_exception(failed);
        commit();
        // Runs not written: their bits back. What the runs written
        // claimed they reached; the other threads' bits join the files'.
        for (size_t k = committed; k < next; ++k) runs[k % runSlots].log.Undo();
        lane.m1.ForgetWalk();
        lane.m2.ForgetWalk();
        lane.m1.main.reached.OrWith(lane.m1.main.claimed);
        lane.m2.main.reached.OrWith(lane.m2.main.claimed);
        for (Lane* other : others) {
          Lane& o = *other;
          o.m1.ForgetWalk();
          o.m2.ForgetWalk();
          for (Chains* c : {&o.m1, &o.m2}) {
            c->main.claimed.OrWith(c->ownClaimed);
            c->main.reached.OrWith(c->ownClaimed);
          }
        }
        from = std::min(titleCount, committed * titlesPerRun);
      }
    }
  }
  for (size_t i = from; i < tf.titles.size(); ++i)
    CheckTitle<kList, false>(tf, i, lane, out, rep, nullptr);
}

void CheckMainRecords(Chains& c, const Bits& known, Reporter& rep) {
  BlockFile& f = c.file;
  if (!f.present()) return;
  if (f.count() == 0) {
    rep.Note(std::string(c.name) + " is empty");
    return;
  }
  f.SeeTheRest();
  if (GetU16(f.At(f.count() - 1)) != 0)
    rep.Error(std::string(c.name) + ": the last record is not free");
  std::vector<uint64_t>& strays = c.sight.strays;
  std::sort(strays.begin(), strays.end());
  size_t next = 0;
  auto report = [&](uint64_t i) {
    const uint8_t* p = f.At(i);
    const uint16_t title = GetU16(p);
    const std::string where = std::string(c.name) + " record " + std::to_string(i);
    if (!known.Get(title)) {
      if (IsDeletedRecord(p))
        rep.Note(where + " is a deleted entry of title " + std::to_string(title) +
                 ", which is not in TITLE1.NRV");
      else
        rep.Error(where + " belongs to title " + std::to_string(title) +
                  ", which is not in TITLE1.NRV");
    } else {
      rep.Error(where + " of title " + std::to_string(title) + " is not in its chain");
    }
  };
  // In record order: strays and unreached records merged.
  const Bits& mustReach = c.main.mustReach;
  const Bits& reached = c.main.reached;
  for (size_t w = 0; w < mustReach.Words(); ++w) {
    uint64_t lost = mustReach.Word(w) & ~reached.Word(w);
    while (lost != 0) {
      const uint64_t i = w * 64 + static_cast<uint64_t>(__builtin_ctzll(lost));
      lost &= lost - 1;
      while (next < strays.size() && strays[next] < i) report(strays[next++]);
      report(i);
    }
  }
  while (next < strays.size()) report(strays[next++]);
}

}  // namespace

int CheckDataDirectory(const DataFiles& files, std::ostream& stream, const CheckOptions& options) {
  Reporter rep;
  Output out(stream);
  struct FileKind {
    std::string_view leaf;
    const char* name;
    size_t size;
  };
  const FileKind kinds[] = {{kTitle1File, "TITLE1.NRV", TitleRecord::kSize},
                            {kTitle2File, "TITLE2.NRV", TitleTotalsRecord::kSize},
                            {kTitle3File, "TITLE3.NRV", TitleDescriptionLine::kSize},
                            {kMain1File, "MAIN_1.NRV", IssueShortRecord::kSize},
                            {kMain2File, "MAIN_2.NRV", IssueFullRecord::kSize}};
  // Only reported: rolling back is for a program that holds the directory.
  {
    const std::string journal = files.HostPath(kSaveJournalFile);
    if (files.fs().Exists(journal))
      rep.Error("an unfinished save left its journal " + std::string(kSaveJournalFile.substr(1)) +
                "; the next program start rolls it back");
  }
  // Before the readers, which give their blocks back into it.
  std::unique_ptr<BulkMemory> memory;
  std::vector<std::unique_ptr<BlockFile>> raw;
  for (int i = 0; i < 5; ++i) {
    raw.push_back(std::make_unique<BlockFile>(files, kinds[i].leaf, kinds[i].size));
    const BlockFile& f = *raw.back();
    const std::string_view shown = kinds[i].leaf.substr(1);
    if (!f.present()) {
      out << "FILE " << shown << " missing";
      out.EndLine();
      if (i == 2)
        rep.Note(std::string(kinds[i].name) + " is missing");
      else
        rep.Error(std::string(kinds[i].name) + " is missing");
      continue;
    }
    out << "FILE " << shown << " records=";
    out.Number(f.count()).EndLine();
    if (f.size() % kinds[i].size != 0)
      rep.Error(std::string(kinds[i].name) + ": size " + std::to_string(f.size()) +
                " is not a multiple of " + std::to_string(kinds[i].size));
  }
  const uint64_t records = raw[3]->count() + raw[4]->count();
  // More threads once the MAIN files are large enough to be worth it, each
  // with readers of its own: one more for each kRecordsPerLane records (if
  // the titles allow it, below).
  uint64_t lanes = 1;
  if (records >= options.twoThreadsFrom && raw[0]->count() > 1) {
    lanes = options.threads;
    if (lanes == 0) {
      lanes = std::clamp<uint64_t>(1 + records / kRecordsPerLane, 2,
                                   options.listEntries ? kMostListingLanes : kMostLanes);
      lanes = std::min<uint64_t>(lanes, std::max(2u, UsableCores()));
    }
    lanes = std::clamp<uint64_t>(lanes, 2, kMostLanes);
  }
  uint64_t titlesPerRun = options.titlesPerRun;
  if (titlesPerRun == 0) {
    // A sixteenth of the titles, so that each thread mostly reads blocks
    // the other does not; a listing's run about 512 KB of lines at most.
    titlesPerRun = (raw[0]->count() + 15) / 16;
    if (options.listEntries) {
      const uint64_t lineBytes = 120 * (records / std::max<uint64_t>(1, raw[0]->count()) + 1);
      titlesPerRun =
          std::min(titlesPerRun, std::max<uint64_t>(16, (uint64_t{512} << 10) / lineBytes));
    }
  }
  titlesPerRun = std::max<uint64_t>(1, titlesPerRun);
  // A run's lines: its TITLE lines, and in a listing about as many ENTRY
  // lines as its share of the records (a run that needs more grows).
  const uint64_t runBytes = std::min<uint64_t>(
      uint64_t{64} << 20, titlesPerRun * kTitleLineBytes +
                              (options.listEntries ? 120 * (records * titlesPerRun /
                                                            std::max<uint64_t>(1, raw[0]->count()))
                                                   : 0));
  {
    // Everything of size held from here on, so that it comes in few pages.
    size_t room = 0;
    for (int i = 0; i < 3; ++i)
      room += BulkMemory::RoomFor(
          static_cast<size_t>(raw[static_cast<size_t>(i)]->count() * kinds[i].size));
    room += BulkMemory::RoomFor(static_cast<size_t>(raw[0]->count() * sizeof(uint32_t)));
    for (int i = 3; i < 5; ++i) {
      const BlockFile& f = *raw[static_cast<size_t>(i)];
      const size_t bits = BulkMemory::RoomFor(static_cast<size_t>((f.count() + 63) / 64 * 8));
      // The file's three, the first reader's walk, one more per other reader.
      room += bits * (4 + (lanes - 1)) + BulkMemory::RoomFor(f.CacheBytes()) * lanes;
    }
    if (lanes > 1)
      room += RunsWaiting(lanes) *
              (BulkMemory::RoomFor(static_cast<size_t>(runBytes)) +
               BulkMemory::RoomFor(static_cast<size_t>(2 * titlesPerRun * sizeof(RunLog::Walked))));
    memory = std::make_unique<BulkMemory>(room);
  }

  // The title files hold a record per title or description line, not per
  // entry: they are read whole.
  const WholeFile t1 = ReadWhole(*raw[0], memory.get());
  const WholeFile t2 = ReadWhole(*raw[1], memory.get());
  const WholeFile t3 = ReadWhole(*raw[2], memory.get());
  for (int i = 0; i < 3; ++i) raw[static_cast<size_t>(i)]->Close();

  // Record numbers only: each title is decoded again where it is listed, so
  // the check holds TITLE1.NRV once.
  std::pmr::vector<uint32_t> titles(memory.get());
  titles.reserve(static_cast<size_t>(t1.count));
  std::string_view previous;
  Bits known(65536);
  for (uint64_t i = 0; i < t1.count; ++i) {
    const uint8_t* p = t1.At(i);
    const uint16_t number = GetU16(p);
    // The name as TitleRecord reads it, in place.
    const std::string_view name(reinterpret_cast<const char*>(p + 3),
                                std::min<uint8_t>(p[2], CountedString<40>::kCapacity));
    if (number == 0 || name == kDeletedMark) continue;
    if (!titles.empty() && name < previous) {
      if (rep.notes.empty() || rep.notes.back() != "TITLE1.NRV is not in name order")
        rep.Note("TITLE1.NRV is not in name order");
    }
    titles.push_back(static_cast<uint32_t>(i));
    previous = name;
    known.Set(number);
  }
  if (t1.count > 32768) rep.Note("TITLE1.NRV holds more than 32768 records");

  // Which titles repeat a number: told at the title, and left out of the
  // database's sums.
  std::vector<bool> duplicate(titles.size());
  {
    Bits listed(65536);
    for (size_t i = 0; i < titles.size(); ++i) {
      const uint16_t n = GetU16(t1.At(titles[i]));
      duplicate[i] = listed.Get(n);
      listed.Set(n);
    }
  }
  const TitleFiles tf{t1, t2, t3, titles, duplicate};

  MainFile main1("MAIN_1.NRV", *raw[3], memory.get());
  MainFile main2("MAIN_2.NRV", *raw[4], memory.get());
  Lane lane(main1, *raw[3], main2, *raw[4], known, false, memory.get());
  std::vector<std::unique_ptr<Lane>> others;
  if (titles.size() > 1 && std::find(duplicate.begin(), duplicate.end(), true) == duplicate.end()) {
    for (uint64_t i = 1; i < lanes; ++i) {
      auto f1 = std::make_unique<BlockFile>(*raw[3]);
      auto f2 = std::make_unique<BlockFile>(*raw[4]);
      auto other = std::make_unique<Lane>(main1, *f1, main2, *f2, known, true, memory.get());
      other->file1 = std::move(f1);
      other->file2 = std::move(f2);
      others.push_back(std::move(other));
    }
  }
  std::vector<Lane*> otherLanes;
  for (auto& o : others) otherLanes.push_back(o.get());
  if (options.listEntries)
    CheckTitles<true>(tf, lane, otherLanes, titlesPerRun, static_cast<size_t>(runBytes),
                      memory.get(), out, rep);
  else
    CheckTitles<false>(tf, lane, otherLanes, titlesPerRun, static_cast<size_t>(runBytes),
                       memory.get(), out, rep);
  for (auto& o : others) {
    for (auto [own, other] : {std::pair{&lane.m1, &o->m1}, std::pair{&lane.m2, &o->m2}}) {
      own->sight.strays.insert(own->sight.strays.end(), other->sight.strays.begin(),
                               other->sight.strays.end());
      own->sight.longLengths.insert(own->sight.longLengths.end(), other->sight.longLengths.begin(),
                                    other->sight.longLengths.end());
    }
    o->file1->Close();
    o->file2->Close();
  }
  if (!others.empty()) {
    raw[3]->UnshareSeen();
    raw[4]->UnshareSeen();
  }
  uint32_t dbCopies = 0;
  uint64_t dbWeighted = 0;
  double dbCost = 0;
  double dbValue = 0;
  for (size_t i = 0; i < titles.size(); ++i) {
    if (duplicate[i]) continue;
    const TotalsFields stored = tf.TotalsAt(GetU16(t1.At(titles[i])));
    dbCopies += stored.copies;
    dbWeighted += uint64_t{NormaliseCondition(stored.avgCondition)} * stored.copies;
    dbCost += stored.cost;
    dbValue += stored.value;
  }

  TitleTotalsRecord r0 = tf.TotalsOf(0);
  out << "TOTALS titles=";
  out.Number(titles.size()) << " copies=";
  out.Number(dbCopies) << " cost=";
  out.Money(r0.totalCost.ToDouble()) << " value=";
  out.Money(r0.totalValue.ToDouble()) << " avg=";
  out.Number(int{NormaliseCondition(r0.avgCondition)}).EndLine();
  uint8_t dbAvg = dbCopies == 0 ? 0 : static_cast<uint8_t>(dbWeighted / dbCopies);
  if (t2.present &&
      (r0.copies != static_cast<uint16_t>(dbCopies) || !Close(r0.totalCost.ToDouble(), dbCost) ||
       !Close(r0.totalValue.ToDouble(), dbValue) || NormaliseCondition(r0.avgCondition) != dbAvg))
    rep.Error("TITLE2.NRV record 0 holds copies=" + std::to_string(r0.copies) +
              " cost=" + Money(r0.totalCost) + " value=" + Money(r0.totalValue) +
              " avg=" + std::to_string(NormaliseCondition(r0.avgCondition)) +
              ", the titles give copies=" + std::to_string(static_cast<uint16_t>(dbCopies)) +
              " cost=" + Money(dbCost) + " value=" + Money(dbValue) +
              " avg=" + std::to_string(dbAvg));

  CheckMainRecords(lane.m1, known, rep);
  CheckMainRecords(lane.m2, known, rep);
  raw[3]->Close();
  raw[4]->Close();
  // Totals of a title TITLE1 lacks: a lost title, whose number must not be
  // given to a new one.
  for (uint64_t n = 1; n < t2.count; ++n) {
    const uint16_t copies = GetU16(t2.At(n) + 12);
    if (copies != 0 && !known.Get(static_cast<uint16_t>(n)))
      rep.Error("TITLE2.NRV record " + std::to_string(n) +
                " holds copies=" + std::to_string(copies) + " of title " + std::to_string(n) +
                ", which is not in TITLE1.NRV");
  }
  const WholeFile* whole[] = {&t1, &t2, &t3};
  for (int i = 0; i < 3; ++i) {
    std::vector<LongLength> found;
    const std::vector<LengthField> fields = LengthFieldsOf(whole[i]->recordSize);
    FindLongLengths(fields, 0, whole[i]->bytes.data(), whole[i]->count, whole[i]->recordSize,
                    found);
    ReportLongLengths(found, fields, kinds[i].name, rep);
  }
  ReportLongLengths(lane.m1.sight.longLengths, main1.lengthFields, main1.name, rep);
  ReportLongLengths(lane.m2.sight.longLengths, main2.lengthFields, main2.name, rep);

  for (const std::string& s : rep.notes) {
    out << "NOTE " << s;
    out.EndLine();
  }
  for (const std::string& s : rep.errors) {
    out << "ERROR " << s;
    out.EndLine();
  }
  if (rep.errors.empty()) {
    out << "RESULT OK";
  } else {
    out << "RESULT ";
    out.Number(rep.errors.size()) << " error(s)";
  }
  out.EndLine();
  return static_cast<int>(rep.errors.size());
}

}  // namespace norva
