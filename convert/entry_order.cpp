#include "convert/entry_order.h"

#include <algorithm>
#include <tuple>

namespace norva {
namespace {

auto SortKey(const IssueRecordV2& r) { return std::tie(r.type, r.issueNumber, r.condition); }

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
  // which grows with the square of a title's entries.
  std::vector<IssueRecordV2> sorted = readOrder;
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const IssueRecordV2& a, const IssueRecordV2& b) { return SortKey(a) < SortKey(b); });
  std::vector<IssueRecordV2> out;
  out.reserve(sorted.size());
  std::vector<IssueRecordV2> group;
  for (size_t i = 0; i < sorted.size();) {
    size_t end = i + 1;
    while (end < sorted.size() && SortKey(sorted[end]) == SortKey(sorted[i])) ++end;
    group.clear();
    for (size_t k = i; k < end; ++k) PlaceInGroup(group, sorted[k], keepApart);
    out.insert(out.end(), group.begin(), group.end());
    i = end;
  }
  return out;
}

}  // namespace norva
