// A FileSystem over another for a pass that reads the same files again and
// again while nothing changes them (the export reads every title's chains
// one title after another): names are looked up once, a file opened for
// reading stays open for the next opening, and small reads are served from
// a few windows of the file kept in memory. Whatever changes the file system
// passes through and drops everything cached, so a file created or written
// on the way is read as it is now.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/fs.h"

namespace norva {

class ReadCachingFileSystem : public FileSystem {
 public:
  // windows: per file, each windowBytes long, the least recently used one
  // replaced. Small windows keep a read that misses them from costing much
  // more than the block it asked for.
  explicit ReadCachingFileSystem(FileSystem& base, size_t windowBytes = 8 * 1024,
                                 size_t windows = 16);
  ~ReadCachingFileSystem() override;

  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override;
  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  IoCode Rename(const std::string& from, const std::string& to) override;
  IoCode Remove(const std::string& path) override;
  IoCode MakeDirectory(const std::string& path) override;
  IoCode ListDirectory(const std::string& path, std::vector<DirEntry>* entries) override;
  IoCode FreeSpace(const std::string& path, uint64_t* bytes) override;
  IoCode SyncDirectory(const std::string& path) override { return base_->SyncDirectory(path); }
  IoCode LockDirectory(const std::string& path, bool exclusive,
                       std::unique_ptr<DirectoryLock>* lock) override {
    return base_->LockDirectory(path, exclusive, lock);
  }

  // Calls that reached the base file system's files (reads), for tests.
  uint64_t baseReads() const { return baseReads_; }

  struct Shared;

 private:
  void DropAll();
  FileSystem* base_;
  size_t windowBytes_;
  size_t windows_;
  uint64_t baseReads_ = 0;
  std::map<std::string, std::shared_ptr<Shared>> open_;
  std::map<std::string, std::vector<DirEntry>> listings_;
  std::map<std::string, bool> exists_;
  std::map<std::string, bool> directories_;
};

}  // namespace norva
