/*
 * Keeps a whole file system in memory: a set of directory paths and a map from file path to a
 * shared byte vector. Each path goes through Normal before it is looked up, so the keys of both
 * containers have one spelling. Open and Create hand out a MemFile that shares the vector with the
 * map, so openings of one file see each other's writes at once. Directory locks are counts in a
 * table that LockDirectory raises and a lock's destructor lowers. Failures come back as DOS-style
 * codes, and success is 0.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "store/fs.h"
#include "store/runtime_error.h"

namespace norva {
namespace {

using Bytes = std::vector<uint8_t>;

// "/a//b/" -> "/a/b"; relative paths are taken from "/".
std::string Normal(const std::string& path) {
  // Starts as the root, so an empty path gives "/". Names such as "." and ".." are kept like any
  // other name, not resolved.
  std::string out = "/";
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) {
      if (out.size() > 1) out += '/';
      out.append(path, i, j - i);
    }
    i = j;
  }
  return out;
}

// Expects a path from Normal, which has a leading slash and none at the end. "/a/b" gives "/a",
// "/a" gives "/", and the root is its own parent.
std::string Parent(const std::string& normal) {
  size_t slash = normal.rfind('/');
  return slash == 0 ? "/" : normal.substr(0, slash);
}

// One opening of a file. The bytes belong jointly to the map and the openings, so after Remove or
// Rename an opening still reaches the same bytes. A null data_ marks a closed file.
class MemFile : public RandomFile {
 public:
  MemFile(std::shared_ptr<Bytes> data, bool writable)
      : data_(std::move(data)), writable_(writable) {}

  IoCode ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    *got = 0;
    if (!data_) return kErrFileNotOpen;
    // Reading at or behind the end succeeds with 0 bytes. This check also keeps the subtraction
    // below from wrapping.
    if (offset >= data_->size()) return 0;
    size_t avail = data_->size() - static_cast<size_t>(offset);
    *got = std::min(n, avail);
    // A read of nothing may come with no buffer at all.
    if (*got > 0) std::memcpy(buf, data_->data() + offset, *got);
    return 0;
  }
  IoCode WriteAt(uint64_t offset, const void* buf, size_t n) override {
    if (!data_) return kErrFileNotOpen;
    if (!writable_) return kErrAccessDenied;
    // A write behind the end grows the file, and resize fills the gap with zeros: 2 bytes at
    // offset 10 of a 4-byte file make it 12 long, with bytes 4 to 9 zero.
    if (data_->size() < offset + n) data_->resize(static_cast<size_t>(offset + n));
    if (n > 0) std::memcpy(data_->data() + offset, buf, n);
    return 0;
  }
  IoCode Size(uint64_t* size) override {
    if (!data_) return kErrFileNotOpen;
    *size = data_->size();
    return 0;
  }
  IoCode Truncate(uint64_t size) override {
    if (!data_) return kErrFileNotOpen;
    if (!writable_) return kErrAccessDenied;
    data_->resize(static_cast<size_t>(size));
    return 0;
  }
  IoCode Sync() override { return data_ ? 0 : kErrFileNotOpen; }
  IoCode Close() override {
    data_.reset();
    return 0;
  }

 private:
  std::shared_ptr<Bytes> data_;
  bool writable_;
};

// Holders of each locked directory, shared by the locks so that a lock may
// outlive nothing but itself.
struct LockTable {
  std::map<std::string, std::pair<int, int>> holders;  // path -> (shared, exclusive)
};

// One held lock. It is created after its count has been raised, and its destructor takes that
// count back, so the holder releases the lock by destroying it.
class MemLock : public DirectoryLock {
 public:
  MemLock(std::shared_ptr<LockTable> table, std::string path, bool exclusive)
      : table_(std::move(table)), path_(std::move(path)), exclusive_(exclusive) {}
  ~MemLock() override {
    auto& h = table_->holders[path_];
    (exclusive_ ? h.second : h.first) -= 1;
  }
  bool Convert(bool exclusive) override {
    if (exclusive == exclusive_) return true;
    auto& h = table_->holders[path_];
    // The shared count includes this lock, so 1 means it is the sole holder and may become
    // exclusive: (1, 0) turns into (0, 1). With (2, 0) the change is refused and the lock stays
    // shared.
    if (exclusive && (h.first > 1 || h.second > 0)) return false;
    if (!exclusive && h.second > 1) return false;
    (exclusive_ ? h.second : h.first) -= 1;
    (exclusive ? h.second : h.first) += 1;
    exclusive_ = exclusive;
    return true;
  }

 private:
  std::shared_ptr<LockTable> table_;
  std::string path_;
  bool exclusive_;
};

class MemFs : public FileSystem {
 public:
  // The root must be there from the start, because Create and MakeDirectory require an existing
  // parent.
  MemFs() { dirs_.insert("/"); }

  IoCode LockDirectory(const std::string& path, bool exclusive,
                       std::unique_ptr<DirectoryLock>* lock) override {
    std::string p = Normal(path);
    if (!dirs_.count(p)) return kErrPathNotFound;
    // A path not locked before gets a new entry of (0, 0). Any number of shared holders may
    // coexist; an exclusive one needs both counts at 0. A refusal returns at once instead of
    // waiting.
    auto& h = locks_->holders[p];
    if (h.second > 0 || (exclusive && h.first > 0)) return kErrAccessDenied;
    (exclusive ? h.second : h.first) += 1;
    *lock = std::make_unique<MemLock>(locks_, p, exclusive);
    return 0;
  }
  IoCode SyncDirectory(const std::string& path) override {
    return dirs_.count(Normal(path)) ? 0 : kErrPathNotFound;
  }

  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override {
    std::string p = Normal(path);
    auto it = files_.find(p);
    if (it == files_.end()) {
      if (dirs_.count(p)) return kErrAccessDenied;
      // Tells a missing file in an existing directory from a missing directory on the way.
      return dirs_.count(Parent(p)) ? kErrFileNotFound : kErrPathNotFound;
    }
    *file = std::make_unique<MemFile>(it->second, mode == OpenMode::kReadWrite);
    return 0;
  }

  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override {
    std::string p = Normal(path);
    if (dirs_.count(p)) return kErrAccessDenied;
    if (!dirs_.count(Parent(p))) return kErrPathNotFound;
    // A new name gets a null pointer here and its vector below. An existing vector is cleared
    // rather than replaced, so files already open on it see it emptied too.
    auto& slot = files_[p];
    if (slot)
      slot->clear();
    else
      slot = std::make_shared<Bytes>();
    *file = std::make_unique<MemFile>(slot, true);
    return 0;
  }

  bool Exists(const std::string& path) override {
    std::string p = Normal(path);
    return files_.count(p) > 0 || dirs_.count(p) > 0;
  }
  bool IsDirectory(const std::string& path) override { return dirs_.count(Normal(path)) > 0; }

  // A file replaces a file already at the target, while a directory moves only to an unused name.
  // The root cannot be moved.
  IoCode Rename(const std::string& from, const std::string& to) override {
    std::string f = Normal(from), t = Normal(to);
    if (!dirs_.count(Parent(t))) return kErrPathNotFound;
    auto it = files_.find(f);
    if (it != files_.end()) {
      if (dirs_.count(t)) return kErrAccessDenied;
      // This copy of the pointer keeps the bytes alive once the old entry is erased, and it makes
      // renaming a file to its own name harmless.
      auto data = it->second;
      files_.erase(it);
      files_[t] = data;
      return 0;
    }
    if (!dirs_.count(f) || f == "/") return kErrFileNotFound;
    if (Exists(t)) return kErrAccessDenied;
    MoveTree(f, t);
    return 0;
  }

  // Swaps the two vectors between the names without copying. Files already open stay with their
  // bytes, not with the name they were opened by.
  IoCode Exchange(const std::string& a, const std::string& b) override {
    auto x = files_.find(Normal(a));
    auto y = files_.find(Normal(b));
    if (x == files_.end() || y == files_.end()) return kErrFileNotFound;
    std::swap(x->second, y->second);
    return 0;
  }

  IoCode Remove(const std::string& path) override {
    auto it = files_.find(Normal(path));
    if (it == files_.end()) return dirs_.count(Normal(path)) ? kErrAccessDenied : kErrFileNotFound;
    files_.erase(it);
    return 0;
  }

  IoCode MakeDirectory(const std::string& path) override {
    std::string p = Normal(path);
    if (Exists(p)) return kErrAccessDenied;
    if (!dirs_.count(Parent(p))) return kErrPathNotFound;
    dirs_.insert(p);
    return 0;
  }

  IoCode ListDirectory(const std::string& path, std::vector<DirEntry>* entries) override {
    entries->clear();
    std::string p = Normal(path);
    if (!dirs_.count(p)) return files_.count(p) ? kErrPathNotFound : kErrPathNotFound;
    // The closing slash keeps "/ab" out of the listing of "/a". A child has something behind the
    // prefix and no further slash, so for "/a" the path "/a/b" counts and "/a/b/c" does not.
    // Directories come first, then files, each group in path order.
    std::string prefix = p == "/" ? "/" : p + "/";
    auto child = [&](const std::string& q) {
      return q.size() > prefix.size() && q.compare(0, prefix.size(), prefix) == 0 &&
             q.find('/', prefix.size()) == std::string::npos;
    };
    for (const auto& d : dirs_)
      if (child(d)) entries->push_back({d.substr(prefix.size()), true});
    for (const auto& f : files_)
      if (child(f.first)) entries->push_back({f.first.substr(prefix.size()), false});
    return 0;
  }

  IoCode FreeSpace(const std::string&, uint64_t* bytes) override {
    *bytes = uint64_t{1} << 40;
    return 0;
  }

 private:
  // Keys of a set or map cannot be changed in place, so both containers are rebuilt. Moving "/a"
  // to "/x" turns "/a/b" into "/x/b" and leaves "/ab" alone, since only the path itself or one
  // continuing with a slash matches. The byte vectors are carried over, not copied.
  void MoveTree(const std::string& f, const std::string& t) {
    auto moved = [&](const std::string& q) { return q == f || q.rfind(f + "/", 0) == 0; };
    std::set<std::string> dirs;
    for (const auto& d : dirs_) dirs.insert(moved(d) ? t + d.substr(f.size()) : d);
    dirs_ = std::move(dirs);
    std::map<std::string, std::shared_ptr<Bytes>> files;
    for (auto& [k, v] : files_) files[moved(k) ? t + k.substr(f.size()) : k] = v;
    files_ = std::move(files);
  }

  std::set<std::string> dirs_;
  std::map<std::string, std::shared_ptr<Bytes>> files_;
  std::shared_ptr<LockTable> locks_ = std::make_shared<LockTable>();
};

}  // namespace

std::unique_ptr<FileSystem> NewMemFileSystem() { return std::make_unique<MemFs>(); }

}  // namespace norva
