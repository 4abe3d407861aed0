#include "convert/entry_order.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "store/le_fields.h"

namespace norva {
namespace packed {

size_t FromRecord(const uint8_t* record, uint8_t* out) {
  std::memcpy(out, record + 2, kCommentLength);
  // Left-overs behind the type's length must not reach the sort key or the
  // files written.
  const uint8_t typeLength = out[kType] < 7 ? out[kType] : 7;
  out[kType] = typeLength;
  std::memset(out + 1 + typeLength, 0, 7 - typeLength);
  const uint8_t commentLength = record[26] < 60 ? record[26] : 60;
  out[kCommentLength] = commentLength;
  CopyComment(out + kComment, record + 27, commentLength);
  return kComment + commentLength;
}

size_t FromEntry(const IssueRecordV2& r, uint8_t* out) {
  uint8_t record[IssueRecordV2::kSize];
  r.EncodeTo(record);
  return FromRecord(record, out);
}

IssueRecordV2 ToEntry(uint16_t titleNumber, const uint8_t* e) {
  IssueRecordV2 r;
  r.titleNumber = titleNumber;
  r.type = CountedString<7>::DecodeFrom(e + kType);
  r.issueNumber = GetU16(e + kIssueNumber);
  r.cost = Real48::DecodeFrom(e + kCost);
  r.value = Real48::DecodeFrom(e + kValue);
  r.condition = e[kCondition];
  r.quantity = e[kQuantity];
  if (e[kCommentLength] > 0) {
    uint8_t comment[61] = {e[kCommentLength]};
    std::memcpy(comment + 1, e + kComment, e[kCommentLength]);
    r.comment = CountedString<60>::DecodeFrom(comment);
  }
  return r;
}

}  // namespace packed

namespace {

using namespace packed;

bool SameComment(const uint8_t* a, const uint8_t* b) {
  return a[kCommentLength] == b[kCommentLength] &&
         std::memcmp(a + kComment, b + kComment, a[kCommentLength]) == 0;
}

double CostOf(const uint8_t* e) { return Real48ValueAt(e + kCost); }

}  // namespace

const uint8_t* EntryOrder::OriginOf(const uint8_t* e) const {
  const auto* first = reinterpret_cast<const uint8_t*>(merged_.data());
  const auto* end = reinterpret_cast<const uint8_t*>(merged_.data() + merged_.size());
  if (e < first || e >= end) return e;
  return mergedFrom_[static_cast<size_t>(e - first) / sizeof merged_[0]];
}

uint8_t* EntryOrder::Mutable(const uint8_t*& slot) {
  const uint8_t* origin = OriginOf(slot);
  if (origin != slot) return const_cast<uint8_t*>(slot);  // one of ours already
  uint8_t* copy = merged_.emplace_back().data();
  mergedFrom_.push_back(origin);
  std::memcpy(copy, slot, SizeOf(slot));
  slot = copy;
  return copy;
}

// The walk of one group of entries equal in type, issue number and
// condition; no entry of a group sorts before another, so only duplicates
// decide where a new one goes.
void EntryOrder::PlaceInGroup(const uint8_t* e, bool keepApart) {
  for (auto it = group_.begin(); it != group_.end(); ++it) {
    if (!SameComment(*it, e)) continue;
    if (keepApart) {
      if (CostOf(e) < CostOf(*it)) {
        group_.insert(it, e);
        return;
      }
    } else if (unsigned{(*it)[kQuantity]} + e[kQuantity] <= kMaxQuantity) {
      uint8_t* into = Mutable(*it);
      const unsigned quantity = unsigned{into[kQuantity]} + e[kQuantity];
      if (quantity != 0) {
        Real48::FromDouble((into[kQuantity] * CostOf(into) + e[kQuantity] * CostOf(e)) / quantity)
            .EncodeTo(into + kCost);
      }
      into[kQuantity] = static_cast<uint8_t>(quantity);
      std::memcpy(into + kValue, e + kValue, Real48::kSize);
      return;
    }
  }
  group_.push_back(e);
}

const std::vector<const uint8_t*>& EntryOrder::Order(const std::vector<const uint8_t*>& readOrder,
                                                     bool keepApart) {
  // Sorting brings each group together in read order; walking the groups
  // one at a time gives the list walk's result without its cost, which
  // grows with the square of a title's entries. The type's characters
  // compare big-endian, zero-padded, then its length (a prefix, padded
  // alike, comes first).
  const size_t n = readOrder.size();
  keys_.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = readOrder[i];
    // The length byte and seven characters in one load: reversed, the
    // characters lead in order, the length is shifted out and put last.
    uint64_t bytes = 0;
    std::memcpy(&bytes, e + kType, 8);
    if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
    const uint64_t rest = (uint64_t{GetU16(e + kIssueNumber)} << 8) | e[kCondition];
    keys_[i] = {(bytes << 8) | e[kType], (rest << 32) | i};
  }
  std::sort(keys_.begin(), keys_.end());
  auto at = [&](size_t k) { return readOrder[static_cast<uint32_t>(keys_[k].rest)]; };
  out_.clear();
  merged_.clear();
  mergedFrom_.clear();
  merged_.reserve(n);
  for (size_t i = 0; i < n;) {
    size_t end = i + 1;
    while (end < n && keys_[i].SameGroup(keys_[end])) ++end;
    if (end == i + 1) {
      out_.push_back(at(i));  // most groups hold one entry
    } else {
      group_.clear();
      for (size_t k = i; k < end; ++k) PlaceInGroup(at(k), keepApart);
      out_.insert(out_.end(), group_.begin(), group_.end());
    }
    i = end;
  }
  return out_;
}

std::vector<IssueRecordV2> OrderTitleEntries(const std::vector<IssueRecordV2>& readOrder,
                                             bool keepApart) {
  std::vector<std::array<uint8_t, kMaxSize>> bytes(readOrder.size());
  std::vector<const uint8_t*> entries;
  for (size_t i = 0; i < readOrder.size(); ++i) {
    FromEntry(readOrder[i], bytes[i].data());
    entries.push_back(bytes[i].data());
  }
  EntryOrder order;
  std::vector<IssueRecordV2> out;
  for (const uint8_t* e : order.Order(entries, keepApart)) {
    const uint8_t* origin = order.OriginOf(e);
    IssueRecordV2 r = readOrder[static_cast<size_t>(origin - bytes[0].data()) / kMaxSize];
    if (origin != e) {
      r.cost = Real48::DecodeFrom(e + kCost);
      r.value = Real48::DecodeFrom(e + kValue);
      r.quantity = e[kQuantity];
    }
    out.push_back(r);
  }
  return out;
}

}  // namespace norva
