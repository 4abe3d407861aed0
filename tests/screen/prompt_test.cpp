// Message boxes, the space and Esc prompts, plain console text and the way a
// program ends.
#include "screen/prompt.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "screen/console.h"
#include "screen/keys.h"
#include "screen/program.h"
#include "screen/screen.h"
#include "store/runtime_error.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using test::HeadlessScreen;
namespace k = key;

// The OnRead hook runs inside the key read, so the copied image shows the box while it waits;
// taken after the call it would show only the restored screen.
TEST(MessageBox, FramedTextAtItsPlaceUntilAKey) {
  HeadlessScreen h;
  ScreenImage before = h.Image();
  ScreenImage shown;
  h.script().OnRead([&](Screen& s, int) { shown = s.Image(); });
  h.Key('x');
  // The text has 22 characters and the frame adds one on each side, so a box placed at column 28
  // is 24 wide and ends at column 51. The text row is 24, between the frame rows 23 and 25.
  EXPECT_EQ(
      MessageBoxWait(h.screen(), 28, 23, " Drive/path not found ", Attr(kLightGrey, kBlack), 3),
      'x');
  // Corner codes 214 and 189 with 186 (0xBA) sides are frame style 3. RowText is indexed from 0,
  // so offset 27 is column 28.
  EXPECT_EQ(shown.At(28, 23).ch, 214);
  EXPECT_EQ(shown.RowText(24).substr(27, 24), "\xba Drive/path not found \xba");
  EXPECT_EQ(shown.At(51, 25).ch, 189);
  EXPECT_EQ(h.Image().cells, before.cells);
}

// A refused key costs one more read with the box up again: for x, Esc, space the space prompt is
// read three times. Esc is refused by the space prompt and space by the Esc prompt, so neither key
// closes both.
TEST(KeyPrompt, WaitsForItsKeyAndShowsTheBoxAgain) {
  struct Case {
    KeyPrompt prompt;
    std::vector<int> keys;
    int boxesShown;
  } cases[] = {
      {SpacePrompt(52, 23, Attr(kYellow, kBlack)), {' '}, 1},
      {SpacePrompt(52, 23, Attr(kYellow, kBlack)), {'x', k::kEsc, ' '}, 3},
      {EscPrompt(54, 23, Attr(kYellow, kBlack)), {' ', 'q', k::kEsc}, 3},
  };
  for (Case& c : cases) {
    HeadlessScreen h;
    int shown = 0;
    // Only reads with the text on row 24, the middle row of a box placed at row 23, are counted. A
    // read made while the box was down would leave the count short.
    h.script().OnRead([&](Screen& s, int) {
      if (s.Image().RowText(24).find(c.prompt.text) != std::string::npos) ++shown;
    });
    for (int key : c.keys) h.Key(key);
    EXPECT_EQ(RunKeyPrompt(h.screen(), c.prompt), c.keys.back());
    EXPECT_EQ(shown, c.boxesShown) << c.prompt.text;
    // FindRow gives 0 when no row holds the text, so the closed prompt has left nothing on screen.
    EXPECT_EQ(h.FindRow(c.prompt.text), 0);
  }
}

// Three reads are expected: x is refused with the box up, y is read by the pause, and the space
// closes the prompt with the box up again. Only the middle read depends on hideDuringPause.
TEST(KeyPrompt, BoxIsDownDuringThePauseUnlessItStays) {
  for (bool stays : {false, true}) {
    KeyPrompt p = SpacePrompt(26, 23, Attr(kCyan, kBlack));
    p.hideDuringPause = !stays;
    HeadlessScreen h;
    std::vector<bool> boxUp;
    h.script().OnRead([&](Screen& s, int) {
      boxUp.push_back(s.Image().RowText(24).find(p.text) != std::string::npos);
    });
    h.Key('x');
    h.TypeAhead({'y'});  // read by the pause
    h.Key(' ');
    EXPECT_EQ(RunKeyPrompt(h.screen(), p), ' ');
    EXPECT_EQ(boxUp, (std::vector<bool>{true, stays, true})) << stays;
  }
}

