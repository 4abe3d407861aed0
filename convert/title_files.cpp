#include "convert/title_files.h"

#include <algorithm>

namespace norva {

void WriteTitleList(const DosPaths& paths, std::vector<TitleRecord> titles) {
  std::stable_sort(titles.begin(), titles.end(),
                   [](const TitleRecord& a, const TitleRecord& b) { return a.name < b.name; });
  std::vector<uint8_t> bytes(titles.size() * TitleRecord::kSize);
  for (size_t i = 0; i < titles.size(); ++i)
    titles[i].EncodeTo(bytes.data() + i * TitleRecord::kSize);
  // Through a temporary file and a rename: a failed write leaves the
  // directory written before it whole.
  ReplaceWholeFile(paths.fs(), paths.Resolve(kTitle1Name), kTitle1Name, bytes);
}

TitleTotalsFile::TitleTotalsFile(const DosPaths& paths)
    : file_(paths.fs(), paths.Resolve(kTitle2Name), kTitle2Name, TitleTotalsRecord::kSize) {}

void TitleTotalsFile::Prepare(uint16_t highestTitle) {
  uint8_t blank[TitleTotalsRecord::kSize];
  TitleTotalsRecord::Blank().EncodeTo(blank);
  file_.OpenOrCreate(blank, 1);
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
  file.Write(0, blank);
  file.Close(sync);
}

}  // namespace norva
