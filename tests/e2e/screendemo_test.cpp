// The screen layer in a real pseudo-terminal, through its demonstration
// program: glyphs, colours, windows, keys, typed characters, small and
// resized terminals, signals and the way out.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/support/e2e.h"

namespace norva::test {
namespace {

constexpr int kAnsiBlue = 4, kAnsiRed = 1, kAnsiCyan = 6, kAnsiLightGrey = 7, kAnsiWhite = 15;

SessionOptions Demo(std::vector<std::string> args = {}) {
  SessionOptions o;
  o.program = "nvx_screendemo";
  o.args = std::move(args);
  o.env = {{"NORVA_FAST_DELAYS", "1"}};
  o.keyWait = true;
  return o;
}

std::unique_ptr<TermSession> StartAtMenu(SessionOptions o = Demo()) {
  auto s = std::make_unique<TermSession>(o);
  EXPECT_TRUE(s->AtKeyRead("Quit demo")) << s->Dump();
  return s;
}

int ColOf(TermSession& s, int row, const std::string& text) {
  // Columns count glyphs, not bytes.
  std::string r = s.Row(row);
  size_t at = r.find(text);
  if (at == std::string::npos) return 0;
  int col = 1;
  for (size_t i = 0; i < at; ++i) {
    if ((static_cast<unsigned char>(r[i]) & 0xC0) != 0x80) ++col;
  }
  return col;
}

TEST(ScreenDemo, ColourDisplayShowsGlyphsAndColours) {
  auto s = StartAtMenu();
  TermCell shade = s->CellAt(1, 2);
  EXPECT_EQ(shade.glyph, "\u2591");
  EXPECT_EQ(shade.fg, kAnsiWhite);
  EXPECT_EQ(shade.bg, kAnsiBlue);

  int head = s->FindRow("NORVA INVENTORY SYSTEM");
  ASSERT_GT(head, 1);
  TermCell h = s->CellAt(ColOf(*s, head, "NORVA"), head);
  EXPECT_EQ(h.fg, kAnsiWhite);
  EXPECT_EQ(h.bg, kAnsiRed);
  TermCell bar = s->CellAt(ColOf(*s, head, "NORVA"), head - 1);
  EXPECT_EQ(bar.glyph, "\u2580");
  EXPECT_EQ(bar.fg, kAnsiCyan);
  EXPECT_EQ(s->CellAt(ColOf(*s, head, "NORVA"), head + 2).glyph, "\u2500");

  int first = s->FindRow("Windows and frames");
  int marker = ColOf(*s, first, "\u25ba");
  ASSERT_GT(marker, 0) << s->Dump();
  EXPECT_EQ(s->CellAt(marker, first).fg, kAnsiCyan);
  EXPECT_EQ(s->CellAt(marker, first).bg, kAnsiBlue);
  int second = s->FindRow("Form with pictures");
  int f = ColOf(*s, second, "Form");
  EXPECT_EQ(s->CellAt(f, second).fg, kAnsiWhite);  // hot first letter
  EXPECT_EQ(s->CellAt(f + 1, second).fg, kAnsiLightGrey);
  EXPECT_EQ(s->CellAt(f + 1, second).bg, kAnsiRed);
}

TEST(ScreenDemo, MonochromeDisplayUsesAttributesOnly) {
  for (const char* var : {"NORVA_MONO", "NO_COLOR"}) {
    SessionOptions o = Demo();
    o.env[var] = "1";
    auto s = StartAtMenu(o);
    int head = s->FindRow("NORVA INVENTORY SYSTEM");
    int col = ColOf(*s, head, "NORVA");
    TermCell h = s->CellAt(col, head);
    EXPECT_EQ(h.fg, -1) << var;
    EXPECT_EQ(h.bg, -1) << var;
    EXPECT_TRUE(h.reverse && h.bold) << var;  // white on light grey
    int item = s->FindRow("Form with pictures");
    TermCell body = s->CellAt(ColOf(*s, item, "Form") + 1, item);
    EXPECT_TRUE(body.reverse && !body.bold) << var;  // black on light grey
    int cur = s->FindRow("Windows and frames");
    TermCell hi = s->CellAt(ColOf(*s, cur, "Windows") + 1, cur);
    EXPECT_TRUE(hi.bold && !hi.reverse) << var;  // white on black
  }
}

TEST(ScreenDemo, ClosingEachWindowRestoresTheScreenBeneath) {
  auto s = StartAtMenu();
  s->Type("w");
  ASSERT_TRUE(s->AtKeyRead("Windows open: 0 "));
  // Rows 1-24; row 25 carries the changing status line.
  auto picture = [&] {
    auto cells = s->Cells();
    cells.resize(24);
    return cells;
  };
  auto same = [](const std::vector<std::vector<TermCell>>& a,
                 const std::vector<std::vector<TermCell>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t r = 0; r < a.size(); ++r) {
      if (a[r].size() != b[r].size()) return false;
      for (size_t c = 0; c < a[r].size(); ++c) {
        const TermCell &x = a[r][c], &y = b[r][c];
        if (x.glyph != y.glyph || x.fg != y.fg || x.bg != y.bg) return false;
      }
    }
    return true;
  };
  std::vector<std::vector<std::vector<TermCell>>> open{picture()};
  for (int n = 1; n <= 10; ++n) {
    s->Type("x");
    ASSERT_TRUE(s->AtKeyRead("Windows open: " + std::to_string(n) + " ")) << s->Dump();
    open.push_back(picture());
  }
  EXPECT_NE(s->FindRow("Style 9"), 0);
  // The shadow of the last window (style 9): character 219 in dark grey.
  TermCell shadow = s->CellAt(76, 24);
  EXPECT_EQ(shadow.glyph, "\u2588");
  EXPECT_EQ(shadow.fg, 8);
  for (int n = 9; n >= 0; --n) {
    s->Type("x");
    ASSERT_TRUE(s->AtKeyRead("Windows open: " + std::to_string(n) + " ")) << s->Dump();
    EXPECT_TRUE(same(picture(), open[static_cast<size_t>(n)])) << "after closing to " << n << "\n"
                                                               << s->Dump();
  }
}

TEST(ScreenDemo, KeysArriveAsTheSystemCodes) {
  auto s = StartAtMenu();
  s->Type("k");
  ASSERT_TRUE(s->AtKeyRead("Esc twice"));
  struct {
    const char* tmuxKey;
    int code;
  } cases[] = {
      {"F1", 187},    {"F2", 188},    {"F5", 191},    {"F9", 195},   {"F10", 196},   {"M-1", 187},
      {"M-2", 188},   {"M-9", 195},   {"M-0", 196},   {"Home", 199}, {"Up", 200},    {"PPage", 201},
      {"Left", 203},  {"Right", 205}, {"End", 207},   {"Down", 208}, {"NPage", 209}, {"IC", 210},
      {"DC", 211},    {"BTab", 143},  {"Enter", 13},  {"Tab", 9},    {"BSpace", 8},  {"C-a", 1},
      {"C-b", 2},     {"C-c", 3},     {"C-e", 5},     {"C-q", 17},   {"C-s", 19},    {"C-z", 26},
      {"Escape", 27}, {"z", 'z'},     {"Escape", 27}, {"Space", 32},
  };
  for (const auto& c : cases) {
    s->Send(c.tmuxKey);
    EXPECT_TRUE(s->AtKeyRead("Last key: " + std::to_string(c.code) + " (")) << c.tmuxKey << "\n"
                                                                            << s->Dump();
  }
  // Typed letters beyond ASCII arrive as their byte of the PC character set;
  // a character the set lacks is refused.
  s->Type("\u00e9");
  EXPECT_TRUE(s->AtKeyRead("Last key: 386 (Char-130)")) << s->Dump();
  s->Type("\u20ac");
  s->Type("b");
  ASSERT_TRUE(s->AtKeyRead("Last key: 98 ("));
  EXPECT_NE(s->Row(s->FindRow("Codes:")).find(" 386 98"), std::string::npos) << s->Dump();
  s->Send("Escape");
  s->Send("Escape");
  EXPECT_TRUE(s->AtKeyRead("Quit demo"));
}

TEST(ScreenDemo, FormStoresPicturesAndTypedLettersAsCp437) {
  auto s = StartAtMenu();
  s->Type("f");
  ASSERT_TRUE(s->AtKeyRead("FORM WITH PICTURES"));
  s->Type("ab1");  // TYPE: upper case
  s->Send("Tab");
  s->Type("12x3");  // ISSUE: the letter is refused
  s->Send("Tab");
  ASSERT_TRUE(s->AtKeyRead("Amounts from 0 to 99999.99"));  // the field's message
  s->Type("99999999");                                      // VALUE: out of range, the cursor stays
  s->Send("Tab");
  ASSERT_TRUE(s->AtKeyRead("Out of range")) << s->Dump();
  for (int i = 0; i < 8; ++i) s->Send("BSpace");
  s->Type("15.50");
  s->Send("Tab");
  EXPECT_TRUE(s->AtKeyReadWithout("Amounts from"));
  s->Type("-\u00dcber caf\u00e9\u20ac");  // NAME: the euro sign is refused
  s->Send("Tab");
  s->Type("pw");  // SECRET: shown as stars
  ASSERT_TRUE(s->AtKeyRead("SECRET: **")) << s->Dump();
  EXPECT_EQ(s->FindRow("pw"), 0);
  s->Send("F10");
  ASSERT_TRUE(s->AtKeyRead("Accepted:")) << s->Dump();
  EXPECT_TRUE(s->AtKeyRead("TYPE=[AB1] ISSUE=123 VALUE=15.5 SECRET=pw")) << s->Dump();
  EXPECT_TRUE(s->AtKeyRead("NAME=[-\u00dcber caf\u00e9] bytes: 2D 9A 62 65 72 20 63 61 66 82"))
      << s->Dump();
}

TEST(ScreenDemo, CursorHiddenInMenusAndPlacedInFields) {
  auto s = StartAtMenu();
  EXPECT_EQ(s->Format("#{cursor_flag}"), "0");
  s->Type("f");
  ASSERT_TRUE(s->AtKeyRead("FORM WITH PICTURES"));
  EXPECT_EQ(s->Format("#{cursor_flag}"), "1");
  EXPECT_EQ(s->Format("#{cursor_x},#{cursor_y}"), "8,13");  // TYPE at column 9, row 14
  s->Type("ab");
  s->Send("Tab");
  s->Type("7");
  ASSERT_TRUE(s->AtKeyRead("ISSUE: 7"));
  EXPECT_EQ(s->Format("#{cursor_x},#{cursor_y}"), "28,13");  // after the 7 at column 28
}

TEST(ScreenDemo, HookSeesF1AndHandsTheKeyOn) {
  auto s = StartAtMenu();
  s->Send("F1");
  ASSERT_TRUE(s->AtKeyRead(" Help topic 1 ")) << s->Dump();
  s->Send("Space");
  EXPECT_TRUE(s->AtKeyReadWithout("Help topic"));
  EXPECT_NE(s->FindRow("Quit demo"), 0);
  s->Type("n");
  ASSERT_TRUE(s->AtKeyRead("ENTER = Select"));
  s->Send("F1");
  EXPECT_TRUE(s->AtKeyRead(" Help topic 4 ")) << s->Dump();
}

TEST(ScreenDemo, PickListTypeAheadAndConditionListWrap) {
  auto s = StartAtMenu();
  s->Type("n");
  ASSERT_TRUE(s->AtKeyRead("ENTER = Select"));
  s->Type("kir");
  s->Send("Enter");
  EXPECT_TRUE(s->AtKeyRead("Picked 32: KIRBY, JACK")) << s->Dump();
  s->Send("Space");
  ASSERT_TRUE(s->AtKeyRead("Quit demo"));
  s->Type("c");
  ASSERT_TRUE(s->AtKeyRead("VF+"));
  s->Send({"Escape", "Up"});  // Esc is ignored, also when the next key follows at once
  s->Send("Up");              // NM -> MNT -> CL
  s->Send("Enter");
  EXPECT_TRUE(s->AtKeyRead("Condition: 14")) << s->Dump();
}

TEST(ScreenDemo, SmallTerminalShowsAMessageAndResizeRedraws) {
  SessionOptions o = Demo();
  o.cols = 60;
  o.rows = 20;
  TermSession s(o);
  ASSERT_TRUE(s.WaitForText("Terminal too small")) << s.Dump();
  EXPECT_TRUE(s.WaitForText("Needs 80 x 25,"));
  s.Resize(80, 25);
  ASSERT_TRUE(s.AtKeyRead("Quit demo")) << s.Dump();
  s.Resize(79, 30);
  ASSERT_TRUE(s.WaitForText("Terminal too small")) << s.Dump();
  s.TypeAsIs("q");  // not taken while nothing can be seen
  s.Resize(100, 30);
  ASSERT_TRUE(s.AtKeyRead("Quit demo")) << s.Dump();
  EXPECT_EQ(s.FindRow("Quit the demo?"), 0);
  // Drawn in the top-left 80 x 25, nothing beyond.
  EXPECT_EQ(ColOf(s, 1, "F1 = HELP"), 36);
  EXPECT_EQ(s.FindRow("screen demo"), 25);
  EXPECT_TRUE(s.Row(26).empty());
}

TEST(ScreenDemo, PlainLocaleStillDrawsFrames) {
  SessionOptions o = Demo();
  o.utf8 = false;
  auto s = StartAtMenu(o);
  s->Type("w");
  ASSERT_TRUE(s->AtKeyRead("Windows open: 0 "));
  s->Type("xxx");
  ASSERT_TRUE(s->AtKeyRead("Windows open: 3 "));
  // Style 1 at columns 9-27, rows 4-7; style 2 (double) falls back to single lines.
  EXPECT_EQ(s->CellAt(9, 4).glyph, "\u250c") << s->Dump();
  EXPECT_EQ(s->CellAt(10, 4).glyph, "\u2500");
  EXPECT_EQ(s->CellAt(9, 5).glyph, "\u2502");
  EXPECT_EQ(s->CellAt(15, 6).glyph, "\u250c");
  EXPECT_NE(s->CellAt(1, 2).glyph, " ");  // the background shade has a stand-in
}

TEST(ScreenDemo, SignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
    auto s = StartAtMenu();
    ASSERT_EQ(s->Format("#{alternate_on}"), "1");
    s->Signal(sig);
    int code = 0;
    ASSERT_TRUE(s->WaitForExit(&code)) << sig;
    EXPECT_EQ(code, 128 + sig);
    EXPECT_EQ(s->Format("#{alternate_on}"), "0") << sig;
    EXPECT_EQ(s->Format("#{cursor_flag}"), "1") << sig;
    EXPECT_EQ(s->FindRow("Quit demo"), 0) << s->Dump();
  }
}

