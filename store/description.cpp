#include "store/description.h"

#include <algorithm>
#include <string>
#include <vector>

#include "store/data_record_file.h"
#include "store/save.h"

namespace norva {

namespace {

size_t UsedLines(const DescriptionLines& lines) {
  size_t used = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) used = i + 1;
  }
  return used;
}

// The records `used` lines of t go to, given each record's owner: the
// title's own and blank ones from the front, then new ones at the end.
std::vector<uint64_t> Slots(const std::vector<uint16_t>& owners, uint16_t t, size_t used) {
  std::vector<uint64_t> slots;
  for (uint64_t n = 0; n < owners.size() && slots.size() < used; ++n) {
    if (owners[n] == t || owners[n] == 0) slots.push_back(n);
  }
  for (uint64_t next = owners.size(); slots.size() < used; ++next) slots.push_back(next);
  return slots;
}

bool NoRoom(const std::vector<uint64_t>& slots) {
  return !slots.empty() && slots.front() > INT16_MAX;
}

}  // namespace

int32_t WriteDescription(const DataFiles& files, uint16_t t, const DescriptionLines& lines) {
  const size_t used = UsedLines(lines);
  const auto blank = BlankImage<TitleDescriptionLine>();
  Save save(files);
  RecordFile file = DataRecordFile<TitleDescriptionLine>(files, kTitle3File);
  file.OpenOrCreate(blank.data(), 1);

  // One sweep: the title's own records and the blank ones are the slots.
  std::vector<uint16_t> owners;
  owners.reserve(static_cast<size_t>(file.count()));
  std::vector<uint64_t> own;
  uint8_t buf[TitleDescriptionLine::kSize];
  for (uint64_t n = 0; n < file.count(); ++n) {
    file.Read(n, buf);
    owners.push_back(GetU16(buf));
    if (owners.back() == t) own.push_back(n);
  }
  const std::vector<uint64_t> slots = Slots(owners, t, used);
  if (NoRoom(slots)) {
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

bool HeldDescriptions::Hold(const DataFiles& files, uint16_t t, const DescriptionLines& lines) {
  // TITLE3.NRV as it will be when the held ones are written before t's.
  std::vector<uint16_t> owners{0};  // a missing file is created with one blank record
  RecordFile file = DataRecordFile<TitleDescriptionLine>(files, kTitle3File);
  if (file.Open(OpenMode::kRead)) {
    owners.resize(static_cast<size_t>(file.count()));
    for (uint64_t n = 0; n < file.count(); ++n) owners[n] = GetU16(file.View(n));
    file.Close();
  }
  for (const auto& [title, held] : held_) {
    const std::vector<uint64_t> slots = Slots(owners, title, UsedLines(held));
    if (NoRoom(slots)) continue;  // WriteDescription changes nothing either
    for (uint16_t& o : owners) {
      if (o == title) o = 0;
    }
    for (uint64_t n : slots) {
      if (n >= owners.size()) owners.resize(static_cast<size_t>(n) + 1, 0);
      owners[n] = title;
    }
  }
  if (NoRoom(Slots(owners, t, UsedLines(lines)))) return false;
  held_.emplace_back(t, lines);
  return true;
}

void HeldDescriptions::Write(const DataFiles& files, TitleDirectory& dir, CurrentTitle& cur) {
  Save save(files);
  for (const auto& [t, lines] : held_) {
    const int32_t first = WriteDescription(files, t, lines);
    if (first != kDescriptionNoRoom) StoreFirstLine(dir, cur, t, static_cast<int16_t>(first));
  }
  save.Commit();
  held_.clear();
}

}  // namespace norva
