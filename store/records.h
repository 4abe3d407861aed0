// The fixed record layouts of the inventory and creator files, with the two
// field types they are built from: Real48 money values and counted strings.
// Every record has explicit little-endian encode/decode; no struct is ever
// written as raw memory, so host byte order and padding never leak into files.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "store/le_fields.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norva {

// The value of the Real48 stored at p, read in place. Every Real48 is a
// normal double, so the bits are placed directly: whole-collection sums do
// this a million times, so it is always inlined.
[[gnu::always_inline]] inline double Real48ValueAt(const uint8_t* p) {
  if (p[0] == 0) return 0.0;
  uint64_t field = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Two loads instead of five: an export reads two values per row.
    uint32_t low = 0;
    std::memcpy(&low, p + 1, 4);
    field = low | (static_cast<uint64_t>(p[5]) << 32);
  } else {
    for (size_t i = 0; i < 5; ++i) field |= static_cast<uint64_t>(p[1 + i]) << (8 * i);
  }
  constexpr uint64_t kSignBit = uint64_t{1} << 39;
  const uint64_t sign = (field & kSignBit) ? uint64_t{1} << 63 : 0;
  const uint64_t exponent = uint64_t{p[0]} + (1023 - 129);
  return std::bit_cast<double>(sign | (exponent << 52) | ((field & (kSignBit - 1)) << 13));
}

// The same from one 8-byte load: for a field with at least two more bytes
// of its record behind it (an issue record's cost and value), in a loop
// over every entry, where it takes about half the steps.
[[gnu::always_inline]] inline double Real48ValueWithRoomAt(const uint8_t* p) {
  if constexpr (std::endian::native != std::endian::little) {
    return Real48ValueAt(p);
  } else {
    uint64_t x = 0;
    std::memcpy(&x, p, 8);
    const uint64_t exponent = x & 0xff;
    // Sign from bit 47 to 63, the 39 mantissa bits from bit 8 to bit 13.
    const uint64_t bits = ((x << 16) & (uint64_t{1} << 63)) | ((exponent + (1023 - 129)) << 52) |
                          ((x << 5) & (((uint64_t{1} << 39) - 1) << 13));
    return exponent == 0 ? 0.0 : std::bit_cast<double>(bits);
  }
}

#if defined(__SSE2__)
// The values of the two Real48 fields at p and p + 6, with two more bytes
// of the record behind the second (an issue record's cost and value), as
// the low and high lane: both decoded in the steps one takes, for a loop
// over every entry that sums them in one register.
[[gnu::always_inline]] inline __m128d Real48PairWithRoomAt(const uint8_t* p) {
  const __m128i x = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 6)));
  const __m128i exponent = _mm_and_si128(x, _mm_set1_epi64x(0xff));
  const __m128i sign = _mm_and_si128(_mm_slli_epi64(x, 16), _mm_set1_epi64x(INT64_MIN));
  const __m128i mantissa =
      _mm_and_si128(_mm_slli_epi64(x, 5), _mm_set1_epi64x(((int64_t{1} << 39) - 1) << 13));
  const __m128i biased = _mm_slli_epi64(_mm_add_epi64(exponent, _mm_set1_epi64x(1023 - 129)), 52);
  // Exponent 0 is the value 0: its 32-bit half compared, spread over the lane.
  const __m128i zero =
      _mm_shuffle_epi32(_mm_cmpeq_epi32(exponent, _mm_setzero_si128()), _MM_SHUFFLE(2, 2, 0, 0));
  return _mm_castsi128_pd(
      _mm_andnot_si128(zero, _mm_or_si128(_mm_or_si128(sign, biased), mantissa)));
}
#endif

// The 6-byte floating-point format of every money value and condition
// factor. The raw bytes are kept, so a record read and written back is
// byte-identical even where the value has several encodings (exponent 0).
class Real48 {
 public:
  static constexpr size_t kSize = 6;
  Real48() = default;  // zero: all six bytes 0
  explicit Real48(const std::array<uint8_t, kSize>& raw) : bytes_(raw) {}