// An interactive bash without start-up files, prompt "$ ".
SessionOptions InteractiveShell() {
  SessionOptions o;
  o.program = "/bin/bash";
  o.args = {"--norc", "--noprofile", "-i"};
  o.env = {{"PS1", "$ "}, {"NORVA_FAST_DELAYS", "1"}};
  o.keyWait = true;  // the demo started from the shell tells its waits
  return o;
}

// Types the demo's command at the shell's prompt and waits for its menu.
void StartDemoFromShell(TermSession& s) {
  ASSERT_TRUE(s.WaitForText("$"));
  s.TypeAsIs(TestProgramDir() + "/nvx_screendemo\n");
  ASSERT_TRUE(s.AtKeyRead("Quit demo")) << s.Dump();
}

// The demo's process id, when a shell in the pane started it.
int ChildOf(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  int child = 0;
  f >> child;
  return child;
}

TEST(ScreenDemo, StopAndContinueUnderAShell) {
  TermSession s(InteractiveShell());
  ASSERT_NO_FATAL_FAILURE(StartDemoFromShell(s));
  int demo = ChildOf(s.Pid());
  ASSERT_GT(demo, 0);
  kill(demo, SIGTSTP);
  ASSERT_TRUE(s.WaitForText("Stopped")) << s.Dump();
  EXPECT_EQ(s.Format("#{alternate_on}"), "0");
  s.TypeAsIs("fg\n");
  ASSERT_TRUE(s.AtKeyRead("Quit demo")) << s.Dump();
  EXPECT_EQ(s.Format("#{alternate_on}"), "1");
  EXPECT_EQ(s.Format("#{cursor_flag}"), "0");  // hidden in the menu, as before the stop
  // Keys work again after the return.
  s.Type("k");
  EXPECT_TRUE(s.AtKeyRead("Esc twice")) << s.Dump();
}

