#include "store/collection_reader.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#include "store/data_record_file.h"
#include "store/issue_list.h"
#include "store/runtime_error.h"

namespace norva {

// One MAIN file with what a walk over its chains needs.
struct CollectionReader::Chain {
  explicit Chain(std::unique_ptr<RecordFile> f) : file(std::move(f)) {}
  std::unique_ptr<RecordFile> file;
  // Records of the walk under way, to stop a chain that leads back into
  // itself, as LoadTitleIssues does: a small open-addressed set of their
  // numbers (a chain holds few records; a bit per record of the file would
  // cost every reader its share of the file), emptied after each walk.
  static constexpr uint64_t kFree = UINT64_MAX;
  std::vector<uint64_t> seen = std::vector<uint64_t>(64, kFree);
  std::vector<uint64_t> walked;

  size_t Home(uint64_t n) const {
    return static_cast<size_t>((n * 0x9E3779B97F4A7C15ull) >> 32) & (seen.size() - 1);
  }
  // False when n was walked already.
  bool Visit(uint64_t n) {
    size_t i = Home(n);
    for (; seen[i] != kFree; i = (i + 1) & (seen.size() - 1))
      if (seen[i] == n) return false;
    seen[i] = n;
    walked.push_back(n);
    if (2 * walked.size() >= seen.size()) {
      seen.assign(2 * seen.size(), kFree);
      for (uint64_t w : walked) {
        size_t j = Home(w);
        while (seen[j] != kFree) j = (j + 1) & (seen.size() - 1);
        seen[j] = w;
      }
    }
    return true;
  }
  // Last in, first out: each number's probe path is whole while it goes.
  void Forget() {
    for (auto it = walked.rbegin(); it != walked.rend(); ++it) {
      size_t i = Home(*it);
      while (seen[i] != *it) i = (i + 1) & (seen.size() - 1);
      seen[i] = kFree;
    }
    walked.clear();
  }

  // Hands each record of title t (not deleted) on the chain from head to
  // take(bytes).
  template <class Take>
  void Walk(int32_t head, uint16_t t, Take take) {
    for (int32_t rec = head; rec != -1;) {
      // Negative numbers other than -1 lie outside the file: Read's error.
      const uint64_t n = rec < 0 ? file->count() : static_cast<uint64_t>(rec);
      if (n < file->count() && !Visit(n)) break;
      const uint8_t* p = file->View(n);
      if (GetU16(p) == t && !IsDeletedType(p)) take(p);
      rec = GetI32(p + file->recordSize() - 4);
    }
    Forget();
  }
  static bool IsDeletedType(const uint8_t* p) {
    return CountedString<7>::DecodeFrom(p + 2) == kDeletedMark;
  }
};

CollectionReader::CollectionReader(const DataFiles& files, bool keepEqualEntriesApart,
                                   size_t blockBytes)
    : files_(files), keepEqualEntriesApart_(keepEqualEntriesApart), blockBytes_(blockBytes) {}

namespace {

void SizeBlocks(RecordFile& file, size_t blockBytes) {
  if (blockBytes != 0) file.SetBlockRecords(blockBytes / file.recordSize());
}

}  // namespace

CollectionReader::~CollectionReader() = default;

namespace {

// Block arenas handed back by readers that are done, for the next reader:
// a report builds its readers afresh, and fresh room costs a page fault for
// every 4 KB of it. A few arenas are kept, as many as eight threads' readers
// of both files use.
class ArenaPool {
 public:
  uint8_t* Take(size_t bytes) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (size_t i = 0; i < count_; ++i) {
        if (kept_[i].bytes != bytes) continue;
        uint8_t* p = kept_[i].data;
        std::move(kept_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  kept_.begin() + static_cast<std::ptrdiff_t>(count_),
                  kept_.begin() + static_cast<std::ptrdiff_t>(i));
        --count_;
        return p;
      }
    }
    auto* p = static_cast<uint8_t*>(std::malloc(bytes));
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  // The oldest one kept goes where the pool is full: passes with other
  // block sizes take the room over.
  void Give(uint8_t* p, size_t bytes) {
    if (p == nullptr) return;
    uint8_t* dropped = nullptr;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (count_ == kKept) {
        dropped = kept_[0].data;
        std::move(kept_.begin() + 1, kept_.end(), kept_.begin());
        --count_;
      }
      kept_[count_++] = Kept{p, bytes};
    }
    std::free(dropped);
  }

