// The PC character set and its glyphs.
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace norva {
namespace {

// Checks the tables between the PC character set and Unicode in both directions, first on chosen
// characters and then on every byte but 0. The string functions are tested on top of them, with
// text that has no counterpart or is not valid UTF-8, and last the plain ASCII replacements.
TEST(Cp437, GlyphsOfTheControlRangeAndTheUpperHalf) {
  struct {
    unsigned char byte;
    char32_t glyph;
  } cases[] = {
      {1, 0x263A},   {7, 0x2022},   {15, 0x263C},  {16, 0x25BA},  {17, 0x25C4},  {24, 0x2191},
      {25, 0x2193},  {30, 0x25B2},  {31, 0x25BC},  {127, 0x2302}, {128, 0x00C7}, {130, 0x00E9},
      {154, 0x00DC}, {176, 0x2591}, {177, 0x2592}, {178, 0x2593}, {179, 0x2502}, {186, 0x2551},
      {196, 0x2500}, {205, 0x2550}, {201, 0x2554}, {213, 0x2552}, {214, 0x2553}, {219, 0x2588},
      {220, 0x2584}, {223, 0x2580}, {225, 0x00DF}, {250, 0x00B7}, {254, 0x25A0}, {255, 0x00A0},
      {'A', 'A'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
    EXPECT_EQ(UnicodeToCp437(c.glyph), c.byte) << int(c.byte);
  }
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> glyphs;
  // Byte 0 is left out. A set size of 255 then proves that no two of the other bytes share a
  // glyph.
  for (int b = 1; b < 256; ++b) {
    char32_t g = Cp437ToUnicode(static_cast<unsigned char>(b));
    glyphs.insert(g);
    EXPECT_EQ(UnicodeToCp437(g), b) << b;
  }
  EXPECT_EQ(glyphs.size(), 255u);
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

TEST(Cp437, TextsWithoutCounterpartsBecomeQuestionMarks) {
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);
  // The two bytes of the accented e become the single byte 0x82, and the three bytes of the euro
  // sign become one question mark, not three.
  EXPECT_EQ(Utf8ToCp437("caf\xc3\xa9 \xe2\x82\xac!"), "caf\x82 ?!");
  EXPECT_EQ(Utf8ToCp437("\xc3"), "?");      // cut short
  EXPECT_EQ(Utf8ToCp437("a\x80z"), "a?z");  // a stray continuation byte
  EXPECT_EQ(UnicodeToCp437(0x03B2), 225);   // beta typed for sharp s
}

// Line pieces and shades fall back to characters of similar shape, and ASCII stays as it is.
TEST(Cp437, AsciiStandIns) {
  EXPECT_EQ(Cp437ToAscii(130), 'e');
  EXPECT_EQ(Cp437ToAscii(196), '-');
  EXPECT_EQ(Cp437ToAscii(186), '|');
  EXPECT_EQ(Cp437ToAscii(201), '+');
  EXPECT_EQ(Cp437ToAscii(176), '#');
  EXPECT_EQ(Cp437ToAscii(16), '>');
  EXPECT_EQ(Cp437ToAscii('x'), 'x');
}

}  // namespace
}  // namespace norva
