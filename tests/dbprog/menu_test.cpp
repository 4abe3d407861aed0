/*
 * Runs MainMenu on a headless screen with queued keys and checks what stood on the screen whenever
 * a key was read. A hook set with OnRead looks at the screen before the key takes effect, so entry
 * i of seen shows the result of the keys before key i. Hooks and keys must be in place before
 * MainMenu is called, since it returns only after the quit. Tests that look at colours or
 * positions keep a whole screen image instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbprog/main_menu.h"
#include "screen/keys.h"
#include "tests/dbprog/program_fixture.h"

namespace norva {
namespace {

using test::HeadlessOptions;
using test::ProgramFixture;

// The trailing blank belongs to the question; the typed answer stands right after it.
constexpr std::string_view kQuitQuestion = "Are you sure you want to quit? ";

// What the screen showed at each key read.
struct Seen {
  bool menu = false;
  bool quitQuestion = false;
  int helpTopic = 0;
  int markerRow = 0;  // row of the marker character before an item
};

class MenuTest : public ::testing::Test {
 protected:
  // A script holds one read hook, so this one replaces the hook ProgramFixture installed and has
  // to call NoteShownTopic itself to keep shownTopics filled.
  void SetUp() override {
    f.h.script().OnRead([this](Screen& screen, int) {
      f.NoteShownTopic(screen);
      ScreenImage image = screen.Image();
      Seen s;
      s.helpTopic = f.help.HelpTopic;
      for (int row = 1; row <= image.rows; ++row) {
        std::string text = image.RowText(row);
        if (text.find("MAIN MENU") != std::string::npos) s.menu = true;
        if (text.find(kQuitQuestion) != std::string::npos) s.quitQuestion = true;
        // Only the first and the last item are looked for; with the marker before another item,
        // markerRow stays 0.
        size_t item = text.find("Add new issues");
        if (item == std::string::npos) item = text.find("Quit program");
        if (item != std::string::npos && text.find('\x10') != std::string::npos &&
            text.find('\x10') < item) {
          s.markerRow = row;
        }
      }
      seen.push_back(s);
    });
  }

  ProgramFixture f;
  std::vector<Seen> seen;
};

TEST_F(MenuTest, EmptyDatabaseIgnoresEditRespellAndUpdate) {
  // Reads 0 to 4 come before e, r, u, E and q, so each must still show the plain menu. Read 5
  // waits for the y, with the question up, and read 6 for Enter. An item that opened by mistake
  // would change the screen or the help topic at the next read.
  f.h.Keys({'e', 'r', 'u', 'E', 'q', 'y', key::kEnter});
  MainMenu(f.prog);
  ASSERT_EQ(seen.size(), 7u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(seen[i].menu) << i;
    EXPECT_FALSE(seen[i].quitQuestion) << i;
    EXPECT_EQ(seen[i].helpTopic, kTopicMainMenu) << i;
  }
  EXPECT_TRUE(seen[5].quitQuestion);
  EXPECT_EQ(seen[5].helpTopic, kTopicQuit);
}

TEST_F(MenuTest, EscHighlightsQuitAndEnterAsks) {
  int quitRow = 0;
  // Replaces the hook from SetUp; with both active, four keys would give eight entries in seen.
  f.h.script().OnRead([&](Screen& screen, int) {
    ScreenImage image = screen.Image();
    Seen s;
    for (int row = 1; row <= image.rows; ++row) {
      std::string text = image.RowText(row);
      if (text.find(kQuitQuestion) != std::string::npos) s.quitQuestion = true;
      if (text.find("Quit program") != std::string::npos) {
        if (quitRow == 0) quitRow = row;
        size_t marker = text.find('\x10');
        if (marker != std::string::npos && marker < text.find("Quit program")) s.markerRow = row;
      }
    }
    seen.push_back(s);
  });
  f.h.Keys({key::kEsc, key::kEnter, 'Y', key::kEnter});
  MainMenu(f.prog);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].markerRow, quitRow) << "the marker stands before Quit program";
  EXPECT_FALSE(seen[1].quitQuestion) << "Esc only moves the highlight";
  EXPECT_TRUE(seen[2].quitQuestion);
}

TEST_F(MenuTest, AnsweringNoReturnsWithTheFirstItemHighlighted) {
  // Enter without an answer counts as no. Read 1 shows the question, read 2 the menu again, and
  // the last three keys leave the program.
  f.h.Keys({'q', key::kEnter, 'q', 'Y', key::kEnter});
  MainMenu(f.prog);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_TRUE(seen[1].quitQuestion);
  EXPECT_FALSE(seen[2].quitQuestion);
  EXPECT_TRUE(seen[2].menu);
  EXPECT_EQ(seen[2].markerRow, seen[0].markerRow) << "item 1 is highlighted again";
  // Without this check, the comparison above would also hold if no marker were found at all, as 0
  // equals 0.
  EXPECT_NE(seen[0].markerRow, 0);
}

// The copies test reads the 32-bit total: 65,536 copies are not "empty".
TEST_F(MenuTest, CopiesBeyondSixteenBitsOpenTheEditRoutine) {
  f.prog.totals().copies = 65536;
  f.prog.noConfirmMode = 'Y';
  bool editShown = false;
  f.h.script().OnRead([&](Screen& screen, int) {
    // The heading is there only at some reads, so the flag is kept once set. It is the real proof:
    // if e were ignored, Esc would move the highlight, q would quit, and the keys would run out
    // just the same.
    editShown = editShown || screen.Image().RowText(4).find("EDIT ROUTINE") != std::string::npos;
  });
  f.h.Keys({'e', key::kEsc, 'q'});
  MainMenu(f.prog);
  EXPECT_TRUE(editShown);
  EXPECT_EQ(f.h.script().Left(), 0u);
}

TEST_F(MenuTest, NoConfirmModeQuitsWithoutAsking) {
  f.prog.noConfirmMode = 'Y';
  f.h.Key('q');
  MainMenu(f.prog);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(f.h.script().Left(), 0u);
}

TEST(MainMenuTest, LowMemoryWarningUnlessTest) {
  struct Case {
    std::vector<std::string> args;
    uint64_t freeBytes;
    bool warned;
  };
  const Case cases[] = {
      {{"norvaprg"}, 32767, true},
      {{"norvaprg"}, 32768, false},
      {{"norvaprg", "X", "TEST"}, 0, false},
      {{"norvaprg", "TEST"}, 0, true},  // the first argument is no switch
      {{"norvaprg", "X", "TESTS"}, 100, true},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, because shownTopics keeps growing within one.
    ProgramFixture g;
    g.h.script().OnRead([&](Screen& screen, int) { g.NoteShownTopic(screen); });
    g.prog.args = c.args;
    g.prog.noConfirmMode = 'Y';
    g.prog.freeMemory = [&] { return c.freeBytes; };
    // The warning window waits for a key; Esc closes it before q reaches the menu.
    if (c.warned) g.h.Key(key::kEsc);
    g.h.Key('q');
    MainMenu(g.prog);
    EXPECT_EQ(g.SawTopic(kTopicLowMemory), c.warned) << c.freeBytes;
    EXPECT_EQ(g.h.script().Left(), 0u);
  }
}

TEST_F(MenuTest, BannerHeadingsAndColours) {
  ScreenImage image;
  f.h.script().OnRead([&](Screen& screen, int) { image = screen.Image(); });
  f.prog.noConfirmMode = 'Y';
  f.h.Key('q');
  MainMenu(f.prog);
  std::string banner = image.RowText(25);
  size_t start = banner.find("NORVA INVENTORY SYSTEM v3.89");
  ASSERT_NE(start, std::string::npos);
  std::string trimmed = banner.substr(start);
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  // The positions are unsigned, so the smaller is taken from the larger to avoid wrapping. A text
  // of 28 characters should start at (80 - 28) / 2 = 26; 25 and 27 pass too.
  EXPECT_LE(start > (80 - trimmed.size()) / 2 ? start - (80 - trimmed.size()) / 2
                                              : (80 - trimmed.size()) / 2 - start,
            1u)
      << "centred";
  // find counts columns from 0, At from 1, hence the + 1 here and below.
  EXPECT_EQ(image.At(static_cast<int>(start) + 1, 25).attr, Attr(kWhite, kBlack));
  EXPECT_EQ(image.At(1, 25).attr.bg, kBlack);
  EXPECT_NE(image.RowText(1).find("  F1 = HELP  "), std::string::npos);
  EXPECT_EQ(image.At(1, 2).ch, 176);
  EXPECT_EQ(image.At(1, 2).attr, Attr(kWhite, kBlue));
  // Item text light grey on red, its first letter white.
  int row = 0;
  for (int r = 1; r <= 25 && row == 0; ++r) {
    if (image.RowText(r).find("Data base statistics") != std::string::npos) row = r;
  }
  ASSERT_NE(row, 0);
  int col = static_cast<int>(image.RowText(row).find("Data base statistics")) + 1;
  EXPECT_EQ(image.At(col, row).attr, Attr(kWhite, kRed));
  EXPECT_EQ(image.At(col + 1, row).attr, Attr(kLightGrey, kRed));
  // The bar across the top and the rule below the headings; the marker and
  // the highlighted first item.
  int bar = 0, rule = 0, first = 0;
  for (int r = 1; r <= 25; ++r) {
    std::string text = image.RowText(r);
    // The first matching row is kept, and 0 means not found.
    if (bar == 0 && text.find(std::string(20, '\xDF')) != std::string::npos) bar = r;
    if (rule == 0 && text.find(std::string(20, '\xC4')) != std::string::npos) rule = r;
    if (first == 0 && text.find("Add new issues") != std::string::npos) first = r;
  }
  ASSERT_NE(bar, 0);
  ASSERT_NE(rule, 0);
  ASSERT_NE(first, 0);
  EXPECT_EQ(image.At(40, bar).attr, Attr(kCyan, kRed));
  EXPECT_EQ(image.At(40, rule).attr, Attr(kCyan, kRed));
  EXPECT_NE(image.RowText(bar + 1).find("NORVA INVENTORY SYSTEM"), std::string::npos);
  EXPECT_NE(image.RowText(bar + 2).find("MAIN MENU"), std::string::npos);
  const int marker = static_cast<int>(image.RowText(first).find('\x10')) + 1;
  const int text = static_cast<int>(image.RowText(first).find("Add new issues")) + 1;
  EXPECT_LT(marker, text);
  EXPECT_EQ(image.At(marker, first).attr, Attr(kCyan, kBlue));
  // Looks at the second letter, since the first letter of an item can have a colour of its own.
  EXPECT_EQ(image.At(text + 1, first).attr, Attr(kWhite, kBlue));
  // After the last pass the desktop is painted again.
  EXPECT_EQ(f.h.At(40, 12).ch, 176);
}

TEST_F(MenuTest, QuitQuestionWindow) {
  ScreenImage image;
  int topic = 0;
  f.h.script().OnRead([&](Screen& screen, int) {
    // Each read overwrites the last, so the image kept is the one before Enter, with the Y already
    // typed.
    image = screen.Image();
    topic = f.help.HelpTopic;
  });
  f.h.Keys({'q', 'Y', key::kEnter});
  MainMenu(f.prog);
  EXPECT_EQ(topic, kTopicQuit);
  EXPECT_EQ(image.At(17, 12).ch, 0xD5) << "double horizontal, single vertical";
  EXPECT_EQ(image.At(63, 14).ch, 0xBE);
  EXPECT_EQ(image.At(64, 13).ch, 219) << "shadow";
  EXPECT_EQ(image.At(40, 15).ch, 219);
  // Index 24 is column 25. The question has 31 characters, so the answer stands at index 55.
  EXPECT_EQ(image.RowText(13).substr(24, kQuitQuestion.size()), kQuitQuestion);
  EXPECT_EQ(image.At(25, 13).attr, Attr(kYellow, kRed));
  EXPECT_EQ(image.At(20, 13).attr, Attr(kYellow, kRed));
  EXPECT_EQ(image.RowText(13)[24 + kQuitQuestion.size()], 'Y') << "the answer typed";
}

TEST(MainMenuTest, MonochromeColours) {
  HeadlessOptions options;
  options.mono = true;
  ProgramFixture g(options);
  ScreenImage image;
  g.h.script().OnRead([&](Screen& screen, int) { image = screen.Image(); });
  g.prog.noConfirmMode = 'Y';
  g.h.Key('q');
  MainMenu(g.prog);
  // Gives the cell offset places after the start of the first match, or a default Cell if the text
  // is nowhere.
  auto cellOf = [&](std::string_view text, int offset) {
    for (int r = 1; r <= image.rows; ++r) {
      size_t col = image.RowText(r).find(text);
      if (col != std::string::npos) return image.At(static_cast<int>(col) + 1 + offset, r);
    }
    return Cell{};
  };
  EXPECT_EQ(cellOf("Data base statistics", 0).attr, Attr(kWhite, kLightGrey));
  EXPECT_EQ(cellOf("Data base statistics", 1).attr, Attr(kBlack, kLightGrey));
  EXPECT_EQ(cellOf("Add new issues", 1).attr, Attr(kWhite, kBlack)) << "highlighted";
  EXPECT_EQ(cellOf("MAIN MENU", 0).attr, Attr(kWhite, kLightGrey));
}

TEST_F(MenuTest, StatisticsAndBack) {
  f.prog.noConfirmMode = 'Y';
  // The x only closes the statistics; the help topic must then be the menu's again.
  f.h.Keys({'d', 'x', 'q'});
  MainMenu(f.prog);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].helpTopic, kTopicStatistics);
  EXPECT_TRUE(seen[2].menu);
  EXPECT_EQ(seen[2].helpTopic, kTopicMainMenu);
}

}  // namespace
}  // namespace norva