 private:
  static constexpr size_t kKept = 16;
  struct Kept {
    uint8_t* data = nullptr;
    size_t bytes = 0;
  };
  std::mutex lock_;
  std::array<Kept, kKept> kept_{};
  size_t count_ = 0;
};

// Never destroyed: readers may be handing arenas back as the program ends.
ArenaPool& Arenas() {
  static auto* pool = new ArenaPool;
  return *pool;
}

}  // namespace

RecordBlocks::~RecordBlocks() { Arenas().Give(arena_, arenaBytes_); }

void RecordBlocks::Attach(RecordFile& file, size_t blockBytes, size_t slots) {
  slotCount_ = std::clamp<size_t>(slots, 1, kMaxSlots);
  file_ = &file;
  count_ = file.count();
  size_ = file.recordSize();
  shift_ = 0;
  while ((uint64_t{2} << shift_) * size_ <= blockBytes) ++shift_;
  mask_ = (uint64_t{1} << shift_) - 1;
  table_.assign(static_cast<size_t>((count_ >> shift_) + 1), nullptr);
  // A small file needs no more than its own size per slot.
  const auto slotBytes =
      static_cast<size_t>(std::min<uint64_t>(mask_ + 1, std::max<uint64_t>(count_, 1)) * size_);
  Arenas().Give(arena_, arenaBytes_);
  arena_ = nullptr;
  arenaBytes_ = slotCount_ * slotBytes;
  arena_ = Arenas().Take(arenaBytes_);
  for (size_t i = 0; i < slotCount_; ++i) slots_[i] = Slot{arena_ + i * slotBytes, 0, false};
  nextSlot_ = 0;
}

const uint8_t* RecordBlocks::Load(uint64_t block) {
  Slot& s = slots_[nextSlot_];
  nextSlot_ = (nextSlot_ + 1) % slotCount_;
  if (s.used) table_[s.block] = nullptr;
  s.used = false;
  const uint64_t first = block << shift_;
  const uint64_t n = std::min<uint64_t>(mask_ + 1, count_ - first);
  file_->ReadRecords(first, n, s.bytes);
  s.block = block;
  s.used = true;
  table_[block] = s.bytes;
  return s.bytes;
}

void RecordBlocks::FailOutside() const {
  throw RuntimeError(kErrReadPastEnd, "read " + file_->displayName());
}

void CollectionReader::OpenBlocks() {
  if (!short_) Open();
  // Blocks of about 64 KB: a few cover the parts of a file that the titles
  // of one stretch of the directory reach, and stay in the cache between a
  // read and the walk through them. A pass that keeps its memory flat asked
  // for small blocks: it holds half as many blocks of twice that size, the
  // same room, which a title's chains (reaching a few parts of a file) use
  // in half as many reads.
  size_t blockBytes = 64 * 1024;
  size_t slots = RecordBlocks::kMaxSlots;
  if (blockBytes_ != 0) {
    blockBytes = 2 * blockBytes_;
    slots = RecordBlocks::kMaxSlots / 2;
  }
  shortBlocks_ = std::make_unique<RecordBlocks>();
  shortBlocks_->Attach(*short_->file, blockBytes, slots);
  fullBlocks_ = std::make_unique<RecordBlocks>();
  fullBlocks_->Attach(*full_->file, blockBytes, slots);
}

