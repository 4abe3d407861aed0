/*
 * Turns title records into fixed-size bytes and stores them: the directory in a single whole-file
 * write, the totals and descriptions record by record through a RecordFile. Sorting yields indexes
 * only, so the titles themselves stay where they are.
 */
#include "convert/title_files.h"

#include <algorithm>

namespace norva {

std::vector<uint32_t> NameOrder(const std::vector<TitleRecord>& titles) {
  std::vector<uint32_t> order(titles.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Names B, A, A give 1, 2, 0: the stable sort keeps the equal names in input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return titles[a].name < titles[b].name; });
  return order;
}

void WriteTitleList(const DosPaths& paths, const std::vector<TitleRecord>& titles,
                    const std::vector<uint32_t>& order, bool sync) {
  std::vector<uint8_t> bytes(order.size() * TitleRecord::kSize);
  for (size_t i = 0; i < order.size(); ++i)
    titles[order[i]].EncodeTo(bytes.data() + i * TitleRecord::kSize);
  WriteWholeFile(paths.fs(), paths.Resolve(kTitle1Name), kTitle1Name, bytes, sync);
}

TitleTotalsFile::TitleTotalsFile(const DosPaths& paths)
    : file_(paths.fs(), paths.Resolve(kTitle2Name), kTitle2Name, TitleTotalsRecord::kSize) {}

// Belongs before the first Write, since it would blank totals already stored.
void TitleTotalsFile::Prepare(uint16_t highestTitle) {
  uint8_t blank[TitleTotalsRecord::kSize];
  TitleTotalsRecord::Blank().EncodeTo(blank);
  file_.OpenOrCreate(blank, 1);
  // The 64-bit counter lets the loop end at highestTitle 65535, where a 16-bit one would wrap to
  // 0.
  for (uint64_t n = 0; n <= highestTitle; ++n) file_.Write(n, blank);
}

void TitleTotalsFile::Write(uint16_t n, const TitleTotalsRecord& totals) {
  uint8_t bytes[TitleTotalsRecord::kSize];
  totals.EncodeTo(bytes);
  file_.Write(n, bytes);
}

void PrepareDescriptions(const DosPaths& paths, bool sync) {
  RecordFile file(paths.fs(), paths.Resolve(kTitle3Name), kTitle3Name, TitleDescriptionLine::kSize);
  uint8_t blank[TitleDescriptionLine::kSize];
  TitleDescriptionLine::Blank().EncodeTo(blank);
  file.OpenOrCreate(blank, 1);
  // Needed for a file that already existed, whose record 0 may hold old text.
  file.Write(0, blank);
  file.Close(sync);
}

}  // namespace norva