TEST(ScreenDemo, CommandRunsOutsideTheScreenAndTheScreenComesBack) {
  auto s = StartAtMenu();
  s->Type("s");
  ASSERT_TRUE(s->WaitForText("Outside the screen. Enter returns.")) << s->Dump();
  EXPECT_EQ(s->Format("#{alternate_on}"), "0");
  EXPECT_EQ(s->Format("#{cursor_flag}"), "1");
  s->TypeAsIs("typed line");  // the terminal echoes and edits lines as a shell has it
  s->SendAsIs("BSpace");
  s->SendAsIs("Enter");
  ASSERT_TRUE(s->AtKeyRead("Shell command ended with status 0")) << s->Dump();
  EXPECT_EQ(s->Format("#{alternate_on}"), "1");
  EXPECT_EQ(s->Format("#{cursor_flag}"), "1");
  EXPECT_EQ(s->FindRow("Read: typed lin"), 0);  // shown outside only
  s->Send("Space");
  ASSERT_TRUE(s->AtKeyRead("Quit demo"));
  EXPECT_EQ(s->Format("#{cursor_flag}"), "0");

  // Ctrl-C ends the command, not the program that started it.
  s->Type("s");
  ASSERT_TRUE(s->WaitForText("Outside the screen.")) << s->Dump();
  s->SendAsIs("C-c");
  ASSERT_TRUE(s->AtKeyRead("Shell command ended with status")) << s->Dump();
  EXPECT_FALSE(s->Exited());
  s->Send("Space");
  ASSERT_TRUE(s->AtKeyRead("Quit demo"));
  s->Type("k");  // keys are read as before
  EXPECT_TRUE(s->AtKeyRead("Esc twice")) << s->Dump();
}