  // Rounds to the nearest 40-bit mantissa (ties to even). Values below the
  // smallest magnitude become 0; NaN becomes 0; values beyond the largest
  // magnitude become the largest magnitude with their sign.
  static Real48 FromDouble(double v);
  // Exact: every Real48 value is a double.
  double ToDouble() const { return Real48ValueAt(bytes_.data()); }

  const std::array<uint8_t, kSize>& bytes() const { return bytes_; }
  void EncodeTo(uint8_t* out) const;
  static Real48 DecodeFrom(const uint8_t* in);
  bool operator==(const Real48&) const = default;  // byte-wise

 private:
  std::array<uint8_t, kSize> bytes_{};
};

// A string of capacity N stored as a length byte and N characters. Bytes
// behind the length are left-overs: kept on a round trip, ignored otherwise.
// A damaged length byte above N is kept as stored but read as N.
template <size_t N>
class CountedString {
 public:
  static_assert(N < 256);
  static constexpr size_t kCapacity = N;
  static constexpr size_t kSize = N + 1;

  CountedString() = default;
  CountedString(std::string_view s) { Assign(s); }  // NOLINT: implicit on purpose
  CountedString(const char* s) { Assign(s); }       // NOLINT
  // Assigning text keeps the left-over bytes, as an edit of a record does.
  CountedString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  CountedString& operator=(const char* s) { return *this = std::string_view(s); }

  // Cuts s to N bytes; the bytes behind the new length keep their contents.
  void Assign(std::string_view s) {
    size_t n = s.size() < N ? s.size() : N;
    for (size_t i = 0; i < n; ++i) chars_[i] = static_cast<uint8_t>(s[i]);
    length_ = static_cast<uint8_t>(n);
  }
  size_t size() const { return length_ < N ? length_ : N; }
  bool empty() const { return size() == 0; }
  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(chars_.data()), size());
  }
  std::string str() const { return std::string(view()); }
  uint8_t rawLength() const { return length_; }

  void EncodeTo(uint8_t* out) const {
    out[0] = length_;
    std::memcpy(out + 1, chars_.data(), N);
  }
  static CountedString DecodeFrom(const uint8_t* in) {
    CountedString s;
    s.length_ = in[0];
    std::memcpy(s.chars_.data(), in + 1, N);
    return s;
  }

  // Byte-wise on the meaningful characters; a prefix sorts first.
  friend std::strong_ordering operator<=>(const CountedString& a, const CountedString& b) {
    int c = a.view().compare(b.view());
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
  }
  friend bool operator==(const CountedString& a, const CountedString& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const CountedString& a, std::string_view b) { return a.view() == b; }

 private:
  uint8_t length_ = 0;
  std::array<uint8_t, N> chars_{};
};

// The name of a deleted title and the type of a deleted issue entry.
inline constexpr std::string_view kDeletedMark = "*DELETE";

// A stored condition byte read as a grade: 1..14 as they are, 65..78 (the
// letters A..N) minus 64. Any other byte, 0 included, reads as 0 (no grade),
// which every consumer treats as "not a grade" rather than indexing with it.
// Inline: whole-collection passes read one per entry.
constexpr uint8_t NormaliseCondition(uint8_t stored) {
  if (stored <= 14) return stored;
  if (stored >= 65 && stored <= 78) return static_cast<uint8_t>(stored - 64);
  return 0;
}

// TITLE1.NRV, 53 bytes.
struct TitleRecord {
  static constexpr size_t kSize = 53;
  uint16_t titleNumber = 0;
  CountedString<40> name;
  int32_t firstShort = 0;
  int32_t firstFull = 0;
  int16_t firstLine = -1;

  void EncodeTo(uint8_t* out) const;
  static TitleRecord DecodeFrom(const uint8_t* in);
  static TitleRecord Blank() { return TitleRecord{}; }
  bool IsDeleted() const { return name == kDeletedMark; }
};

// TITLE2.NRV, 15 bytes; record n is title n, record 0 the whole database.
struct TitleTotalsRecord {
  static constexpr size_t kSize = 15;
  Real48 totalCost;
  Real48 totalValue;
  uint16_t copies = 0;
  uint8_t avgCondition = 0;

