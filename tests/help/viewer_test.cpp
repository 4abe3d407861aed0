// The help window on a headless screen, over a help set built for the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "help/help.h"
#include "help/help_source.h"
#include "screen/keys.h"
#include "screen/program.h"
#include "screen/screen.h"
#include "startup/printer.h"
#include "tests/help/help_fixture.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using test::HeadlessScreen;

// Stands in for the printer: a test sets whether it is ready, and each print call is kept as one
// job with its lines, to be compared later.
class FakePrinter : public HelpPrinter {
 public:
  bool ready = true;
  std::vector<std::vector<std::string>> jobs;
  bool HelpPrinterReady() override { return ready; }
  void HelpPrint(const std::vector<std::string>& lines) override { jobs.push_back(lines); }
};

class ViewerTest : public ::testing::Test {
 protected:
  // The help files have to exist before HelpStartup runs, because a missing one ends the program
  // with an exception.
  void SetUp() override {
    ASSERT_EQ(fs_->MakeDirectory("/prog"), 0);
    HelpSource source;
    std::vector<std::string> errors;
    ParseHelpSource(FixtureSource(), "fixture", &source, &errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    WriteHelpFiles(*fs_, "/prog/norvaprg", source);
    help_.HelpInit();
    help_.HelpStartup();
    help_.SetPrinter(&printer_);
  }

  // Runs the window on topic with keys; each check runs just before the key
  // of the same index is read (so the screen is seen as the user sees it).
  void Show(int topic, std::vector<int> keys, std::map<size_t, std::function<void()>> checks = {}) {
    // Counts the reads. The check with index 0 sees the window as first drawn, and the check with
    // index n sees the result of the first n keys.
    size_t index = 0;
    h_.script().OnRead([&](Screen&, int) {
      auto it = checks.find(index++);
      if (it != checks.end()) it->second();
    });
    for (int k : keys) h_.Key(k);
    help_.HelpTopic = static_cast<HelpTopicNumber>(topic);
    // Returns when the window is closed, so each list of keys has to end with one that closes it.
    help_.ShowHelp();
    // The callback refers to the local index and checks, so it has to be taken off before they go
    // out of scope.
    h_.script().OnRead(nullptr);
    // A key left over means that the window closed earlier than the test expected.
    EXPECT_EQ(h_.script().Left(), 0u);
  }
  std::string TextRow(int row) { return h_.Text(5, row, 72); }
  // The title is on row 5 in the full window and on row 8 in the small one.
  std::string Title(int row = 5) { return h_.Text(5, row, 26); }
  // The colours are asked for at each call, so the expected values follow the set in use.
  Attr TitleAttr() const {
    const HelpColourSet c = help_.colours();
    return Attr(c.titleFg(), c.titleBg());
  }
  Attr TextAttr() const {
    const HelpColourSet c = help_.colours();
    return Attr(c.textFg(), c.textBg());
  }
  Attr FrameAttr() const {
    const HelpColourSet c = help_.colours();
    return Attr(c.frameFg(), c.frameBg());
  }
  Attr LegendAttr() const {
    const HelpColourSet c = help_.colours();
    return Attr(c.legendFg(), c.legendBg());
  }

  // The order matters: help_ takes references to the screen and to the file system, so both must
  // be built before it.
  HeadlessScreen h_;
  std::unique_ptr<FileSystem> fs_ = NewMemFileSystem();
  Help help_{h_.screen(), *fs_, "/prog"};
  FakePrinter printer_;
};

TEST_F(ViewerTest, StartupSetsTheSystemDefaults) {
  // Topic 1 is what F1 would open after the start, while topic 3 is the one used when a number
  // lies outside the file.
  EXPECT_EQ(help_.HelpTopic, 1);
  EXPECT_EQ(help_.defaultTopic(), 3);
  EXPECT_EQ(help_.helpTitle(), "Norva Inventory: Comic Book Help System");
  EXPECT_EQ(help_.colours().values, kHelpExportColours.values);
}

TEST_F(ViewerTest, LongTopicScrolls) {
  // Makes a check for a given first line. Ten lines are visible, on rows 7 to 16, so the last one
  // is first + 9. The number is captured by value because the check runs long after this call has
  // returned.
  auto shows = [&](int first) {
    return [this, first] {
      EXPECT_EQ(TextRow(7).substr(0, 7), "Line " + Num(first)) << h_.Dump();
      EXPECT_EQ(TextRow(16).substr(0, 7), "Line " + Num(first + 9)) << h_.Dump();
    };
  };
  // Page Down moves from 1 to 11, End stops at 33 so that the last line shown is 42, and Home with
  // four Downs gives 5. Page Up from there, with only four lines above, goes to 4 and not to 1.
  Show(1,
       {key::kPgDn, key::kEnd, key::kHome, key::kDown, key::kDown, key::kDown, key::kDown,
        key::kPgUp, key::kEsc},
       {{0, shows(1)}, {1, shows(11)}, {2, shows(33)}, {7, shows(5)}, {8, shows(4)}});
}

TEST_F(ViewerTest, FullLayoutAndScrollBar) {
  Show(1, {key::kEsc}, {{0, [&] {
                           EXPECT_EQ(Title(), Pad26("Long Topic"));
                           EXPECT_EQ(h_.AttrAt(5, 5), TitleAttr());
                           EXPECT_TRUE(h_.Contains("  Press <TAB> to Related Topics  "));
                           EXPECT_EQ(h_.Text(23, 20, 26), Pad26("Short Topic"));
                           EXPECT_EQ(h_.Text(23, 21, 26), Pad26("Default Topic"));
                           EXPECT_EQ(h_.Text(23, 22, 26), Pad26("Dangling"));
                           // The fourth place has no topic and must be blank. It is the one to the
                           // right of the first.
                           EXPECT_EQ(h_.Text(51, 20, 26), std::string(26, ' '));
                           EXPECT_EQ(h_.Text(5, 19, 12), "^B  = Back  ");
                           EXPECT_EQ(h_.Text(5, 23, 12), "Esc = Exit  ");
                           EXPECT_NE(h_.Text(3, 3, 76).find("  Norva Inventory: Comic"),
                                     std::string::npos);
                           // The arrows stand on rows 5 and 16, which leaves rows 6 to 15 for the
                           // moving mark.
                           EXPECT_EQ(h_.At(78, 5).ch, 208);
                           EXPECT_EQ(h_.At(78, 16).ch, 210);
                           EXPECT_EQ(h_.At(78, 6).ch, 254);  // mark at the top
                           EXPECT_EQ(h_.At(78, 15).ch, 31);  // more below
                           EXPECT_TRUE(h_.At(78, 6).attr.blink);
                           // The panel: its title row, the double line and the key legend.
                           EXPECT_EQ(h_.AttrAt(4, 18), TitleAttr());
                           EXPECT_EQ(h_.AttrAt(77, 18), TitleAttr());
                           for (int row = 19; row <= 23; ++row) {
                             EXPECT_EQ(h_.At(20, row).ch, 186) << row;
                             EXPECT_EQ(h_.AttrAt(20, row), TextAttr()) << row;
                           }
                           for (int row : {19, 20, 21}) {
                             EXPECT_EQ(h_.AttrAt(5, row), LegendAttr()) << row;
                             EXPECT_EQ(h_.AttrAt(6, row), LegendAttr()) << row;
                             EXPECT_EQ(h_.AttrAt(9, row), FrameAttr()) << row;
                           }
                           // "Esc" is three characters long where "^B" has two, so on this row the
                           // key colour reaches column 7. The equals sign at column 9 has the
                           // frame colour again.
                           EXPECT_EQ(h_.AttrAt(7, 23), LegendAttr());
                           EXPECT_EQ(h_.AttrAt(9, 23), FrameAttr());
                           EXPECT_EQ(h_.AttrAt(23, 20), FrameAttr());
                         }}});
}

TEST_F(ViewerTest, TopicOfTenLinesOrLessDoesNotMove) {
  auto check = [&] {
    EXPECT_EQ(TextRow(7).substr(0, 8), "Short 01");
    // The strip is plain track down to row 14 with the mark resting on row 15. The same check runs
    // before each key, so none of the three moving keys may change the text or the mark.
    for (int row = 6; row <= 14; ++row) EXPECT_EQ(h_.At(78, row).ch, 176) << row;
    EXPECT_EQ(h_.At(78, 15).ch, 254);  // the mark on the strip's last row
  };
  Show(2, {key::kDown, key::kPgDn, key::kEnd, key::kEsc},
       {{0, check}, {1, check}, {2, check}, {3, check}});
}

TEST_F(ViewerTest, CompactTopicUsesTheSmallWindowAndTabScrolls) {
  Show(4, {key::kTab, key::kEsc},
       {{0,
         [&] {
           // The small window sits three rows lower than the full one, with its title on row 8 and
           // its text from row 10. Having no related topics, it uses Tab to scroll by one line.
           EXPECT_EQ(Title(8), Pad26("Small Warning"));
           EXPECT_EQ(TextRow(10).substr(0, 7), "Warn 01");
           EXPECT_EQ(h_.Text(27, 21, 27), "  Press <ESC> to continue  ");
           EXPECT_FALSE(h_.Contains("Related Topics"));
           EXPECT_EQ(h_.At(78, 8).ch, 208);
           EXPECT_EQ(h_.At(3, 5).ch, ' ');  // nothing of the window above row 6
         }},
        {1, [&] { EXPECT_EQ(TextRow(10).substr(0, 7), "Warn 02"); }}});
  // The same kind of topic with a related topic opens the full window.
  Show(5, {key::kEsc}, {{0, [&] {
                           EXPECT_EQ(Title(5), Pad26("Compact Related"));
                           EXPECT_TRUE(h_.Contains("Related Topics"));
                         }}});
}

TEST_F(ViewerTest, RelatedPlacesMoveOnlyToTopics) {
  const Attr select(help_.colours().selectFg(), help_.colours().selectBg());
  auto selected = [&](int col, int row) {
    // Returns a check to be run later, so the place and the colour are copied into it.
    return [=, this] { EXPECT_EQ(h_.AttrAt(col, row), select) << col << "," << row; };
  };
  // Tab; Right from 1 (4 empty): stays; Down, Down to 3; Down (4 empty):
  // stays; Up back to 2; Enter opens topic 3.
  Show(1,
       {key::kTab, key::kRight, key::kDown, key::kDown, key::kDown, key::kUp, key::kEnter,
        key::kEsc},
       {{1, selected(23, 20)},
        {2, selected(23, 20)},
        {4,
         [&] {
           // Called at once, as this code already runs as a check. Places 1 to 3 lie on rows 20 to
           // 22, so row 22 is the third.
           selected(23, 22)();
           EXPECT_TRUE(h_.Contains(" Press <TAB> to Scroll Help Text "));
         }},
        {5, selected(23, 22)},
        {6, selected(23, 21)},
        {7, [&] { EXPECT_EQ(Title(), Pad26("Default Topic")); }}});
}

TEST_F(ViewerTest, EnterThenBackAndHistory) {
  // The first Ctrl+B has no earlier topic to return to. After Enter has opened the related topic,
  // one Ctrl+B leads back and uses up the history, so the next one leaves the same topic on the
  // screen.
  Show(1, {key::kCtrlB, key::kTab, key::kEnter, key::kCtrlB, key::kCtrlB, key::kEsc},
       {{1, [&] { EXPECT_EQ(Title(), Pad26("Long Topic")); }},  // Ctrl+B on the first: nothing
        {3, [&] { EXPECT_EQ(Title(), Pad26("Short Topic")); }},
        {4, [&] { EXPECT_EQ(Title(), Pad26("Long Topic")); }},
        {5, [&] { EXPECT_EQ(Title(), Pad26("Long Topic")); }}});
}

TEST_F(ViewerTest, RelatedTopicThatIsNoRecordShowsAnEmptyTopic) {
  Show(6, {key::kTab, key::kEnter, key::kEsc},
       {{2, [&] {
           // A related number without a record gives blank title and text. The default topic is
           // not put in its place, unlike for a number outside the file that is asked for from
           // outside the window.
           EXPECT_EQ(Title(), std::string(26, ' '));
           EXPECT_EQ(TextRow(7), std::string(72, ' '));
           EXPECT_TRUE(h_.Contains("Related Topics"));  // the full layout
         }}});
}

TEST_F(ViewerTest, TopicListPagesAndChoice) {
  // Ctrl+T; Esc goes to the last cell (MORE); Enter turns the page; the
  // first cell (PREVIOUS) turns back; Enter picks topic 1's record... then
  // Right picks the second cell, topic 2.
  Show(3, {key::kCtrlT, key::kEsc, key::kEnter, key::kEnter, key::kRight, key::kEnter, key::kEsc},
       {{1,
         [&] {
           EXPECT_TRUE(h_.Contains(" Topic List ")) << h_.Dump();
           const int headRow = h_.FindRow(" Topic List ");
           // The position found in the string counts from 0 and screen columns count from 1. The
           // attribute is then read one column further on, past the blank that pads the heading.
           const int headCol = static_cast<int>(h_.Row(headRow).find(" Topic List ")) + 1;
           EXPECT_EQ(h_.AttrAt(headCol + 1, headRow), LegendAttr());
           // The frame above the cells: character 223 in the frame foreground.
           int frameRow = 0;
           // Stops at the first bar from the top, looking down column 40, which the list covers.
           // Later positions are measured from this row: the heading is one below it and the rule
           // two below.
           for (int row = 1; row <= 25 && !frameRow; ++row)
             if (h_.At(40, row).ch == 223) frameRow = row;
           // A failing ASSERT leaves only this check. The remaining keys are still played, so
           // later checks may fail as well.
           ASSERT_NE(frameRow, 0) << h_.Dump();
           EXPECT_EQ(h_.AttrAt(40, frameRow).fg, FrameAttr().fg);
           EXPECT_EQ(h_.AttrAt(40, frameRow + 2).fg, FrameAttr().fg);  // and below the heading
           const int itemRow = h_.FindRow("Short Topic");
           ASSERT_NE(itemRow, 0);
           // Framed below too: a rule of 196 under the last row of cells, as
           // wide as the bar above, and no side borders.
           const int lastCells = h_.FindRow("MORE TOPICS");
           ASSERT_NE(lastCells, 0);
           // Both ends start at column 40 and move outwards while the bar goes on, which gives the
           // width of the list without fixing it in the test.
           int left = 40, right = 40;
           while (left > 1 && h_.At(left - 1, frameRow).ch == 223) --left;
           while (right < 80 && h_.At(right + 1, frameRow).ch == 223) ++right;
           for (int col = left; col <= right; ++col) {
             EXPECT_EQ(h_.At(col, lastCells + 1).ch, 196) << "col " << col << "\n" << h_.Dump();
             EXPECT_EQ(h_.AttrAt(col, lastCells + 1).fg, FrameAttr().fg) << "col " << col;
           }
           // The lower rule must be exactly as wide as the bar: the cells just beyond both ends
           // hold something else.
           EXPECT_NE(h_.At(left - 1, lastCells + 1).ch, 196);
           EXPECT_NE(h_.At(right + 1, lastCells + 1).ch, 196);
           for (int row = frameRow + 1; row <= lastCells; ++row) {
             if (row == frameRow + 2) continue;  // the rule under the title
             EXPECT_EQ(h_.AttrAt(left, row).bg, TextAttr().bg) << "row " << row;
             EXPECT_EQ(h_.At(left, row).ch, ' ') << "row " << row;
             EXPECT_EQ(h_.At(right, row).ch, ' ') << "row " << row;
           }
           EXPECT_EQ(h_.AttrAt(60, itemRow), TextAttr());  // a cell that is not highlighted
           EXPECT_TRUE(h_.Contains("  *---     MORE TOPICS     ---*"));
           // The page break falls between Filler 29 and Filler 30: the first page ends with the
           // one, and the second page has to bring the other.
           EXPECT_TRUE(h_.Contains("  Filler 29 "));
           EXPECT_FALSE(h_.Contains("Filler 30"));
         }},
        {3,
         [&] {
           EXPECT_TRUE(h_.Contains("  *---  PREVIOUS  TOPICS  ---*")) << h_.Dump();
           EXPECT_TRUE(h_.Contains("  Filler 30 "));
           EXPECT_TRUE(h_.Contains("  Filler 40 "));
           EXPECT_FALSE(h_.Contains("Trailing"));
           EXPECT_FALSE(h_.Contains("MORE TOPICS"));
         }},
        {4, [&] { EXPECT_TRUE(h_.Contains("  Long Topic ")) << h_.Dump(); }},
        {6, [&] { EXPECT_EQ(Title(), Pad26("Short Topic")) << h_.Dump(); }}});
}

TEST_F(ViewerTest, F1IsIgnoredInsideAndHandedOnOutside) {
  // The key hook opens this topic when F1 is read outside the window.
  help_.HelpTopic = 2;
  ScreenImage inside;
  h_.script().OnRead([&](Screen& s, int k) {
    // This runs for both F1 keys. The first saves the screen before the window is up, and the
    // second replaces that image with the open window, which is the one compared at Esc.
    if (k == key::kF1) inside = s.Image();
    if (k == key::kEsc) {
      EXPECT_EQ(s.Image().cells, inside.cells);  // F1 changed nothing
      // The topic is 0 while the window is open and comes back afterwards. With 0 an F1 opens
      // nothing, which keeps the help from being started inside itself.
      EXPECT_EQ(help_.HelpTopic, 0);
    }
  });
  const ScreenImage before = h_.Image();
  h_.Keys({key::kF1, key::kF1, key::kEsc});
  // One call takes all three keys: F1 opens the window, the second F1 is ignored, Esc closes it,
  // and the first F1 is then returned to the caller.
  EXPECT_EQ(h_.screen().ReadKey(), key::kF1);  // the reader still gets its F1
  h_.script().OnRead(nullptr);
  EXPECT_EQ(h_.Image().cells, before.cells);
  EXPECT_EQ(help_.HelpTopic, 2);

  help_.HelpTopic = 0;  // F1 does nothing at all
  // No Esc is queued here, because no window may open that would need one.
  h_.Key(key::kF1);
  EXPECT_EQ(h_.screen().ReadKey(), key::kF1);
}

TEST_F(ViewerTest, TopicOutsideTheFileShowsTheDefault) {
  Show(500, {key::kEsc}, {{0, [&] { EXPECT_EQ(Title(), Pad26("Default Topic")); }}});
  // The default topic is only shown. The number asked for stays as it was.
  EXPECT_EQ(help_.HelpTopic, 500);
  const ScreenImage before = h_.Image();
  // No key is queued for this call, so the window must not wait for one.
  help_.HelpTopic = -4;
  help_.ShowHelp();  // not a topic: nothing shown, no key read
  EXPECT_EQ(h_.Image().cells, before.cells);
}

TEST_F(ViewerTest, ShowTopicRestoresTopicScreenAndCursor) {
  // Place, shape and text are set to unusual values, so that a reset to defaults would be noticed.
  h_.screen().PlaceCursor(17, 9);
  h_.screen().SetCursorShape(CursorShape::kBlock);
  h_.screen().Write(1, 1, "under the window", Attr(kWhite, kRed));
  const ScreenImage before = h_.Image();
  // Differs from the topic shown below, so the test can tell that ShowTopic puts the old number
  // back.
  help_.HelpTopic = 26;
  // Queued first, since ShowTopic does not return until the window is closed.
  h_.Key(key::kEsc);
  help_.ShowTopic(2);
  EXPECT_EQ(help_.HelpTopic, 26);
  EXPECT_EQ(h_.Image().cells, before.cells);
  EXPECT_EQ(h_.screen().CursorCol(), 17);
  EXPECT_EQ(h_.screen().CursorRow(), 9);
  EXPECT_EQ(h_.screen().GetCursorShape(), CursorShape::kBlock);
}

TEST_F(ViewerTest, PrintsTheTopicOrSaysThePrinterIsNotReady) {
  Show(2, {key::kCtrlP, key::kEsc});
  ASSERT_EQ(printer_.jobs.size(), 1u);
  // The job is the title, an empty line, the five lines of text and two empty lines at the end.
  EXPECT_EQ(printer_.jobs[0],
            (std::vector<std::string>{"Short Topic", "", "Short 01", "Short 02", "Short 03",
                                      "Short 04", "Short 05", "", ""}));

  printer_.ready = false;
  // The screen counts beeps from its creation on, so the test compares the difference.
  const int beeps = h_.screen().WarningBeeps();
  Show(2, {key::kCtrlP, ' ', key::kEsc},
       {{1,
         [&] {
           // The message starts one column and one row inside the corner of its box. The blank in
           // the key list closes the box, and the help window below it has to be whole again.
           EXPECT_EQ(h_.Text(23, 13, 35), " *** ERROR: Printer not ready! *** ") << h_.Dump();
           EXPECT_TRUE(h_.At(23, 13).attr.blink);
           EXPECT_EQ(h_.At(22, 12).ch, 218);  // a single-line frame from (22, 12)
           EXPECT_EQ(h_.screen().WarningBeeps() - beeps, 2);
         }},
        {2, [&] {
           EXPECT_FALSE(h_.Contains("Printer not ready"));
           EXPECT_EQ(Title(), Pad26("Short Topic"));
         }}});
  // Still the one job from the first part, so nothing was sent to the printer that was not ready.
  EXPECT_EQ(printer_.jobs.size(), 1u);
}

class HelpStartupTest : public ::testing::Test {
 protected:
  // The files are made in the constructor and not in SetUp, because a derived fixture builds its
  // help and its ports over *fs_ as soon as this constructor is done. Replacing the file system
  // later would leave them with a dead reference. Fresh is a function of its own since ASSERT
  // cannot be used directly in a constructor.
  HelpStartupTest() { Fresh(); }
  // A new file system holding the help set.
  void Fresh() {
    fs_ = NewMemFileSystem();
    ASSERT_EQ(fs_->MakeDirectory("/prog"), 0);
    HelpSource source;
    std::vector<std::string> errors;
    ParseHelpSource(FixtureSource(), "fixture", &source, &errors);
    WriteHelpFiles(*fs_, "/prog/norvaprg", source);
  }
  std::string Bytes(const std::string& path) {
    std::unique_ptr<RandomFile> f;
    // A missing file gets a text of its own, so a comparison also notices when a file that was
    // absent has been created.
    if (fs_->Open(path, OpenMode::kRead, &f) != 0) return "<missing>";
    uint64_t size = 0;
    f->Size(&size);
    std::string b(size, '\0');
    size_t got;
    f->ReadAt(0, b.data(), b.size(), &got);
    return b;
  }

