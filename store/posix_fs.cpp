#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "store/fs.h"
#include "store/runtime_error.h"

namespace norva {
namespace {

IoCode LastError() { return DosCodeFromErrno(errno); }

// The directory path names its file in.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// ENOENT means a missing file, or a missing directory on the way (DOS: 3).
IoCode MissingCode(const std::string& path) {
  int err = errno;
  if (err == ENOENT) {
    struct stat st {};
    if (::stat(ParentOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kErrPathNotFound;
  }
  return DosCodeFromErrno(err);
}

class PosixFile : public RandomFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  IoCode ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    *got = 0;
    if (fd_ < 0) return kErrFileNotOpen;
    auto* p = static_cast<char*>(buf);
    while (*got < n) {
      ssize_t r = ::pread(fd_, p + *got, n - *got, static_cast<off_t>(offset + *got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      if (r == 0) break;
      *got += static_cast<size_t>(r);
    }
    return 0;
  }

  IoCode WriteAt(uint64_t offset, const void* buf, size_t n) override {
    if (fd_ < 0) return kErrFileNotOpen;
    const auto* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      if (r == 0) return kErrWriteFailed;
      done += static_cast<size_t>(r);
    }
    return 0;
  }

  IoCode Size(uint64_t* size) override {
    if (fd_ < 0) return kErrFileNotOpen;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return LastError();
    *size = static_cast<uint64_t>(st.st_size);
    return 0;
  }

  IoCode Truncate(uint64_t size) override {
    if (fd_ < 0) return kErrFileNotOpen;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return LastError();
    return 0;
  }

  IoCode Sync() override {
    if (fd_ < 0) return kErrFileNotOpen;
    if (::fsync(fd_) != 0) return LastError();
    return 0;
  }

  IoCode StartWriteBack(uint64_t offset, uint64_t n) override {
    if (fd_ < 0) return kErrFileNotOpen;
    if (::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(n),
                          SYNC_FILE_RANGE_WRITE) == 0)
      return 0;
    // A file system without it (or a file that is no regular one) writes
    // back at its own pace; any other failure is the write's.
    if (errno == ENOSYS || errno == EINVAL || errno == ESPIPE) return 0;
    return LastError();
  }

  IoCode Close() override {
    if (fd_ < 0) return 0;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return LastError();
    return 0;
  }

 private:
  int fd_;
};

// Below this an existing file is emptied where it is.
constexpr off_t kPutAsideFrom = 256 * 1024;

// The group a file created at path gets: the directory's where it passes
// its group on, otherwise this process's; -1 when unknown.
gid_t NewFileGroup(const std::string& path) {
  struct stat dir {};
  if (::stat(ParentOf(path).c_str(), &dir) != 0) return static_cast<gid_t>(-1);
  return (dir.st_mode & S_ISGID) != 0 ? dir.st_gid : ::getegid();
}

class PosixLock : public DirectoryLock {
 public:
  explicit PosixLock(int fd) : fd_(fd) {}
  ~PosixLock() override { ::close(fd_); }
  bool Convert(bool exclusive) override {
    return ::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
  }

 private:
  int fd_;
};

class Posix : public FileSystem {
 public:
  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override {
    int flags = (mode == OpenMode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return MissingCode(path);
    if (IsDirFd(fd)) {
      ::close(fd);
      return kErrAccessDenied;
    }
    *file = std::make_unique<PosixFile>(fd);
    return 0;
  }

  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return MissingCode(path);
    *file = std::make_unique<PosixFile>(fd);
    return 0;
  }

  IoCode Recreate(const std::string& path, std::unique_ptr<RandomFile>* file,
                  std::unique_ptr<RandomFile>* old) override {
    // Only a plain file of this user's with one name, its group what a new
    // file would get, is put aside: anything else (a link, a file with more
    // names) is emptied in place, so every name and setting stays as it was.
    // A small file costs little to empty.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_uid != ::geteuid() || st.st_size < kPutAsideFrom || st.st_gid != NewFileGroup(path))
      return Create(path, file);
    // Open for writing: where emptying it would be refused, this fails too
    // and Create reports it.
    const int was = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (was < 0) return Create(path, file);
    auto held = std::make_unique<PosixFile>(was);
    struct stat now {};
    if (::fstat(was, &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev ||
        ::unlink(path.c_str()) != 0) {
      held.reset();
      return Create(path, file);
    }
    const mode_t mode = st.st_mode & 07777;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return MissingCode(path);
    auto made = std::make_unique<PosixFile>(fd);
    // The umask may have taken bits the old file had.
    if (::fchmod(fd, mode) != 0) return LastError();
    *file = std::move(made);
    *old = std::move(held);
    return 0;
  }

  bool Exists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }

  bool IsDirectory(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  IoCode Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
  }

  IoCode Exchange(const std::string& a, const std::string& b) override {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return 0;
    // A file system (or kernel) without the swap: the caller renames.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return kIoNotOffered;
    return LastError();
  }

  IoCode Remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : LastError();
  }

  IoCode MakeDirectory(const std::string& path) override {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : LastError();
  }

  IoCode ListDirectory(const std::string& path, std::vector<DirEntry>* entries) override {
    entries->clear();
    DIR* d = ::opendir(path.c_str());
    if (d == nullptr) return errno == ENOENT ? kErrPathNotFound : LastError();
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      bool isDir = e->d_type == DT_DIR;
      if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) isDir = IsDirectory(path + "/" + name);
      entries->push_back({name, isDir});
    }
    ::closedir(d);
    return 0;
  }

  IoCode FreeSpace(const std::string& path, uint64_t* bytes) override {
    struct statvfs s {};
    if (::statvfs(path.c_str(), &s) != 0) return LastError();
    *bytes = static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
    return 0;
  }

  IoCode RealPath(const std::string& path, std::string* real) override {
    if (char* r = ::realpath(path.c_str(), nullptr)) {
      *real = r;
      std::free(r);
      return 0;
    }
    // A file still to be made: its directory resolved, its name as given.
    const size_t slash = path.find_last_of('/');
    char* r = ::realpath(ParentOf(path).c_str(), nullptr);
    if (r == nullptr) return FileSystem::RealPath(path, real);
    *real = std::string(r) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::free(r);
    return 0;
  }

  IoCode SyncDirectory(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return MissingCode(path);
    IoCode code = ::fsync(fd) == 0 ? 0 : LastError();
    ::close(fd);
    return code;
  }

  IoCode LockDirectory(const std::string& path, bool exclusive,
                       std::unique_ptr<DirectoryLock>* lock) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return MissingCode(path);
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      int err = errno;
      ::close(fd);
      return err == EWOULDBLOCK ? kErrAccessDenied : DosCodeFromErrno(err);
    }
    *lock = std::make_unique<PosixLock>(fd);
    return 0;
  }

 private:
  static bool IsDirFd(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  }
};

}  // namespace

FileSystem* PosixFileSystem() {
  static Posix* fs = new Posix();
  return fs;
}

std::string CurrentDirectory(const std::string& place) {
  std::string dir(4096, '\0');
  if (getcwd(dir.data(), dir.size()) == nullptr) throw RuntimeError(LastError(), place);
  dir.resize(dir.find('\0'));
  return dir;
}

}  // namespace norva
