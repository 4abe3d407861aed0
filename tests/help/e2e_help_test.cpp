// The help viewer in a pseudo-terminal, through the test host program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "help/help_source.h"
#include "screen/keys.h"
#include "store/fs.h"
#include "tests/help/help_fixture.h"
#include "tests/support/e2e.h"

namespace norva {
namespace {

using test::SessionOptions;
using test::TermSession;

// Starts the help host program in a pseudo-terminal on a freshly written set of help files, sends
// keys and compares what the screen shows. SetUp parses the fixture text and writes the files to a
// temporary directory, which Host then makes the program's working directory. The tests go in
// steps: wait until the program reads a key with a given text on the screen, look at some rows,
// send the next keys. The awaited text is mostly one that the previous screen did not show, so
// that finding it proves the keys were handled.
class HelpE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the name has to be a writable array.
    char tmpl[] = "/tmp/norva-help-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    HelpSource source;
    std::vector<std::string> errors;
    ParseHelpSource(FixtureSource(), "fixture", &source, &errors);
    ASSERT_TRUE(errors.empty());
    // The path is a stem: the writer puts its own endings on it, such as the .DST that one test
    // removes.
    WriteHelpFiles(*PosixFileSystem(), dir_ + "/norvaprg", source);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  SessionOptions Host(int topic, std::map<std::string, std::string> env = {}) {
    SessionOptions o;
    o.program = NORVA_HELP_HOST;
    o.args = {std::to_string(topic)};
    o.cwd = dir_;
    // Set on top of the caller's entries, so it holds whatever environment a test passes.
    env["NORVA_FAST_DELAYS"] = "1";
    o.env = env;
    o.keyWait = true;
    return o;
  }
  // Rows count from 1, as in FindRow, whose 0 stands for a text that is not on the screen.
  static bool RowHas(TermSession& s, int row, const std::string& text) {
    return s.Row(row).find(text) != std::string::npos;
  }
  // The host under a shell that prints its exit status afterwards: tmux
  // does not always know a dead pane's status. The blank line first takes
  // the one row that tmux scrolls away when the pane dies.
  SessionOptions Shell(int topic) {
    SessionOptions o = Host(topic);
    o.program = "/bin/sh";
    // The topic moves from the argument list into the command, and the quotes keep a program path
    // with spaces in one piece.
    o.args = {"-c", std::string("echo; '") + NORVA_HELP_HOST + "' " + std::to_string(topic) +
                        "; echo EXIT=$?"};
    return o;
  }
  // The help window must be closed before this call: q is meant for the host's own key read, hence
  // the wait for HOST READY.
  static void Quit(TermSession& s) {
    ASSERT_TRUE(s.AtKeyRead("HOST READY")) << s.Dump();
    s.Type("q");
    int code;
    ASSERT_TRUE(s.WaitForExit(&code));
  }

  std::string dir_;
};

TEST_F(HelpE2eTest, LongTopicPagesAndEnds) {
  TermSession s(Host(1));
  ASSERT_TRUE(s.AtKeyRead("Line 10 of")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 5, "Long Topic"));
  EXPECT_TRUE(RowHas(s, 7, "Line 01 of"));
  s.Key(key::kPgDn);
  ASSERT_TRUE(s.AtKeyRead("Line 20 of")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 7, "Line 11 of"));
  EXPECT_TRUE(RowHas(s, 16, "Line 20 of"));
  s.Key(key::kEnd);
  ASSERT_TRUE(s.AtKeyRead("Line 42 of")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 7, "Line 33 of"));
  EXPECT_TRUE(RowHas(s, 16, "Line 42 of"));
  s.Key(key::kHome);
  ASSERT_TRUE(s.AtKeyRead("Line 01 of"));
  for (int i = 0; i < 4; ++i) s.Key(key::kDown);
  ASSERT_TRUE(s.AtKeyRead("Line 14 of")) << s.Dump();
  s.Key(key::kPgUp);  // ten up would pass line 1: one line
  ASSERT_TRUE(s.AtKeyRead("Line 04 of")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 7, "Line 04 of"));
  EXPECT_TRUE(RowHas(s, 16, "Line 13 of"));
  s.Key(key::kEsc);
  Quit(s);
}

