/*
 * Pins the byte layout of the stored records and of the two field types they are built from, a
 * six-byte real and a counted string. Expected bytes are written out by hand, so a matching
 * mistake in encoder and decoder still shows. The real is tested first, including its faster
 * readers against the plain one, then the string, then whole records that place such fields at
 * fixed offsets. Several tests also require that bytes with no effect on the value survive
 * decoding and encoding.
 */
#include "store/records.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Bytes;

Bytes RealBytes(const Real48& r) { return Bytes(r.bytes().begin(), r.bytes().end()); }

struct RealCase {
  double value;
  Bytes bytes;
};

// Byte 0 is the exponent, with 0x81 standing for 2^0; the top bit of byte 5 is the sign and the
// other 39 bits are the fraction after an implied 1. So 0.75 is 1.5 * 2^-1: exponent 0x80, and
// 0x40 in byte 5 for the half.
TEST(Real48, KnownEncodingsBothWays) {
  const RealCase cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0}},     {0.75, {0x80, 0, 0, 0, 0, 0x40}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},     {99999.99, {0x91, 0x52, 0xB8, 0xFE, 0x4F, 0x43}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}}, {0.0, {0, 0, 0, 0, 0, 0}},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(RealBytes(Real48::FromDouble(c.value)), c.bytes) << c.value;
    Real48 r = Real48::DecodeFrom(c.bytes.data());
    if (c.value == 99999.99)
      EXPECT_NEAR(r.ToDouble(), c.value, 1e-8);  // nearest Real48, not the decimal
    else
      EXPECT_EQ(r.ToDouble(), c.value);
  }
}

TEST(Real48, ZeroExponentReadsZeroWhateverTheRest) {
  const uint8_t raw[] = {0x00, 0x12, 0x34, 0x56, 0x78, 0xFF};
  Real48 r = Real48::DecodeFrom(raw);
  EXPECT_EQ(r.ToDouble(), 0.0);
  uint8_t out[6];
  r.EncodeTo(out);
  EXPECT_EQ(Bytes(out, out + 6), Bytes(raw, raw + 6));  // kept as read
}

// The reader that loads eight bytes gives the six-byte reader's double, bit
// for bit, whatever the six bytes and the two behind them: the sign, every
// mantissa bit, the exponent's ends and zero exponents with bits set.
TEST(Real48, EightByteReadAgreesBitForBit) {
  std::vector<std::array<uint8_t, 8>> cases = {
      {0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {1, 0, 0, 0, 0, 0, 0xFF, 0xFF},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x55},
      {0x81, 0, 0, 0, 0, 0x80, 0, 0},
      {0x81, 1, 0, 0, 0, 0, 0, 0},
      {0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C, 0x12, 0x34},
  };
  // A fixed seed repeats the same 20000 patterns on each run, so a failure can be reproduced.
  uint64_t seed = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    std::array<uint8_t, 8> b;
    std::memcpy(b.data(), &seed, 8);
    cases.push_back(b);
  }
  for (const auto& b : cases) {
    // Compared as integers because 0.0 == -0.0 as doubles, which would hide a wrong sign on a
    // zero.
    const uint64_t six = std::bit_cast<uint64_t>(Real48ValueAt(b.data()));
    const uint64_t eight = std::bit_cast<uint64_t>(Real48ValueWithRoomAt(b.data()));
    EXPECT_EQ(eight, six) << std::hex << int{b[0]} << " " << int{b[5]} << " " << int{b[1]};
  }
}

