// A title's six description lines as the titles file takes them: quotation
// marks turned into apostrophes and the whole held to 200 characters.
#pragma once

#include <array>
#include <string>

#include "store/title_directory.h"

namespace norva {

inline constexpr size_t kDescriptionLimit = 200;

struct ExportDescription {
  // The lines with their quotation marks turned, before any cut (what the
  // error report shows).
  std::array<std::string, kDescriptionLines> lines;
  // Together more than the limit: the report is due and the text was cut.
  bool truncated = false;
  // The text of the titles row: the lines after the cut, joined.
  std::string joined;
};

// Over the limit, line 4 is cut to 53 characters and lines 5 and 6 emptied;
// when that still leaves more than the limit (three full lines and 53 make
// 233), characters come off the end of the last line that is not empty until
// exactly the limit is left.
ExportDescription PrepareDescription(const DescriptionLines& lines);

}  // namespace norva
