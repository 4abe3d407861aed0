// The bytes of every file of a directory by name: what the save tests
// compare before and after a save, a fault or a kill.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/fs.h"

namespace norva::test {

using DirSnapshot = std::map<std::string, std::vector<uint8_t>>;

inline DirSnapshot TakeSnapshot(FileSystem& fs, const std::string& dir) {
  DirSnapshot s;
  std::vector<DirEntry> entries;
  fs.ListDirectory(dir, &entries);
  for (const DirEntry& e : entries) {
    if (e.isDirectory) continue;
    std::unique_ptr<RandomFile> f;
    fs.Open(dir + "/" + e.name, OpenMode::kRead, &f);
    uint64_t size = 0;
    f->Size(&size);
    std::vector<uint8_t> b(static_cast<size_t>(size));
    size_t got = 0;
    f->ReadAt(0, b.data(), b.size(), &got);
    s[e.name] = std::move(b);
  }
  return s;
}

}  // namespace norva::test
