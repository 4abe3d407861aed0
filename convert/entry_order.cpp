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
  // which grows with the square of a title's entries. Positions are sorted,
  // not the entries themselves.
  std::vector<uint32_t> order(readOrder.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return SortKey(readOrder[a]) < SortKey(readOrder[b]);
  });
  std::vector<IssueRecordV2> out;
  out.reserve(readOrder.size());
  std::vector<IssueRecordV2> group;
  for (size_t i = 0; i < order.size();) {
    const IssueRecordV2& first = readOrder[order[i]];
    size_t end = i + 1;
    while (end < order.size() && SortKey(readOrder[order[end]]) == SortKey(first)) ++end;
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