TEST(ScreenDemo, StopWhileACommandRunsOutsideLeavesTheTerminalToIt) {
  TermSession s(InteractiveShell());
  ASSERT_NO_FATAL_FAILURE(StartDemoFromShell(s));
  s.Type("s");
  ASSERT_TRUE(s.WaitForText("Outside the screen.")) << s.Dump();
  s.SendAsIs("C-z");
  ASSERT_TRUE(s.WaitForText("Stopped")) << s.Dump();
  s.TypeAsIs("fg\n");
  // Type only once the demo has the terminal again: keys that arrive while
  // the shell still holds it are not echoed in the command's mode.
  ASSERT_TRUE(s.WaitForFormat("#{pane_current_command}", "nvx_screendemo")) << s.Dump();
  // Back in the command, the terminal still echoes and edits its lines.
  s.TypeAsIs("abc");
  s.SendAsIs("BSpace");
  ASSERT_TRUE(s.WaitForText("ab")) << s.Dump();
  s.SendAsIs("Enter");
  ASSERT_TRUE(s.AtKeyRead("Shell command ended with status 0")) << s.Dump();
  EXPECT_EQ(s.Format("#{alternate_on}"), "1");
  s.Send("Space");
  ASSERT_TRUE(s.AtKeyRead("Quit demo")) << s.Dump();
}

