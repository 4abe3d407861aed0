// Replacing several whole files as one change: a program that must write two
// files at its end (the authors editor's two creator files) either leaves
// both new or both as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/fs.h"

namespace norva {

struct WholeFileWrite {
  std::string hostPath;
  std::string displayName;  // shown in a RuntimeError
  std::vector<uint8_t> bytes;
};

// Writes every file to a synced temporary beside it (a failed create is
// tried once more), and only when all are complete renames them over their
// files in order. A failure while writing leaves every file as it was and
// removes the temporaries. When a rename fails after earlier ones were done,
// the earlier files get their old contents back (or are removed when they
// did not exist). Throws the RuntimeError of the first failure.
void ReplaceFilesTogether(FileSystem& fs, const std::vector<WholeFileWrite>& files);

}  // namespace norva
