// The file-system interface under every byte the system reads or writes.
// Paths here are host paths (already resolved from DOS-style names, see
// dos_path.h). Every call reports a DOS-style code (0 = success) instead of
// throwing, so that callers decide what is fatal; the record layer turns
// failures into RuntimeError.
//
// Implementations: PosixFileSystem (the real one), NewMemFileSystem() for
// tests, and FaultFileSystem (fault_fs.h), which forwards to another one and
// fails a chosen call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace norva {

// 0 on success, otherwise a RuntimeErrorCode.
using IoCode = int;
// A call this file system does not offer; never shown: the caller takes
// another way.
inline constexpr IoCode kIoNotOffered = -1;

class RandomFile {
 public:
  virtual ~RandomFile() = default;
  // Reads up to n bytes at offset; *got receives the count (short at end of file).
  virtual IoCode ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) = 0;
  // Writes all n bytes at offset, growing the file as needed.
  virtual IoCode WriteAt(uint64_t offset, const void* buf, size_t n) = 0;
  virtual IoCode Size(uint64_t* size) = 0;
  virtual IoCode Truncate(uint64_t size) = 0;
  virtual IoCode Sync() = 0;
  // Starts writing [offset, offset + n) of what was written to the disk
  // without waiting for it, so that a later Sync has less left to do. Only
  // advice: it makes nothing durable, and the default does nothing.
  virtual IoCode StartWriteBack(uint64_t offset, uint64_t n);
  // Closing twice is harmless; the destructor closes without reporting.
  virtual IoCode Close() = 0;
};

enum class OpenMode { kRead, kReadWrite };

// A lock held on a directory until this object goes.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
  // Turns the lock into the other kind without waiting; false (lock kept as
  // it was) when another holder stands in the way.
  virtual bool Convert(bool exclusive) = 0;
};

struct DirEntry {
  std::string name;
  bool isDirectory = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file; kErrFileNotFound when it does not exist.
  virtual IoCode Open(const std::string& path, OpenMode mode,
                      std::unique_ptr<RandomFile>* file) = 0;
  // Creates a file, or empties an existing one; opened read-write.
  virtual IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) = 0;
  // As Create, for a file about to be written whole: the name may get a new
  // empty file while the old one's contents go on in *old, unnamed, until
  // the caller closes it (emptying a file of many cached pages keeps the
  // kernel busy for milliseconds; the caller can close it elsewhere). *old
  // stays empty where the file was emptied as Create does. The default is
  // Create.
  virtual IoCode Recreate(const std::string& path, std::unique_ptr<RandomFile>* file,
                          std::unique_ptr<RandomFile>* old);
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  virtual IoCode Rename(const std::string& from, const std::string& to) = 0;
  // Swaps the names of two existing files in one step, so that each name
  // names a whole file throughout. The default does not offer it
  // (kIoNotOffered).
  virtual IoCode Exchange(const std::string& a, const std::string& b);
  virtual IoCode Remove(const std::string& path) = 0;
  virtual IoCode MakeDirectory(const std::string& path) = 0;
  virtual IoCode ListDirectory(const std::string& path, std::vector<DirEntry>* entries) = 0;
  // Free bytes on the file system holding path.
  virtual IoCode FreeSpace(const std::string& path, uint64_t* bytes) = 0;
  // The path with every symbolic link and "." or ".." step resolved, so
  // that two spellings of one file compare equal; a missing last part is
  // kept as given after its resolved directory. The default only tidies the
  // spelling (file systems without links).
  virtual IoCode RealPath(const std::string& path, std::string* real);
  // Makes the directory's entries (files created, renamed, removed) durable.
  // The default suits file systems that lose nothing on a crash (memory).
  virtual IoCode SyncDirectory(const std::string& path);
  // A whole-file replacement of path (temporary, sync, rename) follows. A
  // file system that journals changes may save path's old contents now,
  // together with what it saves before its next change. The default does
  // nothing.
  virtual IoCode WillReplace(const std::string& path);
  // Locks a directory for this process without waiting: exclusive (a writer)
  // or shared (a reader). kErrAccessDenied when a holder of the other kind,
  // or another exclusive one, has it. The default grants every lock, for
  // file systems no other process shares.
  virtual IoCode LockDirectory(const std::string& path, bool exclusive,
                               std::unique_ptr<DirectoryLock>* lock);
};

// Passes every call to the file it holds; a test or benchmark wrapper
// derives from it and overrides only the calls it watches or changes.
class ForwardingFile : public RandomFile {
 public:
  explicit ForwardingFile(std::unique_ptr<RandomFile> file) : file_(std::move(file)) {}
  IoCode ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return file_->ReadAt(offset, buf, n, got);
  }
  IoCode WriteAt(uint64_t offset, const void* buf, size_t n) override {
    return file_->WriteAt(offset, buf, n);
  }
  IoCode Size(uint64_t* size) override { return file_->Size(size); }
  IoCode Truncate(uint64_t size) override { return file_->Truncate(size); }
  IoCode Sync() override { return file_->Sync(); }
  IoCode StartWriteBack(uint64_t offset, uint64_t n) override {
    return file_->StartWriteBack(offset, n);
  }
  IoCode Close() override { return file_->Close(); }

 protected:
  std::unique_ptr<RandomFile> file_;
};

// Passes every call to another file system; a test or benchmark wrapper
// derives from it and overrides only the calls it watches or changes.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& base) : base_(base) {}
  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override {
    return base_.Open(path, mode, file);
  }
  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override {
    return base_.Create(path, file);
  }
  bool Exists(const std::string& path) override { return base_.Exists(path); }
  bool IsDirectory(const std::string& path) override { return base_.IsDirectory(path); }
  IoCode Rename(const std::string& from, const std::string& to) override {
    return base_.Rename(from, to);
  }
  IoCode Exchange(const std::string& a, const std::string& b) override {
    return base_.Exchange(a, b);
  }
  IoCode Remove(const std::string& path) override { return base_.Remove(path); }
  IoCode MakeDirectory(const std::string& path) override { return base_.MakeDirectory(path); }
  IoCode ListDirectory(const std::string& path, std::vector<DirEntry>* entries) override {
    return base_.ListDirectory(path, entries);
  }
  IoCode FreeSpace(const std::string& path, uint64_t* bytes) override {
    return base_.FreeSpace(path, bytes);
  }
  IoCode RealPath(const std::string& path, std::string* real) override {
    return base_.RealPath(path, real);
  }
  IoCode SyncDirectory(const std::string& path) override { return base_.SyncDirectory(path); }
  IoCode WillReplace(const std::string& path) override { return base_.WillReplace(path); }
  IoCode LockDirectory(const std::string& path, bool exclusive,
                       std::unique_ptr<DirectoryLock>* lock) override {
    return base_.LockDirectory(path, exclusive, lock);
  }

 protected:
  FileSystem& base_;
};

// The process-wide POSIX file system (stateless, never freed).
FileSystem* PosixFileSystem();

// The process's current directory; a failure to read it is the runtime error
// at `place`.
std::string CurrentDirectory(const std::string& place = "program directory");

// A fresh in-memory file system; "/" exists and is empty.
std::unique_ptr<FileSystem> NewMemFileSystem();

}  // namespace norva