  void EncodeTo(uint8_t* out) const;
  static TitleTotalsRecord DecodeFrom(const uint8_t* in);
  static TitleTotalsRecord Blank() { return TitleTotalsRecord{}; }
};

// TITLE3.NRV, 63 bytes.
struct TitleDescriptionLine {
  static constexpr size_t kSize = 63;
  uint16_t titleNumber = 0;
  CountedString<60> text;

  void EncodeTo(uint8_t* out) const;
  static TitleDescriptionLine DecodeFrom(const uint8_t* in);
  static TitleDescriptionLine Blank() { return TitleDescriptionLine{}; }
};

inline constexpr size_t kCreatorSlots = 7;  // writer, 2 cover, 2 pencils, 2 inks

// MAIN_1.NRV, 30 bytes: an entry without comment and creators.
struct IssueShortRecord {
  static constexpr size_t kSize = 30;
  uint16_t titleNumber = 0;
  CountedString<7> type;
  uint16_t issueNumber = 0;
  Real48 cost;
  Real48 value;
  uint8_t condition = 0;
  uint8_t quantity = 0;
  int32_t next = -1;

  void EncodeTo(uint8_t* out) const;
  static IssueShortRecord DecodeFrom(const uint8_t* in);
  static IssueShortRecord Blank() { return IssueShortRecord{}; }
};

// MAIN_2.NRV, 105 bytes: an entry with a comment and/or creators.
struct IssueFullRecord {
  static constexpr size_t kSize = 105;
  uint16_t titleNumber = 0;
  CountedString<7> type;
  uint16_t issueNumber = 0;
  Real48 cost;
  Real48 value;
  uint8_t condition = 0;
  uint8_t quantity = 0;
  CountedString<60> comment;
  std::array<uint16_t, kCreatorSlots> creators{};
  int32_t next = -1;

  void EncodeTo(uint8_t* out) const;
  static IssueFullRecord DecodeFrom(const uint8_t* in);
  static IssueFullRecord Blank() { return IssueFullRecord{}; }
  // A short record as it would stand in MAIN_2.NRV, every byte as it is.
  static IssueFullRecord FromShort(const IssueShortRecord& r);
};

// The in-memory form of one issue entry: an IssueFullRecord without `next`.
// `condition` holds a grade (normalised when read from a file).
struct IssueEntry {
  uint16_t titleNumber = 0;
  CountedString<7> type;
  uint16_t issueNumber = 0;
  Real48 cost;
  Real48 value;
  uint8_t condition = 0;
  uint8_t quantity = 0;
  CountedString<60> comment;
  std::array<uint16_t, kCreatorSlots> creators{};

  // Short entries (no comment, no creator) live in MAIN_1.NRV.
  bool IsShort() const;
  bool IsDeleted() const { return type == kDeletedMark; }

  // The blank entry: everything 0 or empty, type "*DELETE" (a deleted entry).
  static IssueEntry Blank() {
    IssueEntry e;
    e.type = kDeletedMark;
    return e;
  }
  static IssueEntry FromShort(const IssueShortRecord& r);
  static IssueEntry FromFull(const IssueFullRecord& r);
  // The blank record of the file filled with this entry under title t.
  IssueShortRecord ToShort(uint16_t t) const;
  IssueFullRecord ToFull(uint16_t t) const;
};

// MST_AUTH.NRV and AUTHORS.NRV, 26 bytes.
struct CreatorRecord {
  static constexpr size_t kSize = 26;
  uint16_t number = 0;
  CountedString<23> name;

  void EncodeTo(uint8_t* out) const;
  static CreatorRecord DecodeFrom(const uint8_t* in);
};

// The bytes of a layout's blank record, written wherever a file is created,
// extended or a record cleared.
template <class R>
std::array<uint8_t, R::kSize> BlankImage() {
  std::array<uint8_t, R::kSize> bytes{};
  R::Blank().EncodeTo(bytes.data());
  return bytes;
}

}  // namespace norva
