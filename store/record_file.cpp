/*
 * Reads and writes fixed-size records through a least-recently-used cache of file blocks, with an
 * optional thread for the writes. View and PlaceRun turn a record number into a block and a byte
 * position; BlockAt finds or loads that block and evicts another when the cache is full. Dirty
 * blocks reach the file through FlushBlock, or through HandOver when the thread runs. ReadRecords,
 * WriteRecords and Truncate go past the cache and so flush it first. The thread uses the same file
 * handle, so it is waited for before direct access and joined before the handle closes.
 */
#include "store/record_file.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace norva {
namespace {

// A target, not the exact size: the constructor rounds it down to whole records, so no record
// straddles two blocks.
constexpr size_t kTargetBlockBytes = 256 * 1024;
constexpr size_t kMaxBlocks = 16;
// Blocks handed to the write-behind thread and not yet written: enough to
// ride out a slow write, few enough to hold little memory.
constexpr size_t kBlocksInFlight = 4;
// Write-back is started for whole pages only: the page a block ends in is
// finished by the next block's write.
constexpr uint64_t kPageBytes = 4096;

}  // namespace

// State shared by the owner and its thread. The owner queues jobs under the lock and the thread
// hands the emptied buffers back through spare, so a long sequential write reuses a few buffers.
struct RecordFile::WriteBehind {
  struct Job {
    uint64_t offset = 0;  // of the bytes' first
    std::vector<uint8_t> bytes;
    size_t begin = 0, end = 0;  // the part to write
  };

  // Takes jobs in the order they were queued and drops the lock during the disk calls, so the
  // owner can queue more meanwhile. A stop request does not cut the queue short.
  void Run() {
    std::unique_lock held(lock);
    for (;;) {
      wake.wait(held, [&] { return stop || !jobs.empty(); });
      if (jobs.empty()) return;  // stopped once every block handed over was written
      Job job = std::move(jobs.front());
      jobs.pop_front();
      // The job has left the queue but is not on disk yet; without this flag AwaitWrites would see
      // an empty queue and return too early.
      busy = true;
      const bool skip = error != 0;  // nothing behind a failed write is written
      held.unlock();
      IoCode c = 0;
      if (!skip) {
        const uint64_t at = job.offset + job.begin;
        c = file->WriteAt(at, job.bytes.data() + job.begin, job.end - job.begin);
        // Rounding down takes in the page the previous block left unfinished. With blocks of
        // 262140 bytes the first write starts write-back up to 258048 (63 pages); the second
        // begins at 262140, which rounds down to 258048, so no page is left out.
        const uint64_t from = std::max(startedTo, at / kPageBytes * kPageBytes);
        const uint64_t to = (job.offset + job.end) / kPageBytes * kPageBytes;
        if (c == 0 && to > from) {
          c = file->StartWriteBack(from, to - from);
          startedTo = to;
        }
      }
      held.lock();
      // The first failure is kept; jobs behind it are still taken off the queue, but only to
      // return their buffers.
      if (c != 0 && error == 0) error = c;
      busy = false;
      spare.push_back(std::move(job.bytes));
      done.notify_all();
    }
  }

  // Borrowed from the RecordFile, which must join the thread before closing or releasing it.
  RandomFile* file = nullptr;
  std::thread thread;
  std::mutex lock;               // over everything below but startedTo, the thread's own
  std::condition_variable wake;  // for the thread: a job, or the stop
  std::condition_variable done;  // for the owner: a job written
  std::deque<Job> jobs;
  std::vector<std::vector<uint8_t>> spare;  // buffers written, for blocks to come
  bool busy = false;
  bool stop = false;
  IoCode error = 0;
  uint64_t startedTo = 0;  // write-back started below this offset
};

// recordSize must not be 0, as it is a divisor here. For 30-byte records a block holds 262144 / 30
// = 8738 records, or 262140 bytes; a record larger than the target gets a block to itself.
RecordFile::RecordFile(FileSystem& fs, std::string hostPath, std::string displayName,
                       size_t recordSize)
    : fs_(&fs),
      hostPath_(std::move(hostPath)),
      displayName_(std::move(displayName)),
      recordSize_(recordSize),
      blockBytes_(std::max<size_t>(1, kTargetBlockBytes / recordSize) * recordSize),
      maxBlocks_(kMaxBlocks) {}

