#include "convert/issue_files.h"

#include <algorithm>

namespace norva {
namespace {

bool TypeIsDeleted(const uint8_t* r) {
  const uint8_t length = r[2] < 7 ? r[2] : 7;
  return length == kDeletedMark.size() &&
         std::equal(kDeletedMark.begin(), kDeletedMark.end(), r + 3);
}

CountedString<7> UpperType(const CountedString<7>& type) {
  std::string s = type.str();
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return CountedString<7>(s);
}

}  // namespace

void TitleSums::Add(const TitleSums& o) {
  copies += o.copies;
  conditionWeight += o.conditionWeight;
  cost += o.cost;
  value += o.value;
}

IssueFileWriter::IssueFileWriter(const DosPaths& paths, bool full)
    : full_(full),
      size_(full ? IssueFullRecord::kSize : IssueShortRecord::kSize),
      file_(paths.fs(), paths.Resolve(full ? kMain2Name : kMain1Name),
            full ? kMain2Name : kMain1Name, size_),
      blank_(size_) {
  if (full)
    IssueFullRecord::Blank().EncodeTo(blank_.data());
  else
    IssueShortRecord::Blank().EncodeTo(blank_.data());
}

void IssueFileWriter::Open() {
  // An existing empty file has no record to search, so it starts as a
  // missing one does.
  file_.OpenOrCreate(blank_.data(), 1);
  if (file_.count() == 0) file_.Append(blank_.data());
  for (uint64_t n = 0; n < file_.count(); ++n) {
    const uint16_t t = GetU16(file_.View(n));
    if (t != 0) existing_[t].push_back(static_cast<uint32_t>(n));
  }
}

bool IssueFileWriter::Usable(uint64_t n, uint16_t t) {
  const uint8_t* r = file_.View(n);
  const uint16_t owner = GetU16(r);
  return owner == 0 || owner == t || TypeIsDeleted(r) || n + 1 == file_.count();
}

void IssueFileWriter::Encode(uint16_t t, const IssueRecordV2& e, int32_t next, uint8_t* out) const {
  if (full_) {
    IssueFullRecord r;
    r.titleNumber = t;
    r.type = UpperType(e.type);
    r.issueNumber = e.issueNumber;
    r.cost = e.cost;
    r.value = e.value;
    r.condition = e.condition;
    r.quantity = e.quantity;
    r.comment = CountedString<60>(e.comment.view());
    r.next = next;
    r.EncodeTo(out);
  } else {
    IssueShortRecord r;
    r.titleNumber = t;
    r.type = CountedString<7>(e.type.view());
    r.issueNumber = e.issueNumber;
    r.cost = e.cost;
    r.value = e.value;
    r.condition = e.condition;
    r.quantity = e.quantity;
    r.next = next;
    r.EncodeTo(out);
  }
}

void IssueFileWriter::PatchNext(uint64_t n, int32_t next) {
  const uint8_t* stored = file_.View(n);
  std::vector<uint8_t> r(stored, stored + size_);
  PutI32(r.data() + size_ - 4, next);
  file_.Write(n, r.data());
}

void IssueFileWriter::Blank(uint64_t n) { file_.Write(n, blank_.data()); }

TitleSums IssueFileWriter::WriteTitle(uint16_t t, const std::vector<IssueRecordV2>& entries) {
  TitleSums sums;
  const uint64_t start = head_ > 0 ? static_cast<uint64_t>(head_ - 1) : 0;
  uint64_t pos = start;
  int64_t lastRead = -1;
  int64_t previous = -1;
  std::vector<uint8_t> record(size_);
  for (const IssueRecordV2& e : entries) {
    if (BelongsInFull(e) != full_) continue;
    while (!Usable(pos, t)) ++pos;  // the last record is always usable
    lastRead = static_cast<int64_t>(pos);
    if (previous < 0)
      head_ = static_cast<int32_t>(pos);
    else
      PatchNext(static_cast<uint64_t>(previous), static_cast<int32_t>(pos));
    const uint8_t grade = NormaliseCondition(e.condition);
    sums.copies += e.quantity;
    sums.conditionWeight += uint32_t{grade} * e.quantity;
    sums.cost += e.quantity * e.cost.ToDouble();
    sums.value += e.quantity * e.value.ToDouble();
    Encode(t, e, -1, record.data());
    file_.Write(pos, record.data());
    previous = static_cast<int64_t>(pos);
    if (pos + 1 == file_.count()) file_.Append(blank_.data());
    ++pos;
  }
  // Leftovers of an earlier run behind the last slot; what stands before the
  // search start is not the title's to clear.
  const uint64_t clearFrom = lastRead >= 0 ? static_cast<uint64_t>(lastRead) + 1 : start;
  auto it = existing_.find(t);
  if (it != existing_.end()) {
    for (uint32_t n : it->second) {
      if (n >= clearFrom && GetU16(file_.View(n)) == t) Blank(n);
    }
    existing_.erase(it);
  }
  return sums;
}

void IssueFileWriter::Close(bool sync) { file_.Close(sync); }

}  // namespace norva
