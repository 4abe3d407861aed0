#include "convert/v2_files.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "convert/entry_order.h"
#include "store/runtime_error.h"

namespace norva {
namespace {

constexpr uint32_t kNoTitle = UINT32_MAX;
// A chunk: the next chunk's number (4 bytes), the bytes used (2), entries.
constexpr size_t kChunkBytes = 256;
constexpr size_t kChunkHeader = 6;
// 2 MiB blocks on 2 MiB bounds, each one huge page where the system has
// them: a million entries otherwise cost over ten thousand page faults.
constexpr size_t kChunksPerBlock = 8192;
constexpr size_t kBlockBytes = kChunksPerBlock * kChunkBytes;

// A file this long is grouped by two threads.
constexpr uint64_t kTwoThreadsFrom = 50000;

RecordFile OpenV2(const DosPaths& paths, const char* name, size_t size) {
  return RecordFile(paths.fs(), paths.Resolve(name), name, size);
}

bool IsDeletedEntry(const uint8_t* r) {
  // The type's length byte and its seven characters.
  const uint8_t typeLength = r[2] < 7 ? r[2] : 7;
  return typeLength == kDeletedMark.size() && std::memcmp(r + 3, kDeletedMark.data(), 7) == 0;
}

}  // namespace

V2Titles LoadV2Titles(const DosPaths& paths) {
  V2Titles out;
  RecordFile file = OpenV2(paths, kTitlesV2File, TitleRecordV2::kSize);
  if (!file.Open(OpenMode::kRead)) {
    uint8_t blank[TitleRecordV2::kSize];
    TitleRecordV2::Blank().EncodeTo(blank);
    file.OpenOrCreate(blank, 1);
  }
  file.SetCacheBlocks(1);
  out.titles.reserve(file.count());
  for (uint64_t n = 0; n < file.count(); ++n) {
    TitleRecordV2 t = TitleRecordV2::DecodeFrom(file.View(n));
    if (t.IsDeleted() || t.copies == 0) continue;
    out.recorded.copies += t.copies;
    out.recorded.value += t.totalValue.ToDouble();
    out.recorded.cost += t.totalCost.ToDouble();
    if (t.titleNumber > out.highestTitle) out.highestTitle = t.titleNumber;
    out.titles.push_back(t);
  }
  file.Close();
  return out;
}

void V2Entries::Group(RecordFile& file, const std::vector<uint32_t>& byNumber, int arena,
                      uint32_t first, uint32_t end, const std::atomic<bool>& stop) {
  for (uint64_t n = 0; n < file.count(); ++n) {
    if (n % 65536 == 0 && stop.load(std::memory_order_relaxed)) return;
    const uint8_t* r = file.View(n);
    const uint32_t i = byNumber[GetU16(r)];
    if (i == kNoTitle || i < first || i >= end || IsDeletedEntry(r)) continue;
    Append(arena, i, r);
  }
}

V2Entries V2Entries::Collect(const DosPaths& paths, const std::vector<TitleRecordV2>& titles) {
  V2Entries out;
  out.chains_.resize(2 * titles.size());
  std::vector<uint32_t> byNumber(65536, kNoTitle);
  for (size_t i = titles.size(); i-- > 0;)
    byNumber[titles[i].titleNumber] = static_cast<uint32_t>(i);
  byNumber[0] = kNoTitle;  // a free record

  RecordFile file = OpenV2(paths, kMainV2File, IssueRecordV2::kSize);
  if (!file.Open(OpenMode::kRead)) {
    file.Create();
    file.Close();
    return out;
  }
  // Each reader sweeps the file once.
  file.SetCacheBlocks(1);
  // A first block on small pages costs a fault for every 4 KiB of it.
  out.hugeFirst_ = file.count() / 2 * packed::kComment >= kBlockBytes;
  // A large file is grouped by two more threads, each reading the whole
  // file beside this one for one half of the titles, while this one sums
  // the figures, in file order as ever: each thread does a third of the
  // work. A half without a thread to be had is grouped here.
  const uint32_t half = file.count() >= kTwoThreadsFrom ? static_cast<uint32_t>(titles.size() / 2)
                                                        : static_cast<uint32_t>(titles.size());
  struct Part {
    uint32_t first, end;
    std::thread thread;
    std::exception_ptr error;
  };
  Part parts[2] = {{0, half, {}, {}}, {half, static_cast<uint32_t>(titles.size()), {}, {}}};
  bool here[2] = {true, true};
  std::atomic<bool> stop{false};
  for (int k = 0; k < 2 && half < titles.size(); ++k) {
    try {
      parts[k].thread = std::thread([&, k] {
        try {
          RecordFile own = OpenV2(paths, kMainV2File, IssueRecordV2::kSize);
          if (!own.Open(OpenMode::kRead))
            throw RuntimeError(kErrFileNotFound, std::string("open ") + kMainV2File);
          own.SetCacheBlocks(1);
          out.Group(own, byNumber, k, parts[k].first, parts[k].end, stop);
          own.Close();
        } catch (...) {
          parts[k].error = std::current_exception();
        }
      });
      here[k] = false;
    } catch (const std::system_error&) {
      // Grouped here.
    }
  }
  struct JoinFirst {
    Part* parts;
    std::atomic<bool>& stop;
    ~JoinFirst() {
      stop = true;
      for (int k = 0; k < 2; ++k)
        if (parts[k].thread.joinable()) parts[k].thread.join();
    }
  } joinFirst{parts, stop};

  for (uint64_t n = 0; n < file.count(); ++n) {
    const uint8_t* r = file.View(n);
    const uint16_t title = GetU16(r);
    if (title == 0 || IsDeletedEntry(r)) continue;
    const uint32_t i = byNumber[title];
    if (i == kNoTitle) {
      ++out.stray_;
      continue;
    }
    const uint8_t quantity = r[25];
    out.found_.copies += quantity;
    // Read in place: a copy of the bytes first stalls the loads behind it.
    out.found_.cost += quantity * Real48ValueWithRoomAt(r + 12);
    out.found_.value += quantity * Real48ValueWithRoomAt(r + 18);
    const int k = i >= half;
    if (here[k]) out.Append(k, i, r);
  }
  file.Close();
  for (Part& p : parts) {
    if (p.thread.joinable()) p.thread.join();
    if (p.error) std::rethrow_exception(p.error);
  }
  return out;
}

void V2Entries::FreeBlock::operator()(uint8_t* p) const { std::free(p); }

uint8_t* V2Entries::NewBlock(bool huge) {
  void* p = std::aligned_alloc(kBlockBytes, kBlockBytes);
  if (p == nullptr) throw std::bad_alloc();
  // Only advice: without huge pages the block works as well. The first
  // block of a smaller file is left to small pages, so a small inventory
  // holds only the pages it fills.
  if (huge) madvise(p, kBlockBytes, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(p);
}

uint8_t* V2Entries::ChunkAt(uint32_t id) const {
  const Arena& a = arenas_[id >> 31];
  const uint32_t local = id & ~kArenaBit;
  return a.blocks[local / kChunksPerBlock].get() + (local % kChunksPerBlock) * kChunkBytes;
}

uint32_t V2Entries::NewChunk(int arena) {
  Arena& a = arenas_[arena];
  if (a.chunks % kChunksPerBlock == 0)
    a.blocks.emplace_back(NewBlock(hugeFirst_ || !a.blocks.empty()));
  const uint32_t id = a.chunks++ | (arena ? kArenaBit : 0);
  uint8_t* c = ChunkAt(id);
  PutU32(c, kNone);
  PutU16(c + 4, 0);
  return id;
}

void V2Entries::Append(int arena, size_t title, const uint8_t* record) {
  const size_t need = packed::kComment + (record[26] < 60 ? record[26] : 60);
  Chain& chain = chains_[2 * title + (record[26] > 0)];
  uint8_t* c = chain.tail == kNone ? nullptr : ChunkAt(chain.tail);
  if (c == nullptr || kChunkHeader + GetU16(c + 4) + need > kChunkBytes) {
    const uint32_t id = NewChunk(arena);
    if (c == nullptr)
      chain.head = id;
    else
      PutU32(c, id);
    chain.tail = id;
    c = ChunkAt(id);
  }
  const uint16_t used = GetU16(c + 4);
  packed::FromRecord(record, c + kChunkHeader + used);
  PutU16(c + 4, static_cast<uint16_t>(used + need));
  ++chain.entries;
}

void V2Entries::PackedEntriesOf(size_t i, std::vector<const uint8_t*>* out, int comments) const {
  out->clear();
  for (int kind = 0; kind < 2; ++kind) {
    if (comments >= 0 && kind != comments) continue;
    const Chain& chain = chains_[2 * i + static_cast<size_t>(kind)];
    out->reserve(out->size() + chain.entries);
    for (uint32_t id = chain.head; id != kNone;) {
      const uint8_t* c = ChunkAt(id);
      const uint8_t* end = c + kChunkHeader + GetU16(c + 4);
      for (const uint8_t* h = c + kChunkHeader; h < end; h += packed::SizeOf(h)) out->push_back(h);
      id = GetU32(c);
    }
  }
}

std::vector<IssueRecordV2> V2Entries::EntriesOf(size_t i) const {
  std::vector<const uint8_t*> entries;
  PackedEntriesOf(i, &entries);
  std::vector<IssueRecordV2> out;
  out.reserve(entries.size());
  for (const uint8_t* e : entries) out.push_back(packed::ToEntry(0, e));
  return out;
}

size_t V2Entries::IndexBytes() const {
  return (arenas_[0].blocks.size() + arenas_[1].blocks.size()) * kBlockBytes +
         chains_.capacity() * sizeof(Chain);
}

}  // namespace norva
