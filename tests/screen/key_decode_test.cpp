// Key decoding as a function of the bytes alone: sequences of every
// terminal family, Esc and what follows it, sequences cut short, the mouse,
// typed characters in and outside the PC character set.
#include "screen/key_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/keys.h"

namespace norva {
namespace {

namespace k = key;
using Kind = DecodedKey::Kind;

std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::kKey:
      return "key";
    case Kind::kMouse:
      return "mouse";
    case Kind::kDropped:
      return "dropped";
    case Kind::kRefused:
      return "refused";
    case Kind::kIncomplete:
      return "incomplete";
  }
  return "?";
}

TEST(DecodeKey, ByteSequencesGiveTheSystemsCodes) {
  struct Case {
    std::string bytes;
    bool more;  // more bytes may follow at once
    Kind kind;
    int code;
    size_t used;
  };
  const Case cases[] = {
      {"\033OP", true, Kind::kKey, k::kF1, 3},
      {"\033[11~", true, Kind::kKey, k::kF1, 5},
      {"\033[[E", true, Kind::kKey, k::F(5), 4},
      {"\033[21~", true, Kind::kKey, k::kF10, 5},
      {"\0331", true, Kind::kKey, k::kF1, 2},
      {"\0330", true, Kind::kKey, k::kF10, 2},
      {"\033[A", true, Kind::kKey, k::kUp, 3},
      {"\033OA", true, Kind::kKey, k::kUp, 3},
      {"\033[1~", true, Kind::kKey, k::kHome, 4},
      {"\033[4~", false, Kind::kKey, k::kEnd, 4},
      {"\033[6~x", true, Kind::kKey, k::kPgDn, 4},  // the next key stays
      {"\033[Z", true, Kind::kKey, k::kShiftTab, 3},
      {"\033OM", true, Kind::kKey, k::kEnter, 3},
      // Esc alone once nothing more comes; what follows Esc is a key of its own.
      {"\033", true, Kind::kIncomplete, k::kNone, 0},
      {"\033", false, Kind::kKey, k::kEsc, 1},
      {"\033\033[A", true, Kind::kKey, k::kEsc, 1},
      {"\033x", true, Kind::kKey, k::kEsc, 1},
      {"\033\r", true, Kind::kKey, k::kEsc, 1},
      // Cut short: wait for the rest, or take Esc when none comes.
      {"\033[", true, Kind::kIncomplete, k::kNone, 0},
      {"\033[1", true, Kind::kIncomplete, k::kNone, 0},
      {"\033[1", false, Kind::kKey, k::kEsc, 1},
      {"\033[<0;10", true, Kind::kIncomplete, k::kNone, 0},
      // A key of the terminal without a code here goes whole.
      {"\033[15;2~", true, Kind::kDropped, k::kNone, 7},
      {"\033[1;5Dz", true, Kind::kDropped, k::kNone, 6},
      {"\033OX", true, Kind::kDropped, k::kNone, 3},
      // Single bytes.
      {"\r", true, Kind::kKey, k::kEnter, 1},
      {"\n", true, Kind::kKey, k::kEnter, 1},
      {"\t", true, Kind::kKey, k::kTab, 1},
      {"\x7f", true, Kind::kKey, k::kBackspace, 1},
      {"\x08", true, Kind::kKey, k::kBackspace, 1},
      {"\x02", true, Kind::kKey, k::Ctrl('B'), 1},
      {"~", true, Kind::kKey, '~', 1},
      {"ab", true, Kind::kKey, 'a', 1},
      // UTF-8 of the PC character set's upper half; others refused whole.
      {"\xc3\xa9", true, Kind::kKey, k::FromByte(130), 2},
      {"\xe2\x96\x91", true, Kind::kKey, k::FromByte(176), 3},
      {"\xe2\x96", true, Kind::kIncomplete, k::kNone, 0},
      {"\xe2\x96", false, Kind::kRefused, k::kNone, 2},
      {"\xe2\x82\xac", true, Kind::kRefused, k::kNone, 3},  // the euro sign
      {"\xff", true, Kind::kRefused, k::kNone, 1},
  };
  KeyTable table;
  for (const Case& c : cases) {
    DecodedKey d = DecodeKey(c.bytes, table, true, c.more);
    EXPECT_EQ(KindName(d.kind), KindName(c.kind)) << k::Name(c.code) << " more=" << c.more;
    EXPECT_EQ(d.used, c.used) << k::Name(c.code) << " more=" << c.more;
    if (c.kind == Kind::kKey) {
      EXPECT_EQ(d.code, c.code) << k::Name(c.code);
    }
  }
}

TEST(DecodeKey, WithoutUtf8EveryByteBeyondAsciiIsRefusedAlone) {
  KeyTable table;
  DecodedKey d = DecodeKey("\xc3\xa9", table, false, true);
  EXPECT_EQ(d.kind, Kind::kRefused);
  EXPECT_EQ(d.used, 1u);
  EXPECT_EQ(DecodeKey("a", table, false, true).code, 'a');
}

TEST(DecodeKey, MouseReportsInBothForms) {
  struct Case {
    std::string bytes;
    int button, col, row;
    bool release;
    size_t used;
  };
  const Case cases[] = {
      {"\033[<0;10;5M", 0, 10, 5, false, 10},   {"\033[<2;1;25m", 2, 1, 25, true, 10},
      {"\033[<64;80;1M", 64, 80, 1, false, 11}, {"\033[<35;12;12Mx", 35, 12, 12, false, 12},
      {"\033[M !!", 0, 1, 1, false, 6},  // button and place as byte + 32
      {"\033[M#0*", 3, 16, 10, true, 6},
  };
  KeyTable table;
  for (const Case& c : cases) {
    DecodedKey d = DecodeKey(c.bytes, table, true, true);
    ASSERT_EQ(KindName(d.kind), "mouse") << c.bytes.substr(1);
    EXPECT_EQ(d.mouse.button, c.button) << c.bytes.substr(1);
    EXPECT_EQ(d.mouse.col, c.col) << c.bytes.substr(1);
    EXPECT_EQ(d.mouse.row, c.row) << c.bytes.substr(1);
    EXPECT_EQ(d.mouse.release, c.release) << c.bytes.substr(1);
    EXPECT_EQ(d.used, c.used) << c.bytes.substr(1);
  }
}

TEST(DecodeKey, TheTerminalsOwnSequencesCountOverTheCommonOnes) {
  KeyTable table;
  table.Add("\033[11~", k::kNone);  // not F1 on this terminal
  table.Add("\033[24~", k::kF10);
  table.Add("\033[Q", k::kF2);
  EXPECT_EQ(DecodeKey("\033[11~", table, true, true).kind, Kind::kDropped);
  EXPECT_EQ(DecodeKey("\033[24~", table, true, true).code, k::kF10);
  EXPECT_EQ(DecodeKey("\033[Q", table, true, true).code, k::kF2);
  EXPECT_EQ(DecodeKey("\033OP", table, true, true).code, k::kF1);
}

}  // namespace
}  // namespace norva