TEST(ScreenDemo, QuitPrintsItsLineAfterTheTerminalIsRestored) {
  auto s = StartAtMenu();
  s->Type("q");
  ASSERT_TRUE(s->AtKeyRead("Quit the demo? N"));
  s->Send("Enter");  // the answer starts as no
  ASSERT_TRUE(s->AtKeyReadWithout("Quit the demo?"));
  EXPECT_NE(s->FindRow("Windows and frames"), 0);
  s->Type("q");
  ASSERT_TRUE(s->AtKeyRead("Quit the demo? N"));
  s->Type("y");
  s->Send("Enter");
  int code = -1;
  ASSERT_TRUE(s->WaitForExit(&code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(s->Format("#{alternate_on}"), "0");
  EXPECT_NE(s->FindRow("NORVA screen demo ended."), 0) << s->Dump();
}

TEST(ScreenDemo, RuntimeErrorIsPrintedAfterTheTerminalIsRestored) {
  TermSession s(Demo({"--fail"}));
  int code = -1;
  ASSERT_TRUE(s.WaitForExit(&code));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(s.Format("#{alternate_on}"), "0");
  EXPECT_NE(s.FindRow("Runtime error 2 at demo"), 0) << s.Dump();
}

TEST(ScreenDemo, TallScreenWhereTheTerminalAllows) {
  SessionOptions o = Demo({"--tall"});
  o.rows = 50;
  TermSession s(o);
  ASSERT_TRUE(s.AtKeyRead("Quit demo"));
  EXPECT_EQ(s.FindRow("screen demo"), 43) << s.Dump();
  SessionOptions shortOne = Demo({"--tall"});
  TermSession t(shortOne);
  ASSERT_TRUE(t.AtKeyRead("Quit demo"));
  EXPECT_EQ(t.FindRow("screen demo"), 25) << t.Dump();
}

}  // namespace
}  // namespace norva::test