#if defined(__SSE2__)
// The reader of two fields at once gives each field's double bit for bit,
// the same edge cases in either lane beside any other field.
TEST(Real48, PairReadAgreesBitForBitInBothLanes) {
  std::vector<std::array<uint8_t, 6>> fields = {
      {0, 0, 0, 0, 0, 0},
      {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {1, 0, 0, 0, 0, 0},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x81, 0, 0, 0, 0, 0x80},
      {0x81, 1, 0, 0, 0, 0},
      {0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C},
  };
  uint64_t seed = 0x2545F4914F6CDD1Du;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    std::array<uint8_t, 6> f;
    std::memcpy(f.data(), &seed, 6);
    fields.push_back(f);
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    // Each field first and second, beside the next one and with bytes set
    // behind the pair.
    const auto& a = fields[i];
    // The partner index steps by 7, so field 0 meets field 1 and field 1 meets field 8. With 2008
    // fields no field meets itself, and each serves as partner once.
    const auto& b = fields[(i * 7 + 1) % fields.size()];
    for (bool swap : {false, true}) {
      // Two packed six-byte fields take 12 bytes; the last two are the room the reader may load
      // beyond them, filled so that any leak into the second lane shows.
      uint8_t bytes[14] = {};
      std::memcpy(bytes, (swap ? b : a).data(), 6);
      std::memcpy(bytes + 6, (swap ? a : b).data(), 6);
      bytes[12] = 0xA5;
      bytes[13] = 0x5A;
      // _mm_store_pd needs a 16-byte aligned target. Lane 0 must hold the field at offset 0, lane
      // 1 the one at offset 6.
      alignas(16) double lanes[2];
      _mm_store_pd(lanes, Real48PairWithRoomAt(bytes));
      for (int k = 0; k < 2; ++k)
        EXPECT_EQ(std::bit_cast<uint64_t>(lanes[k]),
                  std::bit_cast<uint64_t>(Real48ValueAt(bytes + 6 * k)))
            << "field " << i << " lane " << k;
    }
  }
}
#endif

TEST(Real48, RoundsToNearestAndRoundTripsExactly) {
  // Every money value in cents survives encode/decode to the cent.
  for (int cents = 0; cents <= 10000000; cents += 7919) {
    double v = cents / 100.0;
    // The tolerance is relative, since the spacing of values grows with the exponent. At zero it
    // is 0, so zero must come back exactly.
    EXPECT_NEAR(Real48::FromDouble(v).ToDouble(), v, v * std::ldexp(1.0, -39)) << v;
  }
  // A value halfway between two Real48 values rounds to even; just above
  // rounds up.
  double ulp = std::ldexp(1.0, -39);
  // The tie lies between 1.0, whose last fraction bit is 0, and 1.0 + ulp, whose last bit is 1, so
  // 1.0 wins. The next line adds an eighth, making 5/8 of a step, which is nearer the upper value.
  EXPECT_EQ(Real48::FromDouble(1.0 + ulp / 2).ToDouble(), 1.0);
  EXPECT_EQ(Real48::FromDouble(1.0 + ulp / 2 + ulp / 8).ToDouble(), 1.0 + ulp);
  // Rounding up a mantissa of all ones carries into the exponent.
  EXPECT_EQ(Real48::FromDouble(2.0 - ulp / 4).ToDouble(), 2.0);
  // Any Real48 decodes to a double that encodes to the same bytes.
  const uint8_t raw[] = {0x85, 0xAB, 0xCD, 0xEF, 0x01, 0xA3};
  // Exact because a double's 52 fraction bits and wider exponent hold any 39-bit fraction without
  // rounding.
  Real48 r = Real48::DecodeFrom(raw);
  EXPECT_EQ(Real48::FromDouble(r.ToDouble()), r);
}

// NaN and magnitudes below the smallest exponent become zero. Magnitudes that are too large stay
// large and keep their sign, instead of wrapping round to a small exponent.
TEST(Real48, OutOfRangeValuesAreDefined) {
  EXPECT_EQ(Real48::FromDouble(std::nan("")).ToDouble(), 0.0);
  EXPECT_EQ(Real48::FromDouble(1e-60).ToDouble(), 0.0);
  double big = Real48::FromDouble(1e300).ToDouble();
  EXPECT_GT(big, 1e37);
  EXPECT_EQ(Real48::FromDouble(-1e300).ToDouble(), -big);
}