TEST_F(HelpE2eTest, ShortTopicStaysStill) {
  TermSession s(Host(2));
  ASSERT_TRUE(s.AtKeyRead("Short 05")) << s.Dump();
  const std::vector<std::string> before = s.Rows();
  ASSERT_TRUE(RowHas(s, 24, "Press <TAB> to Related Topics")) << s.Dump();
  // Ctrl+B has no earlier topic to go back to.
  for (int k : {key::kDown, key::kPgDn, key::kEnd, key::kCtrlB}) s.Key(k);
  // Tab changes only the prompt row; once it shows, the keys before it have
  // all been handled.
  s.Key(key::kTab);
  ASSERT_TRUE(s.AtKeyRead("Press <TAB> to Scroll Help Text")) << s.Dump();
  const std::vector<std::string> after = s.Rows();
  // The loop below indexes both lists by one counter, so their sizes must agree first.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    // Index i is row i + 1, and row 24 holds the prompt that Tab has just changed.
    if (i + 1 != 24) {
      EXPECT_EQ(after[i], before[i]) << "row " << i + 1;
    }
  }
  EXPECT_EQ(s.CellAt(78, 15).glyph, "\u25A0");  // the mark on the strip's last row
  s.Key(key::kEsc);
  Quit(s);
}

// Topic 4 has twelve lines and no related topics, so Tab moves the text by one line instead: Warn
// 02 takes the top row from Warn 01.
TEST_F(HelpE2eTest, CompactTopicOpensSmallAndTabScrolls) {
  TermSession s(Host(4));
  ASSERT_TRUE(s.AtKeyRead("Press <ESC> to continue")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 21, "Press <ESC> to continue"));
  EXPECT_TRUE(RowHas(s, 8, "Small Warning"));
  EXPECT_TRUE(RowHas(s, 10, "Warn 01"));
  EXPECT_EQ(s.FindRow("Related Topics"), 0);
  s.Key(key::kTab);
  ASSERT_TRUE(s.AtKeyRead("Warn 11")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 10, "Warn 02"));
  s.Key(key::kEsc);
  Quit(s);
}

TEST_F(HelpE2eTest, RelatedMovesThatDoNothingThenEnterAndBack) {
  TermSession s(Host(1));
  ASSERT_TRUE(s.AtKeyRead("Related Topics")) << s.Dump();
  // Until this Tab, Down would scroll the text; after it the arrows move between the related
  // places.
  s.Key(key::kTab);
  ASSERT_TRUE(s.AtKeyRead("Press <TAB> to Scroll Help Text")) << s.Dump();
  // Right from place 1 (place 4 empty) and Down from place 3 (place 4
  // empty) stay: Enter then opens place 3.
  for (int k : {key::kRight, key::kDown, key::kDown, key::kDown, key::kEnter}) s.Key(k);
  // Right stays on place 1, two Downs reach places 2 and 3, and the third stays there. Place 3 of
  // topic 1 holds topic 6, Dangling.
  ASSERT_TRUE(s.AtKeyRead("Points nowhere.")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 5, "Dangling"));
  s.Key(key::kCtrlB);
  ASSERT_TRUE(s.AtKeyRead("Line 01 of")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 5, "Long Topic"));
  s.Key(key::kEsc);
  Quit(s);
}

// The fixture lists 42 topics, the last two compact, which leaves 40. Page one holds 29 of them
// and the cell for more, so Filler 30 is the first one on page two.
TEST_F(HelpE2eTest, TopicListTurnsPagesAndLeavesTrailingWarningsOut) {
  TermSession s(Host(3));
  ASSERT_TRUE(s.AtKeyRead("The default.")) << s.Dump();
  s.Key(key::kCtrlT);
  ASSERT_TRUE(s.AtKeyRead("MORE TOPICS")) << s.Dump();
  EXPECT_NE(s.FindRow("Topic List"), 0);
  EXPECT_NE(s.FindRow("Filler 29"), 0);
  EXPECT_EQ(s.FindRow("Filler 30"), 0);
  s.Key(key::kEsc);  // Esc stays in the list, on its last cell
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("PREVIOUS  TOPICS")) << s.Dump();
  EXPECT_NE(s.FindRow("Filler 40"), 0);
  EXPECT_EQ(s.FindRow("Trailing"), 0);
  EXPECT_EQ(s.FindRow("MORE TOPICS"), 0);
  // The highlight is on PREVIOUS TOPICS, the first cell of page two, so Enter turns back.
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("MORE TOPICS")) << s.Dump();
  // Right leads to record 2, the short topic.
  s.Key(key::kRight);
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyReadWithout("Topic List")) << s.Dump();
  ASSERT_TRUE(s.AtKeyRead("Short 01")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 5, "Short Topic"));
  s.Key(key::kCtrlB);  // the list's choice went into the history
  ASSERT_TRUE(s.AtKeyRead("The default.")) << s.Dump();
  s.Key(key::kEsc);
  Quit(s);
}