void CollectionReader::OpenTitle3() {
  if (title3_) return;
  title3_ = NewDataRecordFile<TitleDescriptionLine>(files_, kTitle3File);
  title3_->OpenOrCreate(BlankImage<TitleDescriptionLine>().data(), 1, OpenMode::kRead);
  SizeBlocks(*title3_, blockBytes_);
}

void CollectionReader::OpenForRecords(bool descriptions) {
  if (!shortBlocks_) OpenBlocks();
  if (descriptions) OpenTitle3();
}

const DescriptionLines& CollectionReader::Description(const TitleRecord& title) {
  for (auto& l : description_) l = CountedString<60>();
  if (title.titleNumber == 0 || title.firstLine < 0) return description_;
  OpenTitle3();
  ReadDescriptionLines(*title3_, title.titleNumber, title.firstLine, description_);
  return description_;
}

void CollectionReader::Open() {
  short_ = std::make_unique<Chain>(NewDataRecordFile<IssueShortRecord>(files_, kMain1File));
  short_->file->OpenOrCreate(nullptr, 0, OpenMode::kRead);
  SizeBlocks(*short_->file, blockBytes_);
  full_ = std::make_unique<Chain>(NewDataRecordFile<IssueFullRecord>(files_, kMain2File));
  full_->file->OpenOrCreate(nullptr, 0, OpenMode::kRead);
  SizeBlocks(*full_->file, blockBytes_);
}

namespace {

// Display order without the comment and cost tie-breaks.
bool KeyBefore(const IssueEntry& a, const IssueEntry& b) {
  if (auto o = a.type <=> b.type; o != 0) return o < 0;
  if (a.issueNumber != b.issueNumber) return a.issueNumber < b.issueNumber;
  return a.condition < b.condition;
}

}  // namespace

void CollectionReader::Insert(const IssueEntry& e, bool append) {
  // While the entries stand in key order, one whose key lies beyond the
  // last's sorts after every entry: InsertIssue's search from the front
  // would end behind the last one. Only an appended entry can break the
  // order; a search keeps it.
  if (!append && inKeyOrder_) {
    if (!entries_.empty() && KeyBefore(entries_.back(), e)) {
      entries_.push_back(e);
      return;
    }
    // Every entry of a smaller key sorts before e: the search from the
    // front would pass them all.
    auto from = std::lower_bound(entries_.begin(), entries_.end(), e, KeyBefore);
    InsertIssueFrom(entries_, from, e, keepEqualEntriesApart_);
    return;
  }
  InsertIssueInto(entries_, e, append, keepEqualEntriesApart_);
  if (append && entries_.size() >= 2 && KeyBefore(entries_.back(), entries_[entries_.size() - 2]))
    inKeyOrder_ = false;
}

void CollectionReader::Load(const TitleRecord& title) {
  const uint16_t t = title.titleNumber;
  entries_.clear();
  inKeyOrder_ = true;
  for (auto& l : description_) l = CountedString<60>();
  if (t == 0) return;  // number 0 marks free records: no title owns them
  if (!short_) Open();
  if (title.firstLine >= 0) {
    OpenTitle3();
    ReadDescriptionLines(*title3_, t, title.firstLine, description_);
  }
  if (title.firstShort != -1) {
    // The previous record starts as the blank entry, whose type no record
    // taken can have.
    CountedString<7> prevType = IssueEntry::Blank().type;
    uint16_t prevIssue = 0;
    short_->Walk(title.firstShort, t, [&](const uint8_t* p) {
      const IssueShortRecord r = IssueShortRecord::DecodeFrom(p);
      const bool append = r.type == prevType && r.issueNumber > prevIssue;
      Insert(IssueEntry::FromShort(r), append);
      prevType = r.type;
      prevIssue = r.issueNumber;
    });
  }
  if (title.firstFull != -1) {
    full_->Walk(title.firstFull, t, [&](const uint8_t* p) {
      Insert(IssueEntry::FromFull(IssueFullRecord::DecodeFrom(p)), false);
    });
  }
}

}  // namespace norva
