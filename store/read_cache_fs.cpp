/*
 * Puts a cache for reading in front of another file system. The first read-only Open of a path
 * opens the base file and keeps it in a Shared, and later openings of that path are light
 * CachedFile handles on it. Small reads are served from aligned windows held in
 * least-recently-used order, while directory listings and existence answers are remembered by
 * path. Opening for writing, Create, Rename, Remove and MakeDirectory first forget everything
 * cached, then go to the base.
 */
#include "store/read_cache_fs.h"

#include <algorithm>
#include <cstring>

#include "store/runtime_error.h"

namespace norva {

// The open base file of one path with its windows, used jointly by its openings. An opening holds
// it by shared_ptr, so it lives on after DropAll until the last of them is gone.
struct ReadCachingFileSystem::Shared {
  struct Window {
    uint64_t offset = 0;
    std::vector<uint8_t> bytes;  // as far as the file reaches
  };
  std::unique_ptr<RandomFile> file;
  // Taken once when the base file is opened; CachedFile::Size answers from it without asking the
  // base.
  uint64_t size = 0;
  std::list<Window> windows;  // most recently used first
  // Points at the file system's own counter, so that object must outlive the openings that read
  // through it.
  uint64_t* baseReads = nullptr;
  size_t windowBytes = 0;
  size_t maxWindows = 0;

  IoCode Read(uint64_t offset, void* buf, size_t n, size_t* got) {
    if (n > windowBytes) {
      ++*baseReads;
      return file->ReadAt(offset, buf, n, got);
    }
    // Windows begin at multiples of windowBytes. With 4096, a read of 100 at 5000 falls in the
    // window at 4096, while a read of 10 at 8190 would end at 8200, past the boundary at 8192, and
    // goes straight to the base.
    const uint64_t start = offset - offset % windowBytes;
    if (offset + n > start + windowBytes) {
      ++*baseReads;
      return file->ReadAt(offset, buf, n, got);
    }
    auto it = std::find_if(windows.begin(), windows.end(),
                           [&](const Window& w) { return w.offset == start; });
    if (it == windows.end()) {
      Window w;
      w.offset = start;
      w.bytes.resize(windowBytes);
      size_t read = 0;
      ++*baseReads;
      // On failure the window is dropped before it enters the list, so a later read tries the base
      // again.
      if (IoCode c = file->ReadAt(start, w.bytes.data(), windowBytes, &read)) return c;
      w.bytes.resize(read);
      // The least recently used window makes room. The list cannot be empty here, as maxWindows is
      // at least 1.
      if (windows.size() >= maxWindows) windows.pop_back();
      windows.push_front(std::move(w));
    } else if (it != windows.begin()) {
      // Relinks the node to the front without copying its bytes; either way the wanted window is
      // now first.
      windows.splice(windows.begin(), windows, it);
    }
    const Window& w = windows.front();
    const size_t at = static_cast<size_t>(offset - start);
    // The last window of a file may be short, so a read can give fewer bytes than asked, or none
    // behind the end.
    const size_t have = at < w.bytes.size() ? std::min(n, w.bytes.size() - at) : 0;
    if (have > 0) std::memcpy(buf, w.bytes.data() + at, have);
    *got = have;
    return 0;
  }
};

namespace {

// One opening of a shared file: reads only; closing leaves the file open
// for the next opening.
class CachedFile : public RandomFile {
 public:
  explicit CachedFile(std::shared_ptr<ReadCachingFileSystem::Shared> shared)
      : shared_(std::move(shared)) {}
  IoCode ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return shared_->Read(offset, buf, n, got);
  }
  IoCode WriteAt(uint64_t, const void*, size_t) override { return kErrAccessDenied; }
  IoCode Size(uint64_t* size) override {
    *size = shared_->size;
    return 0;
  }
  IoCode Truncate(uint64_t) override { return kErrAccessDenied; }
  IoCode Sync() override { return 0; }
  IoCode Close() override { return 0; }

 private:
  std::shared_ptr<ReadCachingFileSystem::Shared> shared_;
};

}  // namespace

// Both sizes are raised to at least 1: a window of 0 bytes would make Read divide by zero, and a
// limit of 0 windows would make it pop from an empty list.
ReadCachingFileSystem::ReadCachingFileSystem(FileSystem& base, size_t windowBytes, size_t windows)
    : base_(&base),
      windowBytes_(std::max<size_t>(windowBytes, 1)),
      windows_(std::max<size_t>(windows, 1)) {}

ReadCachingFileSystem::~ReadCachingFileSystem() = default;

void ReadCachingFileSystem::DropAll() {
  open_.clear();
  listings_.clear();
  exists_.clear();
  directories_.clear();
}

IoCode ReadCachingFileSystem::Open(const std::string& path, OpenMode mode,
                                   std::unique_ptr<RandomFile>* file) {
  if (mode != OpenMode::kRead) {
    DropAll();
    return base_->Open(path, mode, file);
  }
  auto it = open_.find(path);
  if (it == open_.end()) {
    auto shared = std::make_shared<Shared>();
    // A failure here or in Size returns before anything is stored, so errors are not remembered
    // and the next Open asks again.
    if (IoCode c = base_->Open(path, OpenMode::kRead, &shared->file)) return c;
    if (IoCode c = shared->file->Size(&shared->size)) return c;
    shared->baseReads = &baseReads_;
    shared->windowBytes = windowBytes_;
    shared->maxWindows = windows_;
    it = open_.emplace(path, std::move(shared)).first;
  }
  *file = std::make_unique<CachedFile>(it->second);
  return 0;
}

IoCode ReadCachingFileSystem::Create(const std::string& path, std::unique_ptr<RandomFile>* file) {
  DropAll();
  return base_->Create(path, file);
}

// A "no" is remembered as well as a "yes", until DropAll. The key is the path as given, so two
// spellings of one place are asked separately.
bool ReadCachingFileSystem::Exists(const std::string& path) {
  auto it = exists_.find(path);
  if (it != exists_.end()) return it->second;
  return exists_[path] = base_->Exists(path);
}

bool ReadCachingFileSystem::IsDirectory(const std::string& path) {
  auto it = directories_.find(path);
  if (it != directories_.end()) return it->second;
  return directories_[path] = base_->IsDirectory(path);
}

IoCode ReadCachingFileSystem::Rename(const std::string& from, const std::string& to) {
  DropAll();
  return base_->Rename(from, to);
}

IoCode ReadCachingFileSystem::Remove(const std::string& path) {
  DropAll();
  return base_->Remove(path);
}

IoCode ReadCachingFileSystem::MakeDirectory(const std::string& path) {
  DropAll();
  return base_->MakeDirectory(path);
}

IoCode ReadCachingFileSystem::ListDirectory(const std::string& path,
                                            std::vector<DirEntry>* entries) {
  auto it = listings_.find(path);
  if (it == listings_.end()) {
    // Listed into a local vector first, so a failure leaves both the cache and the caller's
    // entries as they were.
    std::vector<DirEntry> listed;
    if (IoCode c = base_->ListDirectory(path, &listed)) return c;
    it = listings_.emplace(path, std::move(listed)).first;
  }
  *entries = it->second;
  return 0;
}

IoCode ReadCachingFileSystem::FreeSpace(const std::string& path, uint64_t* bytes) {
  return base_->FreeSpace(path, bytes);
}

}  // namespace norva
