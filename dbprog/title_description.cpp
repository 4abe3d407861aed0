#include "dbprog/title_description.h"

#include <algorithm>
#include <string>
#include <vector>

#include "store/record_file.h"

namespace norva {

int32_t WriteDescription(const DataFiles& files, uint16_t t, const DescriptionLines& lines) {
  size_t used = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) used = i + 1;
  }
  uint8_t blank[TitleDescriptionLine::kSize];
  TitleDescriptionLine::Blank().EncodeTo(blank);
  RecordFile file(files.fs(), files.HostPath(kTitle3File), files.DosName(kTitle3File),
                  TitleDescriptionLine::kSize);
  file.OpenOrCreate(blank, 1);

  // One sweep: the title's own records and the blank ones are the slots.
  std::vector<uint64_t> own;
  std::vector<uint64_t> slots;
  uint8_t buf[TitleDescriptionLine::kSize];
  for (uint64_t n = 0; n < file.count(); ++n) {
    file.Read(n, buf);
    uint16_t owner = GetU16(buf);
    if (owner == t) own.push_back(n);
    if ((owner == t || owner == 0) && slots.size() < used) slots.push_back(n);
  }
  for (uint64_t next = file.count(); slots.size() < used; ++next) slots.push_back(next);
  if (used > 0 && slots.front() > INT16_MAX) {
    file.Close();
    return kDescriptionNoRoom;
  }

  // New lines first, then the old ones not reused: a failure in between
  // leaves the description readable rather than gone.
  for (size_t i = 0; i < used; ++i) {
    TitleDescriptionLine line;
    line.titleNumber = t;
    line.text = lines[i];
    line.EncodeTo(buf);
    file.Write(slots[i], buf);  // appended slots follow each other from count()
  }
  for (uint64_t n : own) {
    if (std::find(slots.begin(), slots.end(), n) == slots.end()) file.Write(n, blank);
  }
  file.Close();
  return used == 0 ? -1 : static_cast<int32_t>(slots.front());
}

void SetFirstLine(TitleDirectory& dir, uint16_t t, int16_t firstLine) {
  for (TitleRecord& r : dir) {
    if (r.titleNumber == t) r.firstLine = firstLine;
  }
}

}  // namespace norva
