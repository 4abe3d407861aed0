#include "convert/entry_order.h"

#include <algorithm>

namespace norva {
namespace {

// Type, issue number and condition as two numbers that compare as the
// issue order does: the type's characters big-endian, zero-padded, then its
// length (a prefix, padded alike, is shorter and so comes first).
struct SortKey {
  uint64_t type = 0;
  uint32_t rest = 0;
  explicit SortKey(const IssueRecordV2& r) {
    const std::string_view t = r.type.view();
    for (size_t i = 0; i < 7; ++i)
      type = (type << 8) | (i < t.size() ? static_cast<uint8_t>(t[i]) : 0);
    type = (type << 8) | t.size();
    rest = (uint32_t{r.issueNumber} << 8) | r.condition;
  }
  bool operator<(const SortKey& o) const { return type != o.type ? type < o.type : rest < o.rest; }
  bool operator==(const SortKey& o) const = default;
};

void Merge(IssueRecordV2& into, const IssueRecordV2& e) {
  const unsigned quantity = unsigned{into.quantity} + e.quantity;
  if (quantity != 0) {
    into.cost = Real48::FromDouble(
        (into.quantity * into.cost.ToDouble() + e.quantity * e.cost.ToDouble()) / quantity);
  }
  into.quantity = static_cast<uint8_t>(quantity);
  into.value = e.value;
}

// The walk of one group of entries equal in type, issue number and
// condition; no entry of a group sorts before another, so only duplicates
// decide where a new one goes.
void PlaceInGroup(std::vector<IssueRecordV2>& group, const IssueRecordV2& e, bool keepApart) {
  for (auto it = group.begin(); it != group.end(); ++it) {
    if (!(it->comment == e.comment)) continue;
    if (keepApart) {
      if (e.cost.ToDouble() < it->cost.ToDouble()) {
        group.insert(it, e);
        return;
      }
    } else if (unsigned{it->quantity} + e.quantity <= kMaxQuantity) {
      Merge(*it, e);
      return;
    }
  }
  group.push_back(e);
}

}  // namespace

std::vector<IssueRecordV2> OrderTitleEntries(const std::vector<IssueRecordV2>& readOrder,
                                             bool keepApart) {
  // A stable sort brings each group together in read order; walking the
  // groups one at a time gives the list walk's result without its cost,
  // which grows with the square of a title's entries. Positions are sorted,
  // not the entries themselves.
  std::vector<uint32_t> order(readOrder.size());
  std::vector<SortKey> keys;
  keys.reserve(readOrder.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    order[i] = i;
    keys.emplace_back(readOrder[i]);
  }
  auto before = [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
  if (order.size() <= 64) {
    // Most titles hold a few dozen entries: an insertion sort, stable and
    // without the merge sort's buffer.
    for (size_t i = 1; i < order.size(); ++i) {
      const uint32_t v = order[i];
      size_t j = i;
      for (; j > 0 && before(v, order[j - 1]); --j) order[j] = order[j - 1];
      order[j] = v;
    }
  } else {
    std::stable_sort(order.begin(), order.end(), before);
  }
  std::vector<IssueRecordV2> out;
  out.reserve(readOrder.size());
  std::vector<IssueRecordV2> group;
  for (size_t i = 0; i < order.size();) {
    const IssueRecordV2& first = readOrder[order[i]];
    size_t end = i + 1;
    while (end < order.size() && keys[order[end]] == keys[order[i]]) ++end;
    if (end == i + 1) {
      out.push_back(first);  // most groups hold one entry
    } else {
      group.clear();
      for (size_t k = i; k < end; ++k) PlaceInGroup(group, readOrder[order[k]], keepApart);
      out.insert(out.end(), group.begin(), group.end());
    }
    i = end;
  }
  return out;
}

}  // namespace norva
