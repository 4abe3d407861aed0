// A FileSystem for tests: forwards every call to another one and fails the
// chosen call of a kind, or stops writing at a chosen write (that write and
// every later one fail, as on a full disk). Files may be used from several
// threads at once; which call is the k-th is then theirs to decide.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "store/fs.h"

namespace norva {

enum class FsCall {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kSize,
  kTruncate,
  kSync,
  kClose,
  kRename,
  kRemove,
  kMakeDirectory,
  kListDirectory,
  kFreeSpace,
  kSyncDirectory,
  kLockDirectory,
};
inline constexpr size_t kFsCallKinds = 15;

class FaultFileSystem : public FileSystem {
 public:
  explicit FaultFileSystem(FileSystem& base) : base_(&base) {}

  // The k-th call (1-based, counted from now) of `kind` fails with `code`;
  // k = 0 clears the fault of that kind.
  void FailNth(FsCall kind, uint64_t k, int code);
  // Every call of `kind` from the k-th on fails with `code`.
  void FailFrom(FsCall kind, uint64_t k, int code);
  // The k-th write from now (and, with onward, every later one) writes the
  // first half of its bytes and then fails with kErrWriteFailed.
  void ShortWrites(uint64_t k, bool onward);
  bool ShortWriteNow();
  // A crash: the k-th call (from now) that changes something (create,
  // write, truncate, sync, rename, remove, directory sync) and every call of
  // any kind after it fail with kErrWriteFailed, as if the program had died
  // there; k = 0 clears it.
  void StopAt(uint64_t k);
  bool stopped() const {
    std::lock_guard hold(state_->lock);
    return state_->stopAt != 0 && state_->changes >= state_->stopAt;
  }
  // Changing calls made so far (see StopAt).
  uint64_t Changes() const {
    std::lock_guard hold(state_->lock);
    return state_->changes;
  }
  // Calls of `kind` made so far.
  uint64_t Calls(FsCall kind) const {
    std::lock_guard hold(state_->lock);
    return state_->calls[Index(kind)];
  }
  void ResetCounts();

  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override;
  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override;
  bool Exists(const std::string& path) override { return base_->Exists(path); }
  bool IsDirectory(const std::string& path) override { return base_->IsDirectory(path); }
  IoCode Rename(const std::string& from, const std::string& to) override;
  IoCode Exchange(const std::string& a, const std::string& b) override;
  IoCode Remove(const std::string& path) override;
  IoCode MakeDirectory(const std::string& path) override;
  IoCode ListDirectory(const std::string& path, std::vector<DirEntry>* entries) override;
  IoCode FreeSpace(const std::string& path, uint64_t* bytes) override;
  IoCode SyncDirectory(const std::string& path) override;
  IoCode RealPath(const std::string& path, std::string* real) override {
    return base_->RealPath(path, real);
  }
  IoCode LockDirectory(const std::string& path, bool exclusive,
                       std::unique_ptr<DirectoryLock>* lock) override;

  struct Rule {
    uint64_t at = 0;  // 0: none
    bool onward = false;
    int code = 0;
  };
  struct State {
    std::array<uint64_t, kFsCallKinds> calls{};
    std::array<Rule, kFsCallKinds> rules{};
    uint64_t changes = 0;
    uint64_t stopAt = 0;
    Rule shortWrite;
    std::mutex lock;
  };
  // Counts the call and returns the code it must fail with, or 0.
  IoCode Tick(FsCall kind);

 private:
  static size_t Index(FsCall k) { return static_cast<size_t>(k); }
  FileSystem* base_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace norva
