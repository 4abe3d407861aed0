/*
 * Keeps a copy of the old pointer file, then has the new one written; the copy comes first because
 * that write replaces its source.
 */
#include "convert/pointer_update.h"

#include <vector>

#include "startup/password.h"
#include "startup/text_file.h"

namespace norva {
namespace {

constexpr size_t kCurrentPasswordLine = 22;
constexpr size_t kConverterPasswordLine = 31;

}  // namespace

void UpdatePointerFile(const DosPaths& paths, PointerSettings* settings) {
  const std::string copy = paths.Resolve(kPointerCopyName);
  std::string old;
  // With a copy present, or a pointer file that cannot be read, only the new file is written.
  if (!paths.fs().Exists(copy) &&
      ReadWholeFile(paths.fs(), paths.Resolve(kPointerFileName), &old, kPointerFileName)) {
    std::vector<std::string> lines = SplitTextLines(old);
    const size_t passwordLine = DetectPointerLayout(old) == PointerLayout::kConverter
                                    ? kConverterPasswordLine
                                    : kCurrentPasswordLine;
    if (lines.size() >= passwordLine) {
      std::string& line = lines[passwordLine - 1];
      if (!IsPasswordOff(line)) line = PasswordLineForWrite(line);
    }
    ReplaceWholeFile(paths.fs(), copy, JoinDosLines(lines), kPointerCopyName);
  }
  WriteConverterPointerFile(paths, settings);
}

}  // namespace norva