TEST(CountedString, LeftOverBytesSurviveARoundTrip) {
  const uint8_t raw[8] = {3, 'A', 'B', 'C', 'x', 'y', 'z', 'w'};
  auto s = CountedString<7>::DecodeFrom(raw);
  EXPECT_EQ(s.view(), "ABC");
  uint8_t out[8];
  s.EncodeTo(out);
  EXPECT_EQ(Bytes(out, out + 8), Bytes(raw, raw + 8));
  // Assigning a shorter text rewrites the count and the one character used; the old B and C stay
  // behind it. Comparing whole encoded records therefore also compares these leftovers.
  s.Assign("Q");
  s.EncodeTo(out);
  EXPECT_EQ(Bytes(out, out + 8), (Bytes{1, 'Q', 'B', 'C', 'x', 'y', 'z', 'w'}));
}

// The view is limited to the three bytes that exist, while the stored count of 200 is written back
// unchanged, so merely reading and rewriting a record does not alter it.
TEST(CountedString, DamagedLengthReadsAsCapacity) {
  const uint8_t raw[4] = {200, 'A', 'B', 'C'};
  auto s = CountedString<3>::DecodeFrom(raw);
  EXPECT_EQ(s.view(), "ABC");
  uint8_t out[4];
  s.EncodeTo(out);
  EXPECT_EQ(out[0], 200);
}

TEST(CountedString, OrderIsByteWiseWithPrefixFirst) {
  using S = CountedString<7>;
  EXPECT_LT(S("AN"), S("ANN"));
  EXPECT_LT(S("ANN"), S("B"));
  EXPECT_LT(S(""), S("A"));
  EXPECT_LT(S("Z"), S("a"));                  // case counts: upper before lower
  // Bytes must compare as unsigned: as a signed char, 0x80 would be negative and sort before A.
  EXPECT_LT(S("A"), S("\x80"));               // bytes above 127 sort last
  EXPECT_EQ(S("TOOLONGNAME"), S("TOOLONG"));  // cut to capacity
}

TEST(Records, BlankRecordsAreExact) {
  auto bytes = [](const auto& r) {
    // The size comes from the record type, so comparing with a literal length also pins kSize. The
    // decay strips the const reference, through which the static member could not be named.
    Bytes b(std::decay_t<decltype(r)>::kSize);
    r.EncodeTo(b.data());
    return b;
  };
  Bytes title(53, 0);
  // Only the last field, firstLine, is blank as all ones; the two links before it are blank as
  // zero. The issue records likewise end in four 0xFF bytes.
  title[51] = title[52] = 0xFF;
  EXPECT_EQ(bytes(TitleRecord::Blank()), title);
  EXPECT_EQ(bytes(TitleTotalsRecord::Blank()), Bytes(15, 0));
  EXPECT_EQ(bytes(TitleDescriptionLine::Blank()), Bytes(63, 0));
  Bytes shortRec(30, 0);
  for (int i = 26; i < 30; ++i) shortRec[i] = 0xFF;
  EXPECT_EQ(bytes(IssueShortRecord::Blank()), shortRec);
  Bytes fullRec(105, 0);
  for (int i = 101; i < 105; ++i) fullRec[i] = 0xFF;
  EXPECT_EQ(bytes(IssueFullRecord::Blank()), fullRec);
}