  std::unique_ptr<FileSystem> fs_ = NewMemFileSystem();
  // The help consists of two groups that share the base name, and all five files are needed for
  // the start.
  const std::vector<std::string> files_{"/prog/norvaprg.DAT", "/prog/norvaprg.IDX",
                                        "/prog/norvaprg.DST", "/prog/norvaprg.ndx",
                                        "/prog/norvaprg.XDX"};
};

TEST_F(HelpStartupTest, AnyMissingFileShowsTheMissingScreenAndEndsWithOne) {
  for (const std::string& missing : files_) {
    // Each round needs the full set again, as the round before has removed a file.
    Fresh();
    const std::string kept = Bytes(missing);
    ASSERT_EQ(fs_->Remove(missing), 0);
    std::map<std::string, std::string> others;
    // Taken after the removal, so the missing file is recorded as missing and has to stay so.
    for (const std::string& f : files_) others[f] = Bytes(f);
    HeadlessScreen h;
    Help help(h.screen(), *fs_, "/prog");
    help.HelpInit();
    // The program end arrives as an exception that carries the exit code and the text to print,
    // which lets the test look at the screen that was left.
    try {
      help.HelpStartup();
      ADD_FAILURE() << "no exit without " << missing;
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code(), 1) << missing;
      EXPECT_EQ(e.output(),
                "Norva Inventory Help Files are missing...\n"
                "They must be located in the same directory as \"NORVAPRG.EXE\"\n");
      EXPECT_NE(h.TrimmedRow(10).find("Norva Inventory Help Files are missing..."),
                std::string::npos)
          << h.Dump();
      EXPECT_TRUE(h.At(21, 10).attr.blink);
      EXPECT_EQ(h.AttrAt(1, 1), Attr(kYellow, kRed));
      EXPECT_NE(h.Row(13).find("They must be located in the same directory as \"NORVAPRG.EXE\""),
                std::string::npos);
    }
    // Nothing was created, emptied or rewritten.
    for (const std::string& f : files_) EXPECT_EQ(Bytes(f), others[f]) << f;
  }
}

