#include "convert/issue_files.h"

#include <algorithm>
#include <cstring>

#include "convert/entry_order.h"

namespace norva {
namespace {

bool TypeIsDeleted(const uint8_t* r) {
  const uint8_t length = r[2] < 7 ? r[2] : 7;
  return length == kDeletedMark.size() &&
         std::equal(kDeletedMark.begin(), kDeletedMark.end(), r + 3);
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
  // The file is written front to back, mostly appended to.
  file_.SetWriteBehind();
  free_.assign(file_.count() / 64 + 1, 0);
  for (uint64_t n = 0; n < file_.count(); ++n) {
    const uint8_t* r = file_.View(n);
    const uint16_t t = GetU16(r);
    if (t != 0) existing_[t].push_back(static_cast<uint32_t>(n));
    NoteRecord(n, r);
  }
}

void IssueFileWriter::NoteRecord(uint64_t n, const uint8_t* r) {
  if (n / 64 >= free_.size()) free_.resize(n / 64 + 1, 0);
  const uint64_t bit = uint64_t{1} << (n % 64);
  if (GetU16(r) == 0 || TypeIsDeleted(r))
    free_[n / 64] |= bit;
  else
    free_[n / 64] &= ~bit;
}

uint64_t IssueFileWriter::NextUsable(uint64_t pos, uint16_t t, const std::vector<uint32_t>& own) {
  // Usable: free, "*DELETE", the title's own, or the last record.
  const uint64_t last = file_.count() - 1;
  uint64_t best = last;
  // A record listed as the title's may have been blanked since.
  for (auto it = std::lower_bound(own.begin(), own.end(), pos); it != own.end() && *it < best;
       ++it) {
    if (GetU16(file_.View(*it)) == t) {
      best = *it;
      break;
    }
  }
  for (uint64_t w = pos / 64; w < free_.size() && w * 64 < best; ++w) {
    uint64_t bits = free_[w];
    if (w == pos / 64) bits &= ~uint64_t{0} << (pos % 64);
    if (bits != 0) {
      best = std::min(best, w * 64 + static_cast<uint64_t>(__builtin_ctzll(bits)));
      break;
    }
  }
  return std::max(std::min(best, last), pos);
}

bool IssueFileWriter::BelongsInFull(const uint8_t* e) { return e[packed::kCommentLength] > 0; }

void IssueFileWriter::Encode(uint16_t t, const uint8_t* e, int32_t next, uint8_t* out) const {
  // The blank record filled in: bytes behind a length stay zero, so no
  // left-over of the old file travels on. The packed entry's first bytes
  // are the record's from the type to the quantity.
  PutU16(out, t);
  std::memcpy(out + 2, e, packed::kCommentLength);
  if (full_) {
    for (size_t i = 0; i < e[packed::kType]; ++i) {
      if (out[3 + i] >= 'a' && out[3 + i] <= 'z')
        out[3 + i] = static_cast<uint8_t>(out[3 + i] - 32);
    }
    // The blank's tail first, in one copy of a fixed size (a copy of a
    // varying size costs more than its few bytes), then the comment over it.
    constexpr size_t kTail = IssueFullRecord::kSize - 4 - 26;
    std::memcpy(out + 26, blank_.data() + 26, kTail);
    const uint8_t length = e[packed::kCommentLength];
    out[26] = length;
    packed::CopyComment(out + 27, e + packed::kComment, length);
  }
  PutI32(out + size_ - 4, next);
}

void IssueFileWriter::PatchNext(uint64_t n, int32_t next) {
  uint8_t r[IssueFullRecord::kSize];
  std::memcpy(r, file_.View(n), size_);
  PutI32(r + size_ - 4, next);
  file_.Write(n, r);
}

void IssueFileWriter::Blank(uint64_t n) {
  file_.Write(n, blank_.data());
  NoteRecord(n, blank_.data());
}

TitleSums IssueFileWriter::WriteTitle(uint16_t t, std::span<const uint8_t* const> entries) {
  TitleSums sums;
  const uint64_t start = head_ > 0 ? static_cast<uint64_t>(head_ - 1) : 0;
  size_t left = 0;
  for (const uint8_t* e : entries) left += BelongsInFull(e) == full_;
  uint64_t pos = start;
  int64_t previous = -1;
  static const std::vector<uint32_t> kNone;
  const auto existing = existing_.find(t);
  const std::vector<uint32_t>& own = existing != existing_.end() ? existing->second : kNone;
  // Records appended behind the file's end, placed for several entries at
  // once: runLeft more follow at run.
  uint8_t* run = nullptr;
  uint64_t runLeft = 0;
  for (const uint8_t* e : entries) {
    if (BelongsInFull(e) != full_) continue;
    // The last record is always usable; behind it a new record is taken,
    // which is where the blank kept at the end would have stood.
    if (runLeft == 0 && pos < file_.count()) pos = NextUsable(pos, t, own);
    if (previous < 0)
      head_ = static_cast<int32_t>(pos);
    else if (pos != static_cast<uint64_t>(previous) + 1)
      PatchNext(static_cast<uint64_t>(previous), static_cast<int32_t>(pos));
    const uint8_t quantity = e[packed::kQuantity];
    const uint8_t grade = NormaliseCondition(e[packed::kCondition]);
    sums.copies += quantity;
    sums.conditionWeight += uint32_t{grade} * quantity;
    sums.cost += quantity * Real48ValueWithRoomAt(e + packed::kCost);
    sums.value += quantity * Real48ValueWithRoomAt(e + packed::kValue);
    // Behind the end every later entry takes the next record, so they are
    // placed together, as far as the file's block reaches.
    uint8_t* record = run;
    if (runLeft > 0) {
      --runLeft;
    } else if (pos == file_.count()) {
      record = file_.PlaceRun(pos, left, &runLeft);
      --runLeft;
    } else {
      record = file_.Place(pos);
    }
    run = record + size_;
    // Written as if the next slot followed; corrected when it does not.
    Encode(t, e, --left == 0 ? -1 : static_cast<int32_t>(pos + 1), record);
    NoteRecord(pos, record);
    previous = static_cast<int64_t>(pos);
    ++pos;
  }
  if (previous >= 0 && static_cast<uint64_t>(previous) + 1 == file_.count()) {
    file_.Append(blank_.data());
    NoteRecord(file_.count() - 1, blank_.data());
  }
  // Leftovers of an earlier run behind the last slot; what stands before the
  // search start is not the title's to clear.
  const uint64_t clearFrom = previous >= 0 ? static_cast<uint64_t>(previous) + 1 : start;
  if (existing != existing_.end()) {
    for (uint32_t n : existing->second) {
      if (n >= clearFrom && GetU16(file_.View(n)) == t) Blank(n);
    }
    existing_.erase(existing);
  }
  return sums;
}

void IssueFileWriter::Close(bool sync) { file_.Close(sync); }

}  // namespace norva
