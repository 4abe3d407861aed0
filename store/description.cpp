#include "store/description.h"

#include <algorithm>
#include <string>
#include <vector>

#include "store/data_record_file.h"
#include "store/save.h"

namespace norva {

int32_t WriteDescription(const DataFiles& files, uint16_t t, const DescriptionLines& lines) {
  size_t used = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) used = i + 1;
  }
  const auto blank = BlankImage<TitleDescriptionLine>();
  Save save(files);
  RecordFile file = DataRecordFile<TitleDescriptionLine>(files, kTitle3File);
  file.OpenOrCreate(blank.data(), 1);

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
    if (std::find(slots.begin(), slots.end(), n) == slots.end()) file.Write(n, blank.data());
  }
  file.Close();
  save.Commit();
  return used == 0 ? -1 : static_cast<int32_t>(slots.front());
}

}  // namespace norva
