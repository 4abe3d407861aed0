// Money as text with two decimals, byte for byte as std::to_chars(fixed, 2)
// and printf("%.2f") write it: the exact binary value rounded half to even,
// the minus sign kept on a negative value that rounds to zero. Done with
// integer steps, since a listing of a million entries writes two a line.
// Whole numbers too, written in place for the same lines.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace norva {

// Longest text PutFixed2 writes: a finite double's 309 whole digits, sign,
// point and two decimals.
inline constexpr size_t kFixed2Room = 320;

// "00" to "99", two characters each: numbers written two digits a step.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A number written in place without a call: most fields of a line are small.
// Larger ones go to std::to_chars. Room: the type's longest number (10
// characters for 32 bits, 20 for 64).
template <class Unsigned>
inline char* PutNumber(char* p, Unsigned value) {
  static_assert(std::is_unsigned_v<Unsigned>);
  if (static_cast<uint64_t>(value) >= 100000000u)
    return std::to_chars(p, p + std::numeric_limits<Unsigned>::digits10 + 1, value).ptr;
  auto v = static_cast<uint32_t>(value);
  const unsigned digits = v < 10         ? 1
                          : v < 100      ? 2
                          : v < 1000     ? 3
                          : v < 10000    ? 4
                          : v < 100000   ? 5
                          : v < 1000000  ? 6
                          : v < 10000000 ? 7
                                         : 8;
  char* const end = p + digits;
  char* q = end;
  while (v >= 100) {
    const unsigned pair = (v % 100) * 2;
    v /= 100;
    *--q = kDigitPairs[pair + 1];
    *--q = kDigitPairs[pair];
  }
  if (v >= 10) {
    *--q = kDigitPairs[v * 2 + 1];
    *--q = kDigitPairs[v * 2];
  } else {
    *--q = static_cast<char>('0' + v);
  }
  return end;
}

// Writes v at out (kFixed2Room bytes of room) and returns the end.
inline char* PutFixed2(char* out, double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  // v = m * 2^e; below 2^57 a hundred times m shifted fits 64 bits.
  const int e = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) m |= uint64_t{1} << 52;
  if (biased == 0x7ff || e > 4)
    return std::to_chars(out, out + kFixed2Room, v, std::chars_format::fixed, 2).ptr;
  const uint64_t hundredfold = m * 100;  // below 2^60
  uint64_t cents;
  if (e >= 0) {
    cents = hundredfold << e;
  } else if (-e >= 61) {
    cents = 0;  // below half a cent
  } else {
    const int k = -e;
    cents = hundredfold >> k;
    const uint64_t rest = hundredfold & ((uint64_t{1} << k) - 1);
    const uint64_t half = uint64_t{1} << (k - 1);
    if (rest > half || (rest == half && (cents & 1) != 0)) ++cents;
  }
  char* p = out;
  if (bits >> 63) *p++ = '-';
  // Most amounts have few whole digits: written from the right in place,
  // two digits a step.
  if (cents < 100000000) {
    auto n = static_cast<uint32_t>(cents);
    const unsigned digits = n < 1000       ? 3
                            : n < 10000    ? 4
                            : n < 100000   ? 5
                            : n < 1000000  ? 6
                            : n < 10000000 ? 7
                                           : 8;
    char* const end = p + digits + 1;
    std::memcpy(end - 2, kDigitPairs + 2 * (n % 100), 2);
    end[-3] = '.';
    n /= 100;
    char* q = end - 3;
    while (n >= 100) {
      q -= 2;
      std::memcpy(q, kDigitPairs + 2 * (n % 100), 2);
      n /= 100;
    }
    if (n >= 10) {
      std::memcpy(q - 2, kDigitPairs + 2 * n, 2);
    } else {
      q[-1] = static_cast<char>('0' + n);
    }
    return end;
  }
  p = std::to_chars(p, p + 24, cents / 100).ptr;
  const auto c = static_cast<unsigned>(cents % 100);
  p[0] = '.';
  p[1] = static_cast<char>('0' + c / 10);
  p[2] = static_cast<char>('0' + c % 10);
  return p + 3;
}

}  // namespace norva
