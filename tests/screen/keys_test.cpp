// The key reader: terminal bytes to the system's codes, the key hook,
// type-ahead and timed reads.
#include "screen/keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/screen.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using test::HeadlessOptions;
using test::HeadlessScreen;
namespace k = key;

// All cases go through one screen, so bytes left by one sequence would turn up in the next. The
// short second read catches that at the case that caused it: it must find nothing, where a
// half-used sequence would give its tail as a key.
TEST(KeyReader, TerminalSequencesBecomeSystemCodes) {
  struct {
    const char* bytes;
    int code;
  } cases[] = {
      {"\033OP", k::kF1},
      {"\033OQ", k::kF2},
      {"\033[15~", k::F(5)},
      {"\033[21~", k::kF10},
      {"\0331", k::kF1},
      {"\0335", k::F(5)},
      {"\0330", k::kF10},
      {"\033[A", k::kUp},
      {"\033[B", k::kDown},
      {"\033[D", k::kLeft},
      {"\033[C", k::kRight},
      {"\033[H", k::kHome},
      {"\033[F", k::kEnd},
      {"\033[5~", k::kPgUp},
      {"\033[6~", k::kPgDn},
      {"\033[2~", k::kIns},
      {"\033[3~", k::kDel},
      {"\033[Z", k::kShiftTab},
      {"\r", k::kEnter},
      {"\n", k::kEnter},
      {"\t", k::kTab},
      {"\x7f", k::kBackspace},
      {"\x08", k::kBackspace},
      {"\x02", k::Ctrl('B')},
      {"\x03", k::Ctrl('C')},
      {"\x1a", k::Ctrl('Z')},
      {"a", 'a'},
      {"~", '~'},
      {"\xc3\xa9", k::FromByte(130)},
      {"\xe2\x96\x91", k::FromByte(176)},
      {"\033[<0;10;5M", k::kMouseLeftButton},
      {"\033[<2;10;5M", k::kMouseRightButton},
      {"\033[<64;10;5M", k::kMouseUp},
      {"\033[<65;10;5M", k::kMouseDown},
  };
  HeadlessOptions o;
  o.rawInput = true;
  HeadlessScreen h(o);
  for (const auto& c : cases) {
    h.SendBytes(c.bytes);
    EXPECT_EQ(h.screen().ReadKeyWithin(2000), c.code) << k::Name(c.code);
    EXPECT_EQ(h.screen().ReadKeyWithin(20), k::kNone) << k::Name(c.code);  // nothing left over
  }
}

// The order of the cases matters, because a move is judged against the place the report before it
// left. From the press at column 10, row 10, row 9 gives Up and row 11 Down. The last move goes
// from 8,11 to 12,12, four columns and one row, and gives Right alone.
TEST(KeyReader, MouseMovementGivesDirectionKeysWhenAskedFor) {
  HeadlessOptions o;
  o.rawInput = true;
  o.mouseMotion = true;
  HeadlessScreen h(o);
  struct {
    const char* bytes;
    int code;
  } moves[] = {
      {"\033[<0;10;10M", k::kMouseLeftButton},  // a press also sets the place
      {"\033[<35;10;9M", k::kMouseUp},         {"\033[<35;10;11M", k::kMouseDown},
      {"\033[<35;8;11M", k::kMouseLeft},       {"\033[<35;12;12M", k::kMouseRight},
  };
  for (const auto& m : moves) {
    h.SendBytes(m.bytes);
    EXPECT_EQ(h.screen().ReadKeyWithin(2000), m.code) << k::Name(m.code);
  }
}

TEST(KeyReader, EscAloneArrivesWithoutWaitingForMore) {
  HeadlessOptions o;
  o.rawInput = true;
  HeadlessScreen h(o);
  // This byte also begins the function and cursor key sequences, so the reader can settle on Esc
  // only once no further byte is at hand.
  h.SendBytes("\033");
  EXPECT_EQ(h.screen().ReadKeyWithin(2000), k::kEsc);
}

TEST(KeyReader, KeysRightAfterEscAreKeysOfTheirOwn) {
  // A terminal (or a slow reader) may deliver Esc together with what was
  // typed next; only Esc and a digit stand for an F-key.
  struct {
    const char* bytes;
    std::vector<int> codes;
  } cases[] = {
      {"\033\033[A", {k::kEsc, k::kUp}}, {"\033\033OA", {k::kEsc, k::kUp}},
      {"\033\033", {k::kEsc, k::kEsc}},  {"\033x", {k::kEsc, 'x'}},
      {"\033\r", {k::kEsc, k::kEnter}},  {"\033\033OP", {k::kEsc, k::kF1}},
  };
  HeadlessOptions o;
  o.rawInput = true;
  HeadlessScreen h(o);
  for (const auto& c : cases) {
    h.SendBytes(c.bytes);
    std::vector<int> got;
    // Takes just as many keys as the case expects; the short read below then shows that the burst
    // held no more.
    for (size_t i = 0; i < c.codes.size(); ++i) got.push_back(h.screen().ReadKeyWithin(2000));
    EXPECT_EQ(got, c.codes) << k::Name(c.codes.back());
    EXPECT_EQ(h.screen().ReadKeyWithin(20), k::kNone);
  }
}

