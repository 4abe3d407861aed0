// The records one title's chains hand CollectionReader::Records, kept with
// each one's display-order key, so that a whole-collection pass can work
// from the stored bytes without decoding every entry: where the chains
// already give what a load would (short records rising as they come, no
// two keys alike), the records in key order are the title's entries in
// display order. Anything else takes the load's own steps.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "store/le_fields.h"
#include "store/records.h"

namespace norva {

// The fields of a stored issue record (short or full) read in place.
inline constexpr size_t kStoredIssueAt = 10;
inline constexpr size_t kStoredCostAt = 12;
inline constexpr size_t kStoredValueAt = 18;
inline constexpr size_t kStoredConditionAt = 24;
inline constexpr size_t kStoredQuantityAt = 25;
inline constexpr size_t kStoredCommentAt = 26;  // full records only
inline constexpr size_t kStoredCreatorsAt = 87;

// PackType of the record's type, from its length byte and 7 characters.
[[gnu::always_inline]] inline uint64_t PackStoredType(const uint8_t* p) {
  const unsigned n = p[2] < 7 ? p[2] : 7;
  const uint64_t raw = GetU32(p + 2) | (uint64_t{GetU32(p + 6)} << 32);
  const uint64_t chars = __builtin_bswap64(raw) << 8;
  const uint64_t keep = n == 0 ? 0 : ~uint64_t{0} << (64 - 8 * n);
  return (chars & keep) | n;
}

// NormaliseCondition of the record's condition byte.
[[gnu::always_inline]] inline uint8_t StoredCondition(const uint8_t* p) {
  return NormaliseCondition(p[kStoredConditionAt]);
}

class TitleRecords {
 public:
  struct Key {
    uint64_t type = 0;
    uint32_t rest = 0;  // issue number << 8 | condition
    uint32_t at = 0;    // the record's place among those taken from its file
    bool operator==(const Key& o) const { return type == o.type && rest == o.rest; }
    bool operator<(const Key& o) const { return type != o.type ? type < o.type : rest < o.rest; }
  };

  static Key KeyOf(const uint8_t* p, size_t at) {
    return Key{PackStoredType(p),
               static_cast<uint32_t>(GetU16(p + kStoredIssueAt)) << 8 | StoredCondition(p),
               static_cast<uint32_t>(at)};
  }

  // Whether the records' bytes are kept (a pass that needs only the keys
  // spares the copies); drops what the last title handed on.
  void Reset(bool keepBytes) {
    keepBytes_ = keepBytes;
    Restart();
  }

  // CollectionReader::Records' hand-over.
  void Restart() {
    shorts_.clear();
    fulls_.clear();
    shortBytes_.size = 0;
    fullBytes_.size = 0;
    shortsRising_ = fullsRising_ = true;
  }
  [[gnu::always_inline]] void Short(const uint8_t* p) {
    const Key k = KeyOf(p, shorts_.size());
    if (!shorts_.empty() && !(shorts_.back() < k)) shortsRising_ = false;
    shorts_.push_back(k);
    if (keepBytes_) shortBytes_.Add(p, IssueShortRecord::kSize);
  }
  [[gnu::always_inline]] void Full(const uint8_t* p) {
    const Key k = KeyOf(p, fulls_.size());
    if (!fulls_.empty() && !(fulls_.back() < k)) fullsRising_ = false;
    fulls_.push_back(k);
    if (keepBytes_) fullBytes_.Add(p, IssueFullRecord::kSize);
  }

  // Whether the records in key order are what a load gives (the entries
  // in display order, none merged); sorts the full ones' keys.
  bool InKeyOrder();

  // Short and full keys in the order taken (the full ones sorted once
  // InKeyOrder has said yes or sorted them).
  const std::vector<Key>& shorts() const { return shorts_; }
  const std::vector<Key>& fulls() const { return fulls_; }
  // A kept record's bytes.
  const uint8_t* ShortRecord(const Key& k) const {
    return shortBytes_.data.get() + size_t{k.at} * IssueShortRecord::kSize;
  }
  const uint8_t* FullRecord(const Key& k) const {
    return fullBytes_.data.get() + size_t{k.at} * IssueFullRecord::kSize;
  }
  // f(bytes, full) for every kept record in key order, after InKeyOrder
  // said yes.
  template <class F>
  void InOrder(F f) const {
    size_t i = 0;
    size_t j = 0;
    while (i < shorts_.size() || j < fulls_.size()) {
      if (j == fulls_.size() || (i < shorts_.size() && shorts_[i] < fulls_[j])) {
        f(ShortRecord(shorts_[i++]), false);
      } else {
        f(FullRecord(fulls_[j++]), true);
      }
    }
  }

 private:
  // Records' bytes one after another, the room kept from title to title
  // and not cleared.
  struct Bytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    size_t room = 0;
    void Add(const uint8_t* p, size_t n) {
      if (size + n > room) Grow(n);
      std::memcpy(data.get() + size, p, n);
      size += n;
    }
    void Grow(size_t n);
  };
  std::vector<Key> shorts_;
  std::vector<Key> fulls_;
  Bytes shortBytes_;
  Bytes fullBytes_;
  bool keepBytes_ = false;
  bool shortsRising_ = true;
  bool fullsRising_ = true;
  std::vector<uint64_t> issueBits_ = std::vector<uint64_t>(65536 / 64, 0);  // kept clear
  std::vector<unsigned> touchedWords_;
};

}  // namespace norva