TEST(KeyPrompt, AKeyDuringThePauseIsUsedUp) {
  KeyPrompt p = SpacePrompt(52, 23, Attr(kYellow, kBlack));
  // Either key may close this prompt, yet the y typed ahead is neither returned nor left over:
  // Left() must be 0 at the end.
  p.closeKeys = {' ', k::kEsc};
  HeadlessScreen h;
  h.Key('x');
  h.TypeAhead({'y'});  // typed during the pause
  h.Key(' ');
  EXPECT_EQ(RunKeyPrompt(h.screen(), p), ' ');
  EXPECT_EQ(h.script().Left(), 0u);

  KeyPrompt fixed = EscPrompt(54, 23, Attr(kYellow, kBlack));
  HeadlessScreen f;
  f.Key('x');
  f.TypeAhead({'y'});  // a fixed pause leaves it for the prompt, which refuses it too
  f.Key(k::kEsc);
  int reads = 0;
  f.script().OnRead([&](Screen&, int) { ++reads; });
  EXPECT_EQ(RunKeyPrompt(f.screen(), fixed), k::kEsc);
  // The reads are x, y and Esc, one each; a y thrown away unread would make it two.
  EXPECT_EQ(reads, 3);
}

TEST(Console, WritesOnAndScrollsAtTheBottom) {
  HeadlessScreen h;
  Console c(h.screen(), Attr(kLightGrey, kBlack));
  c.GoTo(1, 24);
  c.WriteLine("line 24");
  c.WriteLine("line 25");
  c.Write("next");
  EXPECT_EQ(h.TrimmedRow(23), "line 24");
  EXPECT_EQ(h.TrimmedRow(24), "line 25");
  EXPECT_EQ(h.TrimmedRow(25), "next");
  EXPECT_EQ(c.Col(), 5);
  // Columns 78 to 80 take "abc"; the "d" has no room left and goes on at column 1 of row 4.
  c.GoTo(78, 3);
  c.Write("abcd");
  EXPECT_EQ(h.Text(78, 3, 3), "abc");
  EXPECT_EQ(h.Text(1, 4, 1), "d");
}

// Fixes the size at 80 columns by 25 rows and turns off signal handling and locale setup, so that
// a run depends on neither the terminal the tests are started from nor changes to the state of the
// test process.
ScreenOptions Headless(FILE* in, FILE* out) {
  ScreenOptions o;
  o.in = in;
  o.out = out;
  o.termType = "xterm-256color";
  o.handleSignals = false;
  o.setLocale = false;
  o.terminalSize = [] { return std::pair<int, int>(80, 25); };
  return o;
}

// Three ways to end are covered: a plain return with queued output, a ProgramExit with its own
// code and text, and a RuntimeError, which gives code 1 and the error line. The screen itself is
// drawn to /dev/null, so the captured stdout holds just the closing text.
TEST(RunScreenProgram, EndsPrintAfterTheTerminalIsRestored) {
  FILE* in = fopen("/dev/null", "r");
  FILE* out = fopen("/dev/null", "w");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  struct Case {
    std::function<int(Screen&)> body;
    int code;
    std::string printed;
  } cases[] = {
      {[](Screen& s) {
         s.QueueOutput("queued\n");
         return 0;
       },
       0, "queued\n"},
      {[](Screen&) -> int { throw ProgramExit(4, "NORVA INVENTORY SYSTEM cancelled...\a\n"); }, 4,
       "NORVA INVENTORY SYSTEM cancelled...\a\n"},
      {[](Screen&) -> int { throw RuntimeError(kErrWriteFailed, "MAIN_1.NRV"); }, 1,
       "Runtime error 101 at MAIN_1.NRV\n"},
  };
  // All cases share the two streams, so RunScreenProgram must leave them open; they are closed
  // once, after the loop.
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    int code = RunScreenProgram(Headless(in, out), c.body);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(code, c.code);
  }
  fclose(in);
  fclose(out);
}

}  // namespace
}  // namespace norva
