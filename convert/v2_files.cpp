#include "convert/v2_files.h"

#include <cstring>

#include "store/record_file.h"

namespace norva {
namespace {

constexpr size_t kHeadBytes = 24;  // bytes 2..25 of the record: type to quantity
constexpr size_t kNoTitle = SIZE_MAX;

RecordFile OpenV2(const DosPaths& paths, const char* name, size_t size) {
  return RecordFile(paths.fs(), paths.Resolve(name), name, size);
}

}  // namespace

V2Titles LoadV2Titles(const DosPaths& paths) {
  V2Titles out;
  RecordFile file = OpenV2(paths, kTitlesV2File, TitleRecordV2::kSize);
  if (!file.Open(OpenMode::kRead)) {
    uint8_t blank[TitleRecordV2::kSize];
    TitleRecordV2::Blank().EncodeTo(blank);
    file.OpenOrCreate(blank, 1);
  }
  for (uint64_t n = 0; n < file.count(); ++n) {
    TitleRecordV2 t = TitleRecordV2::DecodeFrom(file.View(n));
    if (t.IsDeleted() || t.copies == 0) continue;
    out.recorded.copies += t.copies;
    out.recorded.value += t.totalValue.ToDouble();
    out.recorded.cost += t.totalCost.ToDouble();
    if (t.titleNumber > out.highestTitle) out.highestTitle = t.titleNumber;
    out.titles.push_back(t);
  }
  file.Close();
  return out;
}

V2Entries V2Entries::Collect(const DosPaths& paths, const std::vector<TitleRecordV2>& titles) {
  V2Entries out;
  out.packed_.resize(titles.size());
  std::vector<size_t> byNumber(65536, kNoTitle);
  for (size_t i = titles.size(); i-- > 0;) byNumber[titles[i].titleNumber] = i;

  RecordFile file = OpenV2(paths, kMainV2File, IssueRecordV2::kSize);
  if (!file.Open(OpenMode::kRead)) {
    file.Create();
    file.Close();
    return out;
  }
  for (uint64_t n = 0; n < file.count(); ++n) {
    const uint8_t* r = file.View(n);
    const uint16_t title = GetU16(r);
    if (title == 0) continue;
    // The type's length byte and its seven characters.
    const uint8_t typeLength = r[2] < 7 ? r[2] : 7;
    if (typeLength == kDeletedMark.size() && std::memcmp(r + 3, kDeletedMark.data(), 7) == 0)
      continue;
    const size_t i = byNumber[title];
    if (i == kNoTitle) {
      ++out.stray_;
      continue;
    }
    const uint8_t quantity = r[25];
    out.found_.copies += quantity;
    out.found_.cost += quantity * Real48::DecodeFrom(r + 12).ToDouble();
    out.found_.value += quantity * Real48::DecodeFrom(r + 18).ToDouble();
    const uint8_t commentLength = r[26] < 60 ? r[26] : 60;
    std::vector<uint8_t>& p = out.packed_[i];
    const size_t at = p.size();
    p.resize(at + kHeadBytes + 1 + commentLength);
    std::memcpy(p.data() + at, r + 2, kHeadBytes);
    p[at + kHeadBytes] = commentLength;
    std::memcpy(p.data() + at + kHeadBytes + 1, r + 27, commentLength);
  }
  file.Close();
  return out;
}

std::vector<IssueRecordV2> V2Entries::EntriesOf(size_t i) const {
  std::vector<IssueRecordV2> out;
  const std::vector<uint8_t>& p = packed_[i];
  for (size_t at = 0; at < p.size();) {
    const uint8_t* h = p.data() + at;
    IssueRecordV2& e = out.emplace_back();
    // Only the type's meaningful characters travel on, like the comment's.
    e.type = std::string_view(reinterpret_cast<const char*>(h + 1), h[0] < 7 ? h[0] : 7);
    e.issueNumber = GetU16(h + 8);
    e.cost = Real48::DecodeFrom(h + 10);
    e.value = Real48::DecodeFrom(h + 16);
    e.condition = h[22];
    e.quantity = h[23];
    const uint8_t commentLength = h[kHeadBytes];
    e.comment = std::string_view(reinterpret_cast<const char*>(h + kHeadBytes + 1), commentLength);
    at += kHeadBytes + 1 + commentLength;
  }
  return out;
}

void V2Entries::Release(size_t i) { std::vector<uint8_t>().swap(packed_[i]); }

size_t V2Entries::IndexBytes() const {
  size_t bytes = packed_.capacity() * sizeof(std::vector<uint8_t>);
  for (const std::vector<uint8_t>& p : packed_) bytes += p.capacity();
  return bytes;
}

}  // namespace norva