RecordFile::~RecordFile() {
  // Unflushed changes are dropped: a failed operation leaves no half-written
  // buffer behind it. Every normal path ends with Close().
  Discard();
}

// The thread goes first because it writes through file_. The result of the file's Close is
// ignored, since nothing can be thrown from here.
void RecordFile::Discard() noexcept {
  StopWriteBehind();
  DropCache();
  if (file_) file_->Close();
  file_.reset();
}

// Does nothing on a closed or read-only file or when the thread already runs. The thread keeps a
// plain pointer to the heap object, which stays valid when ownership moves into behind_; behind_
// is set only once the thread exists, so its presence means there is one to join.
void RecordFile::SetWriteBehind() {
  if (!file_ || !writable_ || behind_) return;
  auto w = std::make_unique<WriteBehind>();
  w->file = file_.get();
  try {
    w->thread = std::thread([p = w.get()] { p->Run(); });
  } catch (const std::system_error&) {
    return;
  }
  behind_ = std::move(w);
}

// Waits for the queue to empty and the job in hand to finish. The error is not cleared, so later
// waits throw it again until the thread is stopped.
void RecordFile::AwaitWrites() {
  if (!behind_) return;
  WriteBehind& w = *behind_;
  std::unique_lock held(w.lock);
  w.done.wait(held, [&] { return w.jobs.empty() && !w.busy; });
  if (w.error != 0) Fail(w.error, "write");
}

// Joins after the queue has drained and drops any error unreported. A caller that wants the error
// must call AwaitWrites or Flush first, as Close does.
void RecordFile::StopWriteBehind() noexcept {
  if (!behind_) return;
  {
    std::lock_guard held(behind_->lock);
    behind_->stop = true;
  }
  behind_->wake.notify_one();
  behind_->thread.join();
  behind_.reset();
}

void RecordFile::Fail(int code, const std::string& op) const {
  throw RuntimeError(code, op + " " + displayName_);
}

void RecordFile::Check(IoCode code, const char* op) const {
  if (code != 0) Fail(code, op);
}

void RecordFile::RequireOpen(const char* op) const {
  if (!file_) Fail(kErrFileNotOpen, op);
}

// A file already open is closed first, which may throw its pending write errors. The members are
// set only after the size is known, so a failed open leaves the object closed. A 100-byte file of
// 30-byte records has count_ 3 and byteSize_ 100.
bool RecordFile::Open(OpenMode mode) {
  if (file_) Close();
  std::unique_ptr<RandomFile> f;
  IoCode c = fs_->Open(hostPath_, mode, &f);
  if (c == kErrFileNotFound) return false;
  Check(c, "open");
  uint64_t size = 0;
  if (IoCode s = f->Size(&size)) {
    f->Close();
    Fail(s, "size of");
  }
  file_ = std::move(f);
  writable_ = mode == OpenMode::kReadWrite;
  byteSize_ = size;
  count_ = size / recordSize_;
  return true;
}

void RecordFile::Create() {
  if (file_) Close();
  std::unique_ptr<RandomFile> f;
  Check(fs_->Create(hostPath_, &f), "create");
  file_ = std::move(f);
  writable_ = true;
  byteSize_ = 0;
  count_ = 0;
}

// The mode applies to an existing file; a created one is read-write. The blank records go through
// the cache and may not be on disk until Flush or Close.
bool RecordFile::OpenOrCreate(const uint8_t* blank, uint64_t initialRecords, OpenMode mode) {
  if (Open(mode)) return false;
  Create();
  for (uint64_t i = 0; i < initialRecords; ++i) Append(blank);
  return true;
}

