#include "store/title_records.h"

#include <algorithm>

namespace norva {

void TitleRecords::Bytes::Grow(size_t n) {
  const size_t more = std::max<size_t>(std::max<size_t>(2 * room, 4096), size + n);
  std::unique_ptr<uint8_t[]> bigger(new uint8_t[more]);
  if (size != 0) std::memcpy(bigger.get(), data.get(), size);
  data = std::move(bigger);
  room = more;
}

bool TitleRecords::InKeyOrder() {
  // A load keeps short records that rise as they come, and puts each full
  // one where its key belongs; with no two keys alike nothing merges, and
  // the entries stand in key order.
  if (!shortsRising_) return false;
  if (!fullsRising_) {
    std::sort(fulls_.begin(), fulls_.end());
    if (std::adjacent_find(fulls_.begin(), fulls_.end()) != fulls_.end()) return false;
  }
  if (shorts_.empty() || fulls_.empty()) return true;
  // A full key alike a short one has its issue number: the short ones'
  // issues as bits leave the few full ones to look up.
  std::vector<uint64_t>& bits = issueBits_;
  std::vector<unsigned>& touched = touchedWords_;
  touched.clear();
  unsigned word = shorts_[0].rest >> 14;
  uint64_t gathered = 0;
  for (const Key& k : shorts_) {
    const unsigned issue = k.rest >> 8;
    if (issue / 64 != word) {
      bits[word] |= gathered;
      touched.push_back(word);
      word = issue / 64;
      gathered = 0;
    }
    gathered |= uint64_t{1} << (issue % 64);
  }
  bits[word] |= gathered;
  touched.push_back(word);
  bool alike = false;
  for (const Key& k : fulls_) {
    const unsigned issue = k.rest >> 8;
    if (((bits[issue / 64] >> (issue % 64)) & 1) != 0 &&
        std::binary_search(shorts_.begin(), shorts_.end(), k)) {
      alike = true;
      break;
    }
  }
  for (unsigned w : touched) bits[w] = 0;
  return !alike;
}

}  // namespace norva