TEST_F(HelpStartupTest, ReadingHelpNeverWritesTheFiles) {
  std::map<std::string, std::string> before;
  for (const std::string& f : files_) before[f] = Bytes(f);
  HeadlessScreen h;
  Help help(h.screen(), *fs_, "/prog");
  help.HelpInit();
  help.HelpStartup();
  // The keys go through scrolling, a related topic and the topic list, so the main ways of reading
  // the files are used before the bytes are compared.
  h.Keys({key::kPgDn, key::kTab, key::kEnter, key::kCtrlT, key::kEnter, key::kEsc});
  help.ShowTopic(1);
  for (const std::string& f : files_) EXPECT_EQ(Bytes(f), before[f]) << f;
}

TEST_F(HelpStartupTest, UnreadableTextSetEndsWithTheOpeningError) {
  // A header that records a larger maximum than the viewer's 73.
  std::string data = Bytes("/prog/norvaprg.DAT");
  // Byte 55 is the last one of the header and holds the maximum length. With 100 there, opening
  // for 73 is refused with -6, the code that ends up in the message.
  data[55] = static_cast<char>(100);
  std::unique_ptr<RandomFile> f;
  ASSERT_EQ(fs_->Create("/prog/norvaprg.DAT", &f), 0);
  ASSERT_EQ(f->WriteAt(0, data.data(), data.size()), 0);
  f.reset();
  HeadlessScreen h;
  Help help(h.screen(), *fs_, "/prog");
  try {
    help.HelpStartup();
    FAIL() << "no exit";
  } catch (const ProgramExit& e) {
    // This end has exit code 0, unlike the one for missing files, which has 1.
    EXPECT_EQ(e.code(), 0);
    EXPECT_EQ(e.output(), "NVX: HELPUNIT: QRFE Opening error: -6\a\n");
  }
}