// Returns the block as the front of the list, loading it if needed. The reference holds until the
// block is evicted or dropped. forWrite affects only the operation named in a read error.
RecordFile::Block& RecordFile::BlockAt(uint64_t index, bool forWrite) {
  if (!blocks_.empty() && blocks_.front().index == index) return blocks_.front();
  // Another block is about to become the front and this one's buffer may be given away, so View's
  // shortcut must end here.
  hotCount_ = 0;
  auto it = blockIndex_.find(index);
  if (it != blockIndex_.end()) {
    // Splicing moves the node without invalidating iterators, so blockIndex_ stays right.
    blocks_.splice(blocks_.begin(), blocks_, it->second);
    return blocks_.front();
  }
  Block b;
  const uint64_t start = index * blockBytes_;
  // A writer that grows the file is done with the block before: with a
  // write-behind thread it goes at once, so that its write-back begins now,
  // not once the cache is full (and its buffer comes back while warm).
  if (behind_ && start >= byteSize_ && index > 0) {
    auto before = blockIndex_.find(index - 1);
    if (before != blockIndex_.end()) {
      Block& done = *before->second;
      if (done.bytes.size() == blockBytes_ && done.dirtyBegin != done.dirtyEnd) {
        b.bytes = HandOver(done);
        blocks_.erase(before->second);
        blockIndex_.erase(before);
      }
    }
  }
  if (blocks_.size() >= maxBlocks_) {
    // The victim leaves the list and the index only after its write or handover succeeded; if that
    // throws, it is still cached and dirty.
    Block& victim = blocks_.back();
    if (behind_ && victim.dirtyBegin != victim.dirtyEnd) {
      b.bytes = HandOver(victim);
    } else {
      FlushBlock(victim);
      // Reusing the buffer spares an allocation and its page faults per block.
      b.bytes = std::move(victim.bytes);
    }
    blockIndex_.erase(victim.index);
    blocks_.pop_back();
  }
  b.index = index;
  if (start < byteSize_) {
    // The bytes may be among those handed over.
    AwaitWrites();
    // The last block is usually shorter than blockBytes_, so the read stops at the logical end of
    // the file.
    size_t want = static_cast<size_t>(std::min<uint64_t>(blockBytes_, byteSize_ - start));
    b.bytes.resize(want);  // a reused buffer of this size is not filled again
    size_t got = 0;
    Check(file_->ReadAt(start, b.bytes.data(), want, &got), forWrite ? "write" : "read");
    // A short read is not an error here; the shorter buffer lets the length checks in View and
    // PlaceRun catch it.
    b.bytes.resize(got);
  } else {
    // A reused buffer still holds another block's bytes, which would otherwise pass for this
    // block's contents.
    b.bytes.clear();
  }
  blocks_.push_front(std::move(b));
  blockIndex_[index] = blocks_.begin();
  return blocks_.front();
}

// Writes just the changed range. On failure the range stays marked, so the block still counts as
// dirty.
void RecordFile::FlushBlock(Block& b) {
  if (b.dirtyBegin == b.dirtyEnd) return;
  Check(file_->WriteAt(b.index * blockBytes_ + b.dirtyBegin, b.bytes.data() + b.dirtyBegin,
                       b.dirtyEnd - b.dirtyBegin),
        "write");
  b.dirtyBegin = b.dirtyEnd = 0;
}

// Blocks while four jobs are queued, not counting the one being written, which bounds the memory
// held. The victim's bytes move to the job, so the caller must take the block out of the cache
// afterwards. The buffer returned may be empty or hold old bytes.
std::vector<uint8_t> RecordFile::HandOver(Block& victim) {
  WriteBehind& w = *behind_;
  std::unique_lock held(w.lock);
  w.done.wait(held, [&] { return w.jobs.size() < kBlocksInFlight || w.error != 0; });
  if (w.error != 0) Fail(w.error, "write");
  w.jobs.push_back(
      {victim.index * blockBytes_, std::move(victim.bytes), victim.dirtyBegin, victim.dirtyEnd});
  victim.dirtyBegin = victim.dirtyEnd = 0;
  std::vector<uint8_t> buffer;
  if (!w.spare.empty()) {
    buffer = std::move(w.spare.back());
    w.spare.pop_back();
  }
  held.unlock();
  w.wake.notify_one();
  return buffer;
}

void RecordFile::SetBlockRecords(size_t records) {
  // A block's file position is its index times blockBytes_, so dirty blocks must be written before
  // that size changes, or they would land at the wrong offset.
  Flush();
  DropCache();
  blockBytes_ = std::max<size_t>(1, records) * recordSize_;
}

