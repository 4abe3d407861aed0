#include "store/fs.h"

namespace norva {
namespace {

class UnsharedLock : public DirectoryLock {
 public:
  bool Convert(bool) override { return true; }
};

}  // namespace

IoCode FileSystem::SyncDirectory(const std::string&) { return 0; }

IoCode FileSystem::LockDirectory(const std::string&, bool, std::unique_ptr<DirectoryLock>* lock) {
  *lock = std::make_unique<UnsharedLock>();
  return 0;
}

}  // namespace norva
