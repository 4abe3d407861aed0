/*
 * Forwards file-system calls to another file system and makes chosen ones fail by their count. A
 * counted call first goes through Tick, which advances the counters under the lock and returns an
 * error code or 0; only on 0 is the base called. Opened and created files are wrapped so that
 * their calls use the same counters and rules. The wrappers point back to the file system that
 * made them, so it must outlive them.
 */
#include "store/fault_fs.h"

#include "store/runtime_error.h"

namespace norva {
namespace {

// Wraps an open file so that its calls go through the same fault rules.
class FaultFile : public RandomFile {
 public:
  FaultFile(std::unique_ptr<RandomFile> base, FaultFileSystem* owner)
      : base_(std::move(base)), owner_(owner) {}

  // The count is cleared first, so a read failed by a rule reports no bytes.
  IoCode ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    *got = 0;
    if (IoCode c = owner_->Tick(FsCall::kRead)) return c;
    return base_->ReadAt(offset, buf, n, got);
  }
  IoCode WriteAt(uint64_t offset, const void* buf, size_t n) override {
    if (IoCode c = owner_->Tick(FsCall::kWrite)) return c;
    // Must follow Tick, which has already counted this write; the short-write rule compares
    // against that count.
    if (owner_->ShortWriteNow()) {
      // Half the bytes reach the file, rounded down (5 gives 2), and the caller gets a write error
      // whatever the base returned.
      base_->WriteAt(offset, buf, n / 2);
      return kErrWriteFailed;
    }
    return base_->WriteAt(offset, buf, n);
  }
  IoCode Size(uint64_t* size) override {
    if (IoCode c = owner_->Tick(FsCall::kSize)) return c;
    return base_->Size(size);
  }
  IoCode Truncate(uint64_t size) override {
    if (IoCode c = owner_->Tick(FsCall::kTruncate)) return c;
    return base_->Truncate(size);
  }
  IoCode Sync() override {
    if (IoCode c = owner_->Tick(FsCall::kSync)) return c;
    return base_->Sync();
  }
  // Does not go through Tick: it shifts no count and is not failed here, even after a stop.
  IoCode StartWriteBack(uint64_t offset, uint64_t n) override {
    return base_->StartWriteBack(offset, n);
  }
  IoCode Close() override {
    if (closed_) return 0;
    closed_ = true;
    // The base file is closed even when a fault is due, so no open file is left behind; the
    // fault's code wins over the base's. A repeated close returns 0 uncounted.
    IoCode c = owner_->Tick(FsCall::kClose);
    IoCode b = base_->Close();
    return c ? c : b;
  }

 private:
  std::unique_ptr<RandomFile> base_;
  FaultFileSystem* owner_;
  bool closed_ = false;
};

}  // namespace

void FaultFileSystem::FailNth(FsCall kind, uint64_t k, int code) {
  std::lock_guard hold(state_->lock);
  // k counts from now: after 5 calls of this kind, k = 2 fails call 7. A k of 0 switches the rule
  // off, and a new rule replaces the kind's earlier one.
  state_->rules[Index(kind)] = Rule{k == 0 ? 0 : state_->calls[Index(kind)] + k, false, code};
}

void FaultFileSystem::FailFrom(FsCall kind, uint64_t k, int code) {
  std::lock_guard hold(state_->lock);
  state_->rules[Index(kind)] = Rule{k == 0 ? 0 : state_->calls[Index(kind)] + k, true, code};
}

// Rules hold absolute call numbers, so they are cleared together with the counts they refer to.
void FaultFileSystem::ResetCounts() {
  std::lock_guard hold(state_->lock);
  state_->calls.fill(0);
  state_->rules.fill(Rule{});
  state_->changes = 0;
  state_->stopAt = 0;
  state_->shortWrite = Rule{};
}

void FaultFileSystem::ShortWrites(uint64_t k, bool onward) {
  std::lock_guard hold(state_->lock);
  // Kept apart from the failure rules but measured on the same write count. If both fall on one
  // write, Tick fails it first and nothing is written.
  state_->shortWrite = Rule{k == 0 ? 0 : state_->calls[Index(FsCall::kWrite)] + k, onward, 0};
}

bool FaultFileSystem::ShortWriteNow() {
  std::lock_guard hold(state_->lock);
  const Rule& r = state_->shortWrite;
  uint64_t n = state_->calls[Index(FsCall::kWrite)];  // this write, already counted
  return r.at != 0 && (n == r.at || (r.onward && n > r.at));
}

