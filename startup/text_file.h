// DOS text files of the system (configuration and pointer files): lines end
// in CR LF when written; CR LF, LF alone and a final line without an end are
// all accepted when read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/fs.h"

namespace norva {

// Reads a whole file. False when it does not exist; any other failure
// raises RuntimeError naming `place`.
bool ReadWholeFile(FileSystem& fs, const std::string& path, std::string* text,
                   const std::string& place);

// Replaces the file at path with text: written to a temporary file beside
// it, synced, then renamed over the old one, so a crash leaves either the
// old file or the new one. Raises RuntimeError naming `place` on failure.
void ReplaceWholeFile(FileSystem& fs, const std::string& path, std::string_view text,
                      const std::string& place);

// Splits text into lines without their ends. A Ctrl-Z (the end-of-file mark
// of DOS editors) ends the text.
std::vector<std::string> SplitTextLines(std::string_view text);

// Joins lines, each followed by CR LF.
std::string JoinDosLines(const std::vector<std::string>& lines);

}  // namespace norva
