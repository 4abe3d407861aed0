/*
 * Supplies the fallback behaviour a file system inherits when it has no links, loses nothing in a
 * crash and is shared with no other process.
 */
#include "store/fs.h"

#include <string_view>
#include <vector>

namespace norva {
namespace {

class UnsharedLock : public DirectoryLock {
 public:
  bool Convert(bool) override { return true; }
};

}  // namespace

IoCode RandomFile::StartWriteBack(uint64_t, uint64_t) { return 0; }

IoCode FileSystem::Recreate(const std::string& path, std::unique_ptr<RandomFile>* file,
                            std::unique_ptr<RandomFile>*) {
  // The third pointer is left exactly as the caller passed it.
  return Create(path, file);
}

IoCode FileSystem::SyncDirectory(const std::string&) { return 0; }

IoCode FileSystem::Exchange(const std::string&, const std::string&) { return kIoNotOffered; }

IoCode FileSystem::WillReplace(const std::string&) { return 0; }

// Works on the text alone: "/a/./b//../c" leaves the parts a and c, giving "/a/c"; a relative path
// comes out rooted as well.
IoCode FileSystem::RealPath(const std::string& path, std::string* real) {
  std::vector<std::string_view> parts;
  std::string_view rest(path);
  while (!rest.empty()) {
    size_t j = rest.find('/');
    std::string_view part = rest.substr(0, j);
    rest = j == std::string_view::npos ? std::string_view() : rest.substr(j + 1);
    if (part == "..") {
      // At the root there is nothing to drop, so "/.." stays "/".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  // The parts point into path, so the result is built apart in case real is that same string.
  std::string out;
  for (std::string_view p : parts) {
    out.append(1, '/');
    out.append(p);
  }
  if (out.empty()) out.append(1, '/');
  *real = std::move(out);
  return 0;
}

IoCode FileSystem::LockDirectory(const std::string&, bool, std::unique_ptr<DirectoryLock>* lock) {
  *lock = std::make_unique<UnsharedLock>();
  return 0;
}

}  // namespace norva