TEST(KeyReader, CharactersOutsideThePcSetAreRefusedWithTheBeep) {
  HeadlessOptions o;
  o.rawInput = true;
  HeadlessScreen h(o);
  // The literal is split because b is a hex digit and would otherwise be taken into the escape
  // before it. The three refused bytes count as one character: one beep, and the same read goes on
  // to return b.
  h.SendBytes(
      "\xe2\x82\xac"
      "b");  // the euro sign, then b
  EXPECT_EQ(h.screen().ReadKeyWithin(2000), 'b');
  EXPECT_EQ(h.screen().ShortBeeps(), 1);
  // Looking for a waiting key takes nothing away.
  h.SendBytes("\xc3\xa9\033OP");
  // Both keys came in one burst, so a key must still be pending after the first read and none
  // after the second.
  EXPECT_TRUE(h.screen().KeyPending());
  EXPECT_EQ(h.screen().ReadKeyWithin(2000), k::FromByte(130));
  EXPECT_TRUE(h.screen().KeyPending());
  EXPECT_EQ(h.screen().ReadKeyWithin(2000), k::kF1);
  EXPECT_FALSE(h.screen().KeyPending());
}

TEST(KeyReader, PlainLocaleRefusesBytesBeyondAscii) {
  HeadlessOptions o;
  o.rawInput = true;
  o.glyphs = false;
  HeadlessScreen h(o);
  // Split for the same reason as above, since c is a hex digit too. A pending key is therefore no
  // promise that the next read returns that byte: here it is refused with a beep and c comes
  // instead.
  h.SendBytes(
      "\xe9"
      "c");
  EXPECT_TRUE(h.screen().KeyPending());  // a byte waits, whatever it is
  EXPECT_EQ(h.screen().ReadKeyWithin(2000), 'c');
  EXPECT_EQ(h.screen().ShortBeeps(), 1);
  // The sequence consists of ASCII bytes only, so it decodes in a plain locale as well.
  h.SendBytes("\033OP");
  EXPECT_TRUE(h.screen().KeyPending());
  EXPECT_EQ(h.screen().ReadKeyWithin(2000), k::kF1);
}

TEST(KeyHook, SeesEveryKeyAndHandsItOn) {
  HeadlessScreen h;
  Screen& s = h.screen();
  std::vector<int> hooked;
  s.SetKeyHook([&](Screen& scr, int key) {
    // Recorded before the nested read, so the order in the list is the order in which the hook was
    // called.
    hooked.push_back(key);
    if (key == k::kF1) {
      EXPECT_EQ(scr.ReadKey(), 'x');  // a key read inside the hook
    }
  });
  // The x is used up inside the hook while F1 is being handled, so the third read outside gets
  // Esc. It is also missing from the recorded keys: a read made within the hook does not call the
  // hook again.
  h.Keys({'a', k::kF1, 'x', k::kEsc});
  EXPECT_EQ(s.ReadKey(), 'a');
  EXPECT_EQ(s.ReadKey(), k::kF1);
  EXPECT_EQ(s.ReadKey(), k::kEsc);
  EXPECT_EQ(hooked, (std::vector<int>{'a', k::kF1, k::kEsc}));
  // Setting a hook hands back the one before it, and a null hook turns hooking off, so the b below
  // leaves the count at 3.
  KeyHook old = s.SetKeyHook(nullptr);
  EXPECT_TRUE(static_cast<bool>(old));
  h.Keys({'b'});
  EXPECT_EQ(s.ReadKey(), 'b');
  EXPECT_EQ(hooked.size(), 3u);
}

TEST(KeyReader, TypeAheadIsFlushedAndEndsTimedWaits) {
  HeadlessScreen h;
  Screen& s = h.screen();
  // Keys given as type-ahead are already waiting, while the 3 stands for a key typed later. The
  // flush drops 1 and 2 only, and the timed read passes over the 3, which a plain read then gets.
  h.TypeAhead({'1', '2'});
  h.Key('3');
  EXPECT_TRUE(s.KeyPending());
  s.FlushTypeAhead();
  EXPECT_FALSE(s.KeyPending());
  EXPECT_EQ(s.ReadKeyWithin(500), k::kNone);  // a key typed later does not end a pause
  EXPECT_EQ(s.ReadKey(), '3');
  h.TypeAhead({'4'});
  EXPECT_EQ(s.ReadKeyWithin(500), '4');
  // With the script used up a plain read throws instead of waiting for ever.
  EXPECT_THROW(s.ReadKey(), test::ScriptEnded);
}

TEST(Delays, FastModeShortensEveryDelay) {
  HeadlessScreen h;
  Screen& s = h.screen();
  EXPECT_TRUE(s.FastDelays());
  // The two bounds together say that a fast delay is shorter but does not vanish.
  EXPECT_LT(s.ScaledDelay(1234), 1234);
  EXPECT_GT(s.ScaledDelay(1234), 0);
  s.SetFastDelays(false);
  EXPECT_EQ(s.ScaledDelay(1234), 1234);
  EXPECT_EQ(s.ScaledDelay(0), 0);
}

TEST(KeyNames, ReadableNames) {
  EXPECT_EQ(k::Name(k::kF10), "F10");
  EXPECT_EQ(k::Name(k::Ctrl('E')), "Ctrl-E");
  EXPECT_EQ(k::Name(k::kShiftTab), "Shift-Tab");
  EXPECT_EQ(k::Name(k::FromByte(130)), "Char-130");
  EXPECT_TRUE(k::IsChar(k::FromByte(130)));
  EXPECT_FALSE(k::IsChar(k::kF1));
  // CharByte undoes FromByte, here for a byte above 127.
  EXPECT_EQ(k::CharByte(k::FromByte(200)), 200);
  EXPECT_EQ(k::MouseAsKey(k::kMouseRightButton), k::kEsc);
  EXPECT_EQ(k::MouseAsKey(k::kMouseLeftButton), k::kEnter);
}

}  // namespace
}  // namespace norva
