/*
 * Checks the byte layout of the two V2 records against images built by hand. An image goes through
 * DecodeFrom, its fields are compared, and EncodeTo must then give back the identical bytes. One
 * test feeds the start of an issue image to IssueShortRecord, which ties the two layouts together,
 * and the last one pins the bytes of a blank title.
 */
#include "store/records_v2.h"

#include <gtest/gtest.h>

#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Bytes;

// Places every field by hand at its offset, so a shifted field shows.
Bytes IssueImage() {
  Bytes b(IssueRecordV2::kSize, 0);
  b[0] = 0x34, b[1] = 0x12;                      // title 0x1234
  b[2] = 3, b[3] = 'a', b[4] = 'N', b[5] = 'n';  // type "aNn"
  b[6] = 'X';                                    // a left-over behind the length
  b[10] = 0x0F, b[11] = 0x27;                    // issue 9999
  // A Real48 has its exponent in the first byte, biased by 129, and the top of its fraction below
  // the sign bit of the last. 0x81 gives 2^0 with no fraction, so 1.0; below, 0x80 gives 2^-1 and
  // 0x40 adds a half, so 1.5 * 0.5 = 0.75.
  b[12] = 0x81;                                  // cost 1.0
  b[18] = 0x80, b[23] = 0x40;                    // value 0.75
  b[24] = 'C';                                   // a letter grade, as stored
  b[25] = 200;
  b[26] = 2, b[27] = 'o', b[28] = 'k';  // comment "ok"
  b[86] = 'Z';                          // the comment's last left-over byte
  return b;
}

Bytes TitleImage() {
  Bytes b(TitleRecordV2::kSize, 0);
  b[0] = 5;
  for (int i = 0; i < 5; ++i) b[1 + i] = static_cast<uint8_t>("Akira"[i]);
  b[41] = 0xFF, b[42] = 0xFF;                              // title 65535
  b[43] = 0xFE, b[44] = 0xFF, b[45] = 0xFF, b[46] = 0xFF;  // copies -2
  b[47] = 0x81;                                            // cost 1.0
  b[53] = 0x80, b[58] = 0x40;                              // value 0.75
  // The set bit lies in the third byte, so a 16-bit read would give 0.
  b[59] = 0x00, b[60] = 0x00, b[61] = 0x01, b[62] = 0x00;  // firstIssue 65536
  return b;
}

TEST(IssueRecordV2, DecodesEveryFieldAndWritesTheSameBytesBack) {
  const Bytes image = IssueImage();
  IssueRecordV2 r = IssueRecordV2::DecodeFrom(image.data());
  EXPECT_EQ(r.titleNumber, 0x1234);
  EXPECT_EQ(r.type.view(), "aNn");
  EXPECT_EQ(r.issueNumber, 9999);
  EXPECT_EQ(r.cost.ToDouble(), 1.0);
  EXPECT_EQ(r.value.ToDouble(), 0.75);
  EXPECT_EQ(r.condition, 'C');
  EXPECT_EQ(r.quantity, 200);
  EXPECT_EQ(r.comment.view(), "ok");
  EXPECT_FALSE(r.IsDeleted());
  // The 0xEE fill makes a byte that EncodeTo leaves unwritten show up in the comparison.
  Bytes out(IssueRecordV2::kSize, 0xEE);
  r.EncodeTo(out.data());
  EXPECT_EQ(out, image);  // left-overs included
}

TEST(IssueRecordV2, FirstBytesAreThoseOfAShortRecord) {
  const Bytes image = IssueImage();
  // Bytes 0 to 25 run from the title number to the quantity. The 0xFF fill takes the place of what
  // a short record holds behind them, which is not compared.
  Bytes shortImage(image.begin(), image.begin() + 26);
  shortImage.resize(IssueShortRecord::kSize, 0xFF);
  IssueShortRecord s = IssueShortRecord::DecodeFrom(shortImage.data());
  IssueRecordV2 v2 = IssueRecordV2::DecodeFrom(image.data());
  EXPECT_EQ(s.titleNumber, v2.titleNumber);
  EXPECT_EQ(s.type, v2.type);
  EXPECT_EQ(s.issueNumber, v2.issueNumber);
  EXPECT_EQ(s.cost, v2.cost);
  EXPECT_EQ(s.value, v2.value);
  EXPECT_EQ(s.condition, v2.condition);
  EXPECT_EQ(s.quantity, v2.quantity);
}

TEST(TitleRecordV2, DecodesEveryFieldAndWritesTheSameBytesBack) {
  const Bytes image = TitleImage();
  TitleRecordV2 r = TitleRecordV2::DecodeFrom(image.data());
  EXPECT_EQ(r.name.view(), "Akira");
  EXPECT_EQ(r.titleNumber, 65535);
  EXPECT_EQ(r.copies, -2);
  EXPECT_EQ(r.totalCost.ToDouble(), 1.0);
  EXPECT_EQ(r.totalValue.ToDouble(), 0.75);
  EXPECT_EQ(r.firstIssue, 65536);
  Bytes out(TitleRecordV2::kSize, 0xEE);
  r.EncodeTo(out.data());
  EXPECT_EQ(out, image);
}

TEST(TitleRecordV2, BlankIsZeroButTheDeletedName) {
  Bytes expected(TitleRecordV2::kSize, 0);
  // The length byte, then the seven characters of the name that IsDeleted must recognise after
  // decoding.
  expected[0] = 7;
  for (int i = 0; i < 7; ++i) expected[1 + i] = static_cast<uint8_t>("*DELETE"[i]);
  Bytes out(TitleRecordV2::kSize, 0xEE);
  TitleRecordV2::Blank().EncodeTo(out.data());
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(TitleRecordV2::DecodeFrom(out.data()).IsDeleted());
}

}  // namespace
}  // namespace norva
