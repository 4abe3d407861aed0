/*
 * Turns the quotation marks of the lines, measures them together and joins them, cutting a copy so
 * that the error report still has the full text.
 */
#include "export/description.h"

#include <algorithm>

#include "export/rows.h"

namespace norva {

ExportDescription PrepareDescription(const DescriptionLines& stored) {
  ExportDescription d;
  size_t total = 0;
  for (size_t i = 0; i < kDescriptionLines; ++i) {
    d.lines[i] = QuotesToApostrophes(stored[i].view());
    total += d.lines[i].size();
  }
  std::array<std::string, kDescriptionLines> cut = d.lines;
  if (total > kDescriptionLimit) {
    d.truncated = true;
    if (cut[3].size() > 53) cut[3].resize(53);
    cut[4].clear();
    cut[5].clear();
    total = 0;
    for (const std::string& l : cut) total += l.size();
    for (size_t i = kDescriptionLines; i-- > 0 && total > kDescriptionLimit;) {
      const size_t off = std::min(cut[i].size(), total - kDescriptionLimit);
      cut[i].resize(cut[i].size() - off);
      total -= off;
    }
  }
  for (const std::string& l : cut) d.joined += l;
  return d;
}

}  // namespace norva