TEST_F(HelpStartupTest, FilesAreFoundWhateverTheirCase) {
  for (const std::string& f : files_) {
    std::string lower = f;
    // The cast is needed because tolower is undefined for negative character values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The detour over a temporary name keeps a name that is already in lower case, such as
    // norvaprg.ndx, from being renamed to itself.
    ASSERT_EQ(fs_->Rename(f, lower + ".tmp"), 0);
    ASSERT_EQ(fs_->Rename(lower + ".tmp", lower), 0);
  }
  HeadlessScreen h;
  Help help(h.screen(), *fs_, "/prog");
  help.HelpStartup();
  h.Key(key::kEsc);
  h.script().OnRead([&](Screen&, int) {
    EXPECT_EQ(h.Text(5, 5, 11), "Short Topic");
    EXPECT_EQ(h.Text(5, 7, 8), "Short 01");
  });
  help.ShowTopic(2);
}

TEST_F(HelpStartupTest, ColoursFollowTheDisplay) {
  struct Case {
    bool mono;
    Attr text, title;
  };
  const Case cases[] = {
      {false, Attr(kGreen, kBlack), Attr(kRed, kCyan)},            // the set given to HelpColours
      {true, Attr(kLightGrey, kBlack), Attr(kBlack, kLightGrey)},  // the fixed mono set
  };
  for (const Case& c : cases) {
    test::HeadlessOptions options;
    options.mono = c.mono;
    HeadlessScreen h(options);
    Help help(h.screen(), *fs_, "/prog");
    help.HelpStartup();
    // Called after HelpStartup, which puts in its own default colours. The first pair, 2 and 0, is
    // the text in green on black, and the pair 4 and 3 is the title in red on cyan. On a mono
    // display the same call must have no effect on what is shown.
    help.HelpColours(HelpColourSet{{2, 0, 15, 0, 0, 15, 4, 3, 14, 0}});
    h.Key(key::kEsc);
    h.script().OnRead([&](Screen&, int) {
      EXPECT_EQ(h.AttrAt(5, 7), c.text) << c.mono;
      EXPECT_EQ(h.AttrAt(5, 5), c.title) << c.mono;
    });
    help.ShowTopic(2);
  }
}

