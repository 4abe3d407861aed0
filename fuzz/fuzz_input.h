// What every reader target shares: the fuzzer's bytes cut into the files of
// one directory, laid out in a fresh in-memory file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/dos_path.h"
#include "store/fs.h"

namespace norva::fuzz {

// The input as `parts` files: the first 2 * parts bytes are little-endian
// lengths (taken modulo what is left), the rest are the files' bytes in
// order; the last part takes whatever remains. Few bytes give empty files.
std::vector<std::string> Split(const uint8_t* data, size_t size, size_t parts);

// A memory file system with /prog (current directory) and /data.
struct Directory {
  std::unique_ptr<FileSystem> fs = NewMemFileSystem();
  DosPaths paths{*fs, DriveMap{}, "/prog"};
  DataFiles files{paths, "/data"};
  Directory();
  // Writes bytes as /data/<leaf> (leaf without a slash).
  void Put(const std::string& dir, const std::string& leaf, const std::string& bytes);
};

}  // namespace norva::fuzz