void RecordFile::SetCacheBlocks(size_t blocks) {
  maxBlocks_ = std::max<size_t>(1, blocks);
  if (blocks_.size() > maxBlocks_) {
    Flush();
    DropCache();
  }
}

void RecordFile::DropCache() {
  hotCount_ = 0;
  blocks_.clear();
  blockIndex_.clear();
}

// The shortcut relies on unsigned wraparound: with hotFirst_ 8738, asking for record 5 gives a
// huge difference and takes the full path. Otherwise, with 30-byte records, record 10000 is at
// byte 300000, so block 1, byte 37860. A nonzero hotCount_ belongs to the front block; whatever
// moves or drops that buffer must reset it.
const uint8_t* RecordFile::View(uint64_t n) {
  // Sweeps stay in one block for thousands of records.
  if (n - hotFirst_ < hotCount_) return hotData_ + (n - hotFirst_) * recordSize_;
  RequireOpen("read");
  if (n >= count_) Fail(kErrReadPastEnd, "read");
  uint64_t offset = n * recordSize_;
  Block& b = BlockAt(offset / blockBytes_, false);
  size_t within = static_cast<size_t>(offset % blockBytes_);
  if (within + recordSize_ > b.bytes.size()) Fail(kErrReadPastEnd, "read");  // shrunk underneath
  uint64_t first = b.index * (blockBytes_ / recordSize_);
  hotFirst_ = first;
  // Whole records only, so a partial record at the end of the file is not served by the shortcut.
  hotCount_ = std::min<uint64_t>(b.bytes.size() / recordSize_, count_ - first);
  hotData_ = b.bytes.data();
  return b.bytes.data() + within;
}

void RecordFile::Read(uint64_t n, uint8_t* out) { std::memcpy(out, View(n), recordSize_); }

void RecordFile::ReadRecords(uint64_t first, uint64_t n, uint8_t* out) {
  RequireOpen("read");
  // Comparing n with count_ - first avoids the overflow that first + n could have.
  if (first > count_ || n > count_ - first) Fail(kErrReadPastEnd, "read");
  Flush();  // what the cache holds written counts
  const size_t want = static_cast<size_t>(n * recordSize_);
  size_t got = 0;
  Check(file_->ReadAt(first * recordSize_, out, want, &got), "read");
  if (got != want) Fail(kErrReadPastEnd, "read");  // shrunk underneath
}

void RecordFile::Write(uint64_t n, const uint8_t* in) { std::memcpy(Place(n), in, recordSize_); }

uint8_t* RecordFile::Place(uint64_t n) {
  uint64_t placed = 0;
  return PlaceRun(n, 1, &placed);
}

// Returns a pointer into the cache and marks the run dirty before the caller has filled it. If
// 8738 records fit a block, n = 8736 and want = 10 give room for 2, so *placed is 2 and the caller
// asks again from 8738.
uint8_t* RecordFile::PlaceRun(uint64_t n, uint64_t want, uint64_t* placed) {
  RequireOpen("write");
  if (!writable_) Fail(kErrAccessDenied, "write");
  if (n > count_) Fail(kErrReadPastEnd, "write");
  uint64_t offset = n * recordSize_;
  Block& b = BlockAt(offset / blockBytes_, true);
  size_t within = static_cast<size_t>(offset % blockBytes_);
  // The block ends before this record begins, so writing here would leave a gap.
  if (b.bytes.size() < within) Fail(kErrReadPastEnd, "write");
  const uint64_t room = (blockBytes_ - within) / recordSize_;
  *placed = std::max<uint64_t>(1, std::min(want, room));
  const size_t end = within + static_cast<size_t>(*placed) * recordSize_;
  if (b.bytes.size() < end) {
    b.bytes.resize(end);
    hotCount_ = 0;  // the buffer may have moved
  }
  if (b.dirtyBegin == b.dirtyEnd) {
    b.dirtyBegin = within;
    b.dirtyEnd = end;
  } else {
    // One range covers all changes: writing 30-byte records 0 and 5 marks bytes 0 to 180. The
    // bytes between are the cached file contents, so writing them again changes nothing.
    b.dirtyBegin = std::min(b.dirtyBegin, within);
    b.dirtyEnd = std::max(b.dirtyEnd, end);
  }
  count_ = std::max(count_, n + *placed);
  byteSize_ = std::max(byteSize_, offset + (end - within));
  return b.bytes.data() + within;
}