void FaultFileSystem::StopAt(uint64_t k) {
  std::lock_guard hold(state_->lock);
  // Counts changes of several kinds together: after 3 changes, k = 2 lets the fourth through and
  // stops at the fifth.
  state_->stopAt = k == 0 ? 0 : state_->changes + k;
}

IoCode FaultFileSystem::Tick(FsCall kind) {
  State& s = *state_;
  std::lock_guard hold(s.lock);
  switch (kind) {
    case FsCall::kCreate:
    case FsCall::kWrite:
    case FsCall::kTruncate:
    case FsCall::kSync:
    case FsCall::kRename:
    case FsCall::kRemove:
    case FsCall::kSyncDirectory:
      // The count freezes once it reaches the stop, so the stop lasts until StopAt or ResetCounts
      // is called.
      if (s.stopAt == 0 || s.changes < s.stopAt) ++s.changes;
      break;
    default:
      break;
  }
  // After the stop, reads, opens and closes fail too, not just changes. These calls return before
  // the per-kind count is advanced.
  if (s.stopAt != 0 && s.changes >= s.stopAt) return kErrWriteFailed;
  // A call that its rule fails is counted as well, so a retry has the next number and passes
  // unless the rule runs onward.
  uint64_t n = ++state_->calls[Index(kind)];
  const Rule& r = state_->rules[Index(kind)];
  if (r.at == 0) return 0;
  if (n == r.at || (r.onward && n > r.at)) return r.code;
  return 0;
}

IoCode FaultFileSystem::Open(const std::string& path, OpenMode mode,
                             std::unique_ptr<RandomFile>* file) {
  if (IoCode c = Tick(FsCall::kOpen)) return c;
  std::unique_ptr<RandomFile> f;
  IoCode c = base_->Open(path, mode, &f);
  // The caller's pointer is set only on success; after a failure it keeps what it held.
  if (c == 0) *file = std::make_unique<FaultFile>(std::move(f), this);
  return c;
}

IoCode FaultFileSystem::Create(const std::string& path, std::unique_ptr<RandomFile>* file) {
  if (IoCode c = Tick(FsCall::kCreate)) return c;
  std::unique_ptr<RandomFile> f;
  IoCode c = base_->Create(path, &f);
  if (c == 0) *file = std::make_unique<FaultFile>(std::move(f), this);
  return c;
}

IoCode FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  if (IoCode c = Tick(FsCall::kRename)) return c;
  return base_->Rename(from, to);
}

// Counted and failed as a rename: it renames two files at once.
IoCode FaultFileSystem::Exchange(const std::string& a, const std::string& b) {
  if (IoCode c = Tick(FsCall::kRename)) return c;
  return base_->Exchange(a, b);
}

IoCode FaultFileSystem::Remove(const std::string& path) {
  if (IoCode c = Tick(FsCall::kRemove)) return c;
  return base_->Remove(path);
}

IoCode FaultFileSystem::MakeDirectory(const std::string& path) {
  // Has a count of its own but is not among the changes StopAt counts.
  if (IoCode c = Tick(FsCall::kMakeDirectory)) return c;
  return base_->MakeDirectory(path);
}

IoCode FaultFileSystem::ListDirectory(const std::string& path, std::vector<DirEntry>* entries) {
  if (IoCode c = Tick(FsCall::kListDirectory)) return c;
  return base_->ListDirectory(path, entries);
}

IoCode FaultFileSystem::FreeSpace(const std::string& path, uint64_t* bytes) {
  if (IoCode c = Tick(FsCall::kFreeSpace)) return c;
  return base_->FreeSpace(path, bytes);
}

IoCode FaultFileSystem::SyncDirectory(const std::string& path) {
  if (IoCode c = Tick(FsCall::kSyncDirectory)) return c;
  return base_->SyncDirectory(path);
}

IoCode FaultFileSystem::LockDirectory(const std::string& path, bool exclusive,
                                      std::unique_ptr<DirectoryLock>* lock) {
  if (IoCode c = Tick(FsCall::kLockDirectory)) return c;
  // The lock is the base's own, not wrapped, so letting go of it is not counted.
  return base_->LockDirectory(path, exclusive, lock);
}

}  // namespace norva