// The printer dialog and the readiness test, over a fake port status.
class PrinterDialogTest : public HelpStartupTest {
 protected:
  // Leaves out writing the files, which the base constructor has already done.
  void SetUp() override {
    help_.HelpStartup();
    ports_.SetProbe([this](const PrinterTarget&) {
      calls_++;
      // The answers are given in order and the last one is repeated for as long as the port is
      // asked, so {kBusy} would mean busy for good. The list must not be empty when a probe runs,
      // because front needs an element.
      PrinterStatus s = statuses_.front();
      if (statuses_.size() > 1) statuses_.erase(statuses_.begin());
      return s;
    });
  }
  HeadlessScreen h_;
  Help help_{h_.screen(), *fs_, "/prog"};
  // The empty lookup keeps printer settings of the test machine out of the dialog.
  PrinterPorts ports_{*fs_, "/prog", [](const std::string&) { return std::string(); }};
  std::vector<PrinterStatus> statuses_;
  int calls_ = 0;
};

TEST_F(PrinterDialogTest, ReadinessNamesTheFaultTopic) {
  struct Case {
    std::vector<PrinterStatus> statuses;
    int result;
  };
  using S = PrinterStatus;
  // The result is 0 or the number of the help topic shown for the fault. A first answer is not
  // final: paper out followed by ready gives 0, and busy, ready, off line gives 37, because the
  // last answer counts.
  const Case cases[] = {
      {{S::kReady}, 0},
      {{S::kPaperOut}, 36},
      {{S::kOffLine}, 37},
      {{S::kBusy, S::kBusy, S::kBusy}, 38},
      {{S::kIoError}, 39},
      {{S::kBusy, S::kReady, S::kReady}, 0},  // busy for less than a second
      {{S::kPaperOut, S::kReady}, 0},         // the last test decides
      {{S::kBusy, S::kReady, S::kOffLine}, 37},
  };
  for (const Case& c : cases) {
    statuses_ = c.statuses;
    const int beeps = h_.screen().WarningBeeps();
    help_.HelpTopic = 63;
    // Stays empty when no key is read, which is how the ready cases show that no window opened.
    std::string shown;
    h_.script().OnRead([&](Screen&, int) { shown = h_.Text(5, 5, 9); });
    // Only a fault opens a window that has to be closed. A key queued for a ready printer would be
    // left over and fail the count at the end.
    if (c.result) h_.Key(key::kEsc);
    EXPECT_EQ(PrinterReady(h_.screen(), help_, ports_), c.result);
    h_.script().OnRead(nullptr);
    // "Filler 37" has nine characters, which is the width read from the title row.
    EXPECT_EQ(shown, c.result ? "Filler " + std::to_string(c.result) : "") << c.result;
    EXPECT_EQ(h_.screen().WarningBeeps() - beeps, c.result ? 1 : 0) << c.result;
    EXPECT_EQ(help_.HelpTopic, 63);
    EXPECT_EQ(h_.script().Left(), 0u);
  }
}