void RecordFile::WriteRecords(uint64_t n, const uint8_t* in, uint64_t count) {
  RequireOpen("write");
  if (!writable_) Fail(kErrAccessDenied, "write");
  if (n > count_) Fail(kErrReadPastEnd, "write");
  if (count == 0) return;
  // The cache would hide the new bytes, or write old ones over them.
  Flush();
  DropCache();
  const uint64_t offset = n * recordSize_;
  const size_t bytes = static_cast<size_t>(count * recordSize_);
  // The counts below grow only once the write has succeeded.
  Check(file_->WriteAt(offset, in, bytes), "write");
  count_ = std::max(count_, n + count);
  byteSize_ = std::max(byteSize_, offset + bytes);
}

void RecordFile::Truncate(uint64_t n) {
  RequireOpen("truncate");
  if (!writable_) Fail(kErrAccessDenied, "truncate");
  // Dirty blocks left in the cache could later be written behind the new end and make the file
  // grow again.
  Flush();
  DropCache();
  Check(file_->Truncate(n * recordSize_), "truncate");
  byteSize_ = n * recordSize_;
  count_ = n;
}

void RecordFile::Flush() {
  if (!file_) return;
  AwaitWrites();
  std::vector<Block*> dirty;
  for (Block& b : blocks_)
    if (b.dirtyBegin != b.dirtyEnd) dirty.push_back(&b);
  // The list is in order of use; sorting makes the writes run forward through the file.
  std::sort(dirty.begin(), dirty.end(), [](Block* a, Block* b) { return a->index < b->index; });
  for (Block* b : dirty) FlushBlock(*b);
}

// The object ends up closed even when this throws, so it can be opened again. An error from the
// flush or sync takes precedence over one from closing the file.
void RecordFile::Close(bool sync) {
  if (!file_) return;
  try {
    Flush();
    StopWriteBehind();
    if (sync && writable_) Check(file_->Sync(), "sync");
  } catch (...) {
    StopWriteBehind();
    DropCache();
    file_->Close();
    file_.reset();
    throw;
  }
  DropCache();
  IoCode c = file_->Close();
  file_.reset();
  Check(c, "close");
}

// The file is closed before any write error is thrown, and that error is reported ahead of a close
// error. A failed sync is reported as "write". Empty input gives an empty file.
void WriteWholeFile(FileSystem& fs, const std::string& hostPath, const std::string& displayName,
                    const std::vector<uint8_t>& bytes, bool sync) {
  auto fail = [&](IoCode c, const char* op) {
    if (c != 0) throw RuntimeError(c, std::string(op) + " " + displayName);
  };
  std::unique_ptr<RandomFile> f;
  fail(fs.Create(hostPath, &f), "create");
  IoCode c = bytes.empty() ? 0 : f->WriteAt(0, bytes.data(), bytes.size());
  if (c == 0 && sync) c = f->Sync();
  IoCode closed = f->Close();
  fail(c, "write");
  fail(closed, "close");
}

// The data is synced before the rename, so the new name does not come to stand for contents still
// unwritten. A refusal from WillReplace ends the call before the temporary is created, and later
// failures remove it.
void ReplaceWholeFile(FileSystem& fs, const std::string& hostPath, const std::string& displayName,
                      const std::vector<uint8_t>& bytes) {
  if (hostPath.empty()) throw RuntimeError(kErrPathNotFound, "create " + displayName);
  std::string temp = hostPath + ".new";
  if (IoCode c = fs.WillReplace(hostPath)) throw RuntimeError(c, "create " + displayName);
  try {
    WriteWholeFile(fs, temp, displayName, bytes, true);
  } catch (const RuntimeError&) {
    fs.Remove(temp);
    throw;
  }
  if (IoCode c = fs.Rename(temp, hostPath)) {
    fs.Remove(temp);
    throw RuntimeError(c, "rename " + displayName);
  }
}

}  // namespace norva
