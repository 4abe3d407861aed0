#include "store/money_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "store/records.h"

namespace norva {
namespace {

std::string Reference(double v) {
  char buf[kFixed2Room];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2).ptr);
}

std::string Fast(double v) {
  char buf[kFixed2Room];
  return std::string(buf, PutFixed2(buf, v));
}

// Exact halves round to even, near-halves by their binary value, a negative
// below half a cent keeps its sign; past 2^57 and for inf/NaN the library
// writes it.
TEST(MoneyText, WritesWhatToCharsWrites) {
  const double cases[] = {0.0,
                          -0.0,
                          0.125,
                          0.375,
                          -0.125,
                          2.675,
                          1.005,
                          0.005,
                          -0.004,
                          0.015625,
                          99999.99,
                          100249966.75,
                          std::ldexp(1.0, 56) - 1,
                          std::ldexp(1.0, 57),
                          std::ldexp(1.0, 127),
                          std::ldexp(1.0, -60),
                          std::ldexp(1.0, -61),
                          std::ldexp(3.0, -62),
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double v : cases) EXPECT_EQ(Fast(v), Reference(v)) << v;
  // Every count of digits written in place, their ends included, either sign.
  for (int64_t cents : {int64_t{9}, int64_t{99}, int64_t{999}, int64_t{9999}, int64_t{99999},
                        int64_t{999999}, int64_t{9999999}, int64_t{99999999}})
    for (int64_t c : {cents, cents + 1, cents / 2 + 1})
      for (double v : {c / 100.0, -(c / 100.0)}) EXPECT_EQ(Fast(v), Reference(v)) << v;
  for (int64_t c = 0; c < 100000000; c += 99991) EXPECT_EQ(Fast(c / 100.0), Reference(c / 100.0));
}

// Every kind of value a money field holds (any six bytes read as a Real48)
// and sums of them.
TEST(MoneyText, AgreesOnRandomValues) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    uint8_t raw[6];
    const uint64_t bits = rng();
    for (int k = 0; k < 6; ++k) raw[k] = static_cast<uint8_t>(bits >> (8 * k));
    // Mostly amounts a collection holds: exponents around 2^-10..2^40.
    if (i % 4 != 0) raw[0] = static_cast<uint8_t>(119 + (bits >> 48) % 50);
    const double v = Real48ValueAt(raw);
    ASSERT_EQ(Fast(v), Reference(v)) << v;
    const double sum = v * 3 + std::ldexp(static_cast<double>(rng() >> 11), -30);
    ASSERT_EQ(Fast(sum), Reference(sum)) << sum;
  }
}

}  // namespace
}  // namespace norva