TEST_F(PrinterDialogTest, SelectPrinterIgnoresEscAndOpensThePortChosen) {
  std::unique_ptr<RandomFile> f;
  ports_.SetTarget(3, "/prog/lpt3.txt");
  help_.HelpTopic = 63;
  // A value that no topic has, so it is plain if the callback never ran.
  int topicInside = -1;
  h_.script().OnRead([&](Screen&, int k) {
    // The screen is looked at when Esc is about to be read, with the dialog as first drawn and the
    // highlight on the first port.
    if (k == key::kEsc) {
      topicInside = help_.HelpTopic;
      EXPECT_TRUE(h_.Contains(" Select Printer ")) << h_.Dump();
      EXPECT_EQ(h_.Text(31, 9, 16), " Select Printer ");
      EXPECT_EQ(h_.AttrAt(31, 9), Attr(kYellow, kBlack));
      // Single-line frame from (26, 9) to (51, 13) with a shadow.
      EXPECT_EQ(h_.At(26, 9).ch, 218);
      EXPECT_EQ(h_.At(51, 13).ch, 217);
      EXPECT_EQ(h_.AttrAt(26, 11), Attr(kYellow, kBlue));
      // The shadow lies one column to the right of the frame and one row below it.
      EXPECT_EQ(h_.At(52, 10).ch, 219);
      EXPECT_EQ(h_.At(30, 14).ch, 219);
      // The port name is stored with underscores and shown with blanks. Only the first one has a
      // blank at the end, so the entry takes 22 columns and the others 21.
      EXPECT_EQ(h_.Text(28, 10, 22), "LPT1 - Printer Port 1 ");
      EXPECT_EQ(h_.Text(28, 11, 21), "LPT2 - Printer Port 2");
      EXPECT_EQ(h_.Text(28, 12, 21), "LPT3 - Printer Port 3");
      // The highlight covers the entry, not the blank that separated it.
      EXPECT_NE(h_.AttrAt(48, 10), Attr(kYellow, kBlue));
      EXPECT_EQ(h_.AttrAt(49, 10), Attr(kYellow, kBlue));
    }
  });
  // If Esc closed the dialog, the two Downs and Enter would not be used and port 3 could not be
  // the result.
  h_.Keys({key::kEsc, key::kDown, key::kDown, key::kEnter});
  ports_.printerPort = static_cast<uint8_t>(SelectPrinter(h_.screen(), help_, ports_));
  h_.script().OnRead(nullptr);
  EXPECT_EQ(ports_.printerPort, 3);
  // While the dialog is open, F1 leads to its own topic 42. The caller's 63 is back after it
  // closes.
  EXPECT_EQ(topicInside, 42);
  EXPECT_EQ(help_.HelpTopic, 63);
  EXPECT_FALSE(h_.Contains("Select Printer"));
  // Opens the port that was just stored in printerPort, so the text landing in the file of port 3
  // shows that the choice is what output uses.
  auto out = OpenPrinter(ports_);
  out->WriteLine("to port three");
  out->Close();
  EXPECT_EQ(Bytes("/prog/lpt3.txt"), "to port three\r\n");
}

TEST_F(PrinterDialogTest, SelectPrinterSitsAtHalfTheScreenLines) {
  test::HeadlessOptions options;
  options.rows = 50;
  HeadlessScreen tall(options);
  Help help(tall.screen(), *fs_, "/prog");
  std::string title, first;
  // The texts are copied during the read, because the dialog is off the screen again when
  // SelectPrinter returns.
  tall.script().OnRead([&](Screen&, int) {
    // Half of 50 lines is 25, and the title stands three rows above that, on 22. With 25 lines the
    // half is 12, which gives row 9 as in the test before.
    title = tall.Text(31, 22, 16);
    first = tall.Text(28, 23, 21);
  });
  // Enter without moving takes the highlighted first entry, so the result is port 1.
  tall.Key(key::kEnter);
  EXPECT_EQ(SelectPrinter(tall.screen(), help, ports_), 1);
  EXPECT_EQ(title, " Select Printer ");
  EXPECT_EQ(first, "LPT1 - Printer Port 1");
}

}  // namespace
}  // namespace norva