TEST(Records, FieldsLandAtTheirOffsetsLittleEndian) {
  IssueFullRecord r;
  r.titleNumber = 0x0102;
  r.type = "AB";
  r.issueNumber = 0x0304;
  r.cost = Real48::FromDouble(1.0);
  r.value = Real48::FromDouble(0.5);
  r.condition = 7;
  r.quantity = 9;
  r.comment = "HI";
  // Distinct values in the first and last of the seven slots pin both ends of the array, at
  // offsets 87 and 99.
  r.creators = {0x1011, 0, 0, 0, 0, 0, 0x2022};
  r.next = 0x05060708;
  Bytes b(105);
  r.EncodeTo(b.data());
  Bytes want(105, 0);
  // Fields are packed without padding. The type starts at 2 and the issue number at 10, so the
  // string takes its count byte plus seven characters; the comment, from 26 to 86, takes its count
  // plus sixty.
  want[0] = 0x02, want[1] = 0x01;
  want[2] = 2, want[3] = 'A', want[4] = 'B';
  want[10] = 0x04, want[11] = 0x03;
  want[12] = 0x81;
  want[18] = 0x80;
  want[24] = 7, want[25] = 9;
  want[26] = 2, want[27] = 'H', want[28] = 'I';
  want[87] = 0x11, want[88] = 0x10;
  want[99] = 0x22, want[100] = 0x20;
  want[101] = 0x08, want[102] = 0x07, want[103] = 0x06, want[104] = 0x05;
  EXPECT_EQ(b, want);
  // Encoding the decoded record again covers the decoder for all fields at once, unused string
  // bytes included.
  IssueFullRecord back = IssueFullRecord::DecodeFrom(b.data());
  Bytes again(105);
  back.EncodeTo(again.data());
  EXPECT_EQ(again, b);

  TitleRecord t;
  t.titleNumber = 0xFFFE;
  t.name = "X";
  // A negative link is stored in two's complement, so -2 becomes FE FF FF FF at offset 43.
  t.firstShort = -2;
  t.firstFull = 0x11223344;
  t.firstLine = 0x0506;
  Bytes tb(53);
  t.EncodeTo(tb.data());
  EXPECT_EQ(tb[0], 0xFE);
  EXPECT_EQ(tb[2], 1);
  EXPECT_EQ(tb[3], 'X');
  EXPECT_EQ(Bytes(tb.begin() + 43, tb.end()),
            (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x44, 0x33, 0x22, 0x11, 0x06, 0x05}));

  // Bytes 6 to 11, between the total cost and the copies, belong to a field left at its default,
  // which must encode as zero.
  TitleTotalsRecord tt;
  tt.totalCost = Real48::FromDouble(0.75);
  tt.copies = 0x1234;
  tt.avgCondition = 5;
  Bytes ttb(15);
  tt.EncodeTo(ttb.data());
  EXPECT_EQ(ttb, (Bytes{0x80, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0x34, 0x12, 5}));

  CreatorRecord c;
  c.number = 1000;
  c.name = "Doe, J";
  Bytes cb(26);
  c.EncodeTo(cb.data());
  EXPECT_EQ(Bytes(cb.begin(), cb.begin() + 9),
            (Bytes{0xE8, 0x03, 6, 'D', 'o', 'e', ',', ' ', 'J'}));
}

// Grades 1 to 14 pass through, and 65 to 78 lose 64, so 78 gives 14. Anything else reads as 0; the
// cases sit on both sides of each limit.
TEST(Records, ConditionBytesNormalise) {
  const std::pair<uint8_t, uint8_t> cases[] = {{1, 1},  {14, 14}, {65, 1}, {78, 14}, {0, 0},
                                               {15, 0}, {64, 0},  {79, 0}, {255, 0}};
  for (auto [stored, grade] : cases) EXPECT_EQ(NormaliseCondition(stored), grade) << int(stored);
}

// An entry counts as short only without a comment and with the seventh creator unset. That slot is
// cleared again before the comment is set, so each condition is shown to be enough by itself.
TEST(Records, EntryFileChoice) {
  IssueEntry e;
  EXPECT_TRUE(e.IsShort());
  e.creators[6] = 5;
  EXPECT_FALSE(e.IsShort());
  e.creators[6] = 0;
  e.comment = "x";
  EXPECT_FALSE(e.IsShort());
}

}  // namespace
}  // namespace norva