TEST_F(HelpE2eTest, F1IsIgnoredInHelpAndOpensItOutside) {
  TermSession s(Host(2));
  ASSERT_TRUE(s.AtKeyRead("Short 05")) << s.Dump();
  s.Key(key::kF1);
  s.Key(key::kEsc);
  ASSERT_TRUE(s.AtKeyRead("HOST READY")) << s.Dump();
  EXPECT_EQ(s.FindRow("Short Topic"), 0);  // one Esc closed the only window
  // The host opens the topic it was started with, so topic 2 comes up again.
  s.Key(key::kF1);
  ASSERT_TRUE(s.AtKeyRead("Short 05")) << s.Dump();
  s.Key(key::kEsc);
  ASSERT_TRUE(s.AtKeyRead("KEY 187")) << s.Dump();  // F1 handed on unchanged
  Quit(s);
}

TEST_F(HelpE2eTest, CtrlPPrintsToAFilePort) {
  const std::string port = dir_ + "/lpt1.txt";
  TermSession s(Host(2, {{"NORVA_LPT1", port}}));
  ASSERT_TRUE(s.AtKeyRead("Short 05")) << s.Dump();
  s.Key(key::kCtrlP);
  s.Key(key::kEsc);
  Quit(s);
  // Read after the host has exited, when its output is complete. Binary mode keeps the CR LF pairs
  // as they are.
  std::ifstream in(port, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "Short Topic\r\n\r\nShort 01\r\nShort 02\r\nShort 03\r\nShort 04\r\nShort 05\r\n"
            "\r\n\r\n");
}

TEST_F(HelpE2eTest, CtrlPWithoutAPrinterShowsTheBox) {
  // The port's directory does not exist, so the file cannot be created and the print fails.
  TermSession s(Host(2, {{"NORVA_LPT1", dir_ + "/no/such/dir/lpt1.txt"}}));
  ASSERT_TRUE(s.AtKeyRead("Short 05")) << s.Dump();
  s.Key(key::kCtrlP);
  ASSERT_TRUE(s.AtKeyRead("*** ERROR: Printer not ready! ***")) << s.Dump();
  EXPECT_EQ(s.FindRow("Printer not ready"), 13);
  s.Key(' ');
  ASSERT_TRUE(s.AtKeyReadWithout("Printer not ready")) << s.Dump();
  EXPECT_TRUE(RowHas(s, 5, "Short Topic"));
  s.Key(key::kEsc);
  Quit(s);
  // The failed print must not have made the missing directories.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/no"));
}

TEST_F(HelpE2eTest, MissingHelpFilesEndWithOne) {
  // One absent file is enough for the set to count as missing; the others stay in place.
  std::filesystem::remove(dir_ + "/norvaprg.DST");
  TermSession s(Shell(1));
  // No status is asked for here, since the shell's EXIT line carries it.
  ASSERT_TRUE(s.WaitForExit(nullptr)) << s.Dump();
  EXPECT_NE(s.FindRow("EXIT=1"), 0) << s.Dump();
  const int first = s.FindRow("Norva Inventory Help Files are missing...");
  // With 0 the next check would read row 1 instead of the row below the message.
  ASSERT_NE(first, 0) << s.Dump();
  EXPECT_EQ(s.Row(first + 1), "They must be located in the same directory as \"NORVAPRG.EXE\"");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/norvaprg.DST"));
}

TEST_F(HelpE2eTest, ShippedHelpFilesOpenOnTheirTopics) {
  // Declared before the session and so destroyed after it, which keeps the install there while the
  // host runs.
  test::TempInstall inst = test::TempInstall::Create();
  SessionOptions o = Host(26);
  // Replaces the fixture directory set by Host, so that the shipped files are the ones opened.
  o.cwd = inst.programDir();
  TermSession s(o);
  ASSERT_TRUE(s.AtKeyRead("Main Menu")) << s.Dump();
  EXPECT_NE(s.FindRow("Norva Inventory: Comic Book Help System"), 0);
  s.Key(key::kCtrlT);
  ASSERT_TRUE(s.AtKeyRead("Topic List")) << s.Dump();
  EXPECT_NE(s.FindRow("Help Contents"), 0);
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("Where to start")) << s.Dump();
  s.Key(key::kEsc);
  Quit(s);
}

}  // namespace
}  // namespace norva
