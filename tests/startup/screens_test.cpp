// The start-up screens on a headless terminal, over an in-memory
// installation: program directory /prog, drive C: at /c, drive D: at /d.
#include <gtest/gtest.h>

#include <string>

#include "help/help.h"
#include "screen/program.h"
#include "startup/condition_grades.h"
#include "startup/data_disk.h"
#include "startup/password.h"
#include "startup/startup.h"
#include "test_files.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using test::HeadlessScreen;
using test::MemInstall;
namespace k = key;

// run() ends the program with the exit code and the output.
template <typename Run>
void ExpectProgramExit(Run run, int code, const std::string& output) {
  // A run that returns normally reaches the failure line, so a missing exit fails the test. An
  // exception of another type is not caught here and fails the test through the framework.
  try {
    run();
    ADD_FAILURE() << "no exit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(e.output(), output);
  }
}

class StartupScreens : public ::testing::Test {
 protected:
  // The installation maps only C:, so the constructor copies its drive map, adds D: and builds a
  // second DosPaths over the same file system. The tests resolve DOS paths through this one;
  // inst_.paths() still has no D:.
  StartupScreens() {
    inst_.fs().MakeDirectory("/c/norva");
    inst_.fs().MakeDirectory("/d");
    inst_.fs().MakeDirectory("/d/comics");
    DriveMap drives = inst_.paths().driveMap();
    drives.drives['D'] = "/d";
    paths_ = std::make_unique<DosPaths>(inst_.fs(), drives, "/prog");
  }

  // The context refers to paths_ and to the headless screen, so it must not outlive the fixture.
  // The fixed date and the function that always returns 0 make every run the same.
  StartupContext Context(Help* help = nullptr) {
    return StartupContext{h_.screen(), help, *paths_, 20261222, [](int) { return 0; }};
  }

  // The file is dated 19940613 while Select() loads it as of 20261222. A test can therefore tell
  // from the first line whether the program has written the file again.
  void WriteConfig(const std::string& p1, const std::string& p2, const std::string& p3) {
    config_ = ConfigFile{19940613, {p1, p2, p3}, 0};
    inst_.Put("/prog/CONFIG.nrv", FormatConfig(config_, ConfigLayout::kCurrent, 19940613));
  }

  // Runs SelectDataPath with the queued keys.
  std::string Select(bool skip = false, Help* help = nullptr) {
    // The file is loaded afresh on each call, so consecutive calls share only what is on the disk.
    // `skip` is a by-value copy handed over by pointer; a change made to it inside stays in this
    // call.
    StartupContext ctx = Context(help);
    ConfigFile config = LoadConfig(*paths_, ConfigLayout::kCurrent, 20261222);
    int last = 1;
    std::string path = SelectDataPath(ctx, &config, &skip, &last);
    config_ = config;
    return path;
  }

  // Records at every key read whether `text` is shown.
  void Watch(const std::string& text, std::vector<bool>* seen) {
    // The callback keeps the pointer, so the vector must live until the last key of the step has
    // been read. One element is added per key read, which lets a test compare the whole course of
    // a dialogue.
    h_.script().OnRead([this, text, seen](Screen&, int) { seen->push_back(h_.Contains(text)); });
  }

  HeadlessScreen h_;
  MemInstall inst_;
  // Built on the file system inside inst_, and declared after it so that it is destroyed first.
  std::unique_ptr<DosPaths> paths_;
  ConfigFile config_;
};

// With no CONFIG.nrv on the disk the default path fills the three remembered entries. Down and
// Enter then choose the second of them, which returns the same path as the first would.
TEST_F(StartupScreens, FreshInstallationListsTheDefaultThreeTimes) {
  std::vector<std::string> rows;
  h_.script().OnRead([&](Screen&, int) {
    // Only the first key read is recorded: screen rows 19 to 24 become rows[0] to rows[5], and the
    // top line of the screen becomes rows[6].
    if (rows.empty()) {
      for (int r = 19; r <= 24; ++r) rows.push_back(h_.Text(21, r, 39));
      rows.push_back(h_.Text(1, 1, 80));
    }
  });
  h_.Keys({k::kDown, k::kEnter});
  EXPECT_EQ(Select(), "C:\\NORVA");
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_NE(rows[0].find("NORVA drive letter/directory path"), std::string::npos) << rows[0];
  // The text of an entry starts two cells into the captured strip, at column 23. The three paths
  // stand on screen rows 21 to 23 and the entry for a new path on row 24.
  EXPECT_EQ(rows[2].substr(2, 8), "C:\\NORVA");
  EXPECT_EQ(rows[3].substr(2, 8), "C:\\NORVA");
  EXPECT_EQ(rows[4].substr(2, 8), "C:\\NORVA");
  EXPECT_EQ(rows[5].substr(2, 34), "** Add new drive/directory path **");
  EXPECT_EQ(rows[6].substr(33, 13), "  F1 = HELP  ");
  // Created once by LoadConfig; choosing a remembered path does not write it.
  EXPECT_EQ(inst_.Get("/prog/CONFIG.nrv"), "20261222\r\nC:\\NORVA\r\nC:\\NORVA\r\nC:\\NORVA\r\n");
}

// Each screen sets the help topic while it waits for keys. The path list leaves its topic 33 in
// place when it returns, and the password box must put that value back after using its own 12.
TEST_F(StartupScreens, HelpTopicsOfThePathListAndThePasswordBox) {
  Help help(h_.screen(), inst_.fs(), "/prog");
  std::vector<int> topics;
  h_.script().OnRead([&](Screen&, int) { topics.push_back(help.HelpTopic); });
  h_.Keys({k::kEnter});
  Select(false, &help);
  EXPECT_EQ(topics, (std::vector<int>{33}));

  topics.clear();
  // Six reads are expected: x, Enter, the key that takes the refusal down, o, k and Enter.
  h_.Type("x").Keys({k::kEnter, ' '}).Type("ok").Key(k::kEnter);
  CheckPassword(h_.screen(), &help, "ok", PasswordFailureMode::kProgram);
  EXPECT_EQ(topics, (std::vector<int>{12, 12, 12, 12, 12, 12}));
  EXPECT_EQ(help.HelpTopic, 33);  // given back when the box closes
}

TEST_F(StartupScreens, ChoosingARememberedPathLeavesTheFileAlone) {
  // A directory, a drive's root, and a file (any entry the path names).
  inst_.Put("/d/comics.lst", "");
  // The path is looked up without regard to case but returned as it is stored: "d:\Comics.LST"
  // finds /d/comics.lst and comes back with its mixed case.
  for (const char* path : {"D:\\COMICS", "D:\\", "D:", "d:\\Comics.LST"}) {
    WriteConfig(path, "C:\\NORVA", "C:\\GONE");
    const std::string before = inst_.Get("/prog/CONFIG.nrv");
    h_.Keys({k::kEnter});
    EXPECT_EQ(Select(), path);
    EXPECT_EQ(inst_.Get("/prog/CONFIG.nrv"), before);
  }
}

// Up from the first entry wraps to the fourth, which opens the field for a new path. The result
// goes on top, the older entries move down one place and the third drops out: D:\OLD2 is gone in
// every case.
TEST_F(StartupScreens, TypedPathIsCapitalisedAndRememberedOnTop) {
  struct Case {
    std::string typed;  // after choosing the fourth entry
    int endKey;
    std::string path;
  };
  // The last two cases end with an empty field, which stands for the default C:\NORVA. The default
  // is put on top like a typed path, so it is then listed twice.
  const Case cases[] = {
      {"d:\\comics", k::kEnter, "D:\\COMICS"},
      {"C:\\NORVA", k::kEnter, "C:\\NORVA"},  // already listed: listed twice
      {"d:\\comics", k::kEsc, "C:\\NORVA"},   // Esc empties the field
      {"", k::kEnter, "C:\\NORVA"},
  };
  for (const Case& c : cases) {
    WriteConfig("C:\\NORVA", "D:\\OLD1", "D:\\OLD2");
    h_.Keys({k::kUp, k::kEnter}).Type(c.typed).Key(c.endKey);
    EXPECT_EQ(Select(), c.path) << c.typed;
    // The date line has changed from 19940613 to 20261222, which shows that the file was written
    // in this run.
    EXPECT_EQ(inst_.Get("/prog/CONFIG.nrv"),
              "20261222\r\n" + c.path + "\r\nC:\\NORVA\r\nD:\\OLD1\r\n")
        << c.typed;
  }
}

// The blank is for display only. The directory on the disk has the underscore, so a path returned
// with a blank would not name it.
TEST_F(StartupScreens, UnderscoreShowsAsBlankButIsUsed) {
  inst_.fs().MakeDirectory("/d/my_comics");
  WriteConfig("D:\\MY_COMICS", "C:\\NORVA", "C:\\NORVA");
  std::string shown;
  h_.script().OnRead([&](Screen&, int) {
    // Column 23 of row 21 is where the text of the first entry begins; later reads do not
    // overwrite the captured string.
    if (shown.empty()) shown = h_.Text(23, 21, 12);
  });
  h_.Keys({k::kEnter});
  EXPECT_EQ(Select(), "D:\\MY_COMICS");
  EXPECT_EQ(shown, "D:\\MY COMICS");
}

TEST_F(StartupScreens, MissingPathIsRefusedAndTheListComesBack) {
  // Nothing there, an empty entry, a drive without a mapping.
  for (const char* missing : {"C:\\GONE", "", "   ", "Q:\\NORVA"}) {
    // The missing path is the first entry and D:\COMICS the second, so after the refusal one Down
    // reaches a path that exists.
    WriteConfig(missing, "D:\\COMICS", "C:\\NORVA");
    std::vector<bool> boxShown;
    Watch(" Drive/path not found ", &boxShown);
    // Entry 1 is refused; a key takes the box down; then entry 2.
    h_.Keys({k::kEnter, ' ', k::kDown, k::kEnter});
    EXPECT_EQ(Select(), "D:\\COMICS") << missing;
    // One element per key: the list before Enter, the box before the space, then the list again
    // before Down and before Enter.
    EXPECT_EQ(boxShown, (std::vector<bool>{false, true, false, false})) << missing;
  }
}

// Skipping applies to the first attempt only. If the first path is refused, the user must be able
// to choose another, so the list comes up as it does without the switch.
TEST_F(StartupScreens, SkipTakesTheFirstPathAndShowsTheListAfterARefusal) {
  WriteConfig("D:\\COMICS", "C:\\NORVA", "C:\\NORVA");
  EXPECT_EQ(Select(true), "D:\\COMICS");  // no key read at all

  WriteConfig("C:\\GONE", "D:\\COMICS", "C:\\NORVA");
  std::vector<bool> boxShown;
  std::vector<bool> listShown;
  h_.script().OnRead([&](Screen&, int) {
    boxShown.push_back(h_.Contains(" Drive/path not found "));
    listShown.push_back(h_.Contains("NORVA drive letter/directory path"));
  });
  // The space answers the refusal box, which is the first thing to read a key here; Down and Enter
  // then work in the list.
  h_.Keys({' ', k::kDown, k::kEnter});
  EXPECT_EQ(Select(true), "D:\\COMICS");
  EXPECT_EQ(boxShown, (std::vector<bool>{true, false, false}));
  // At the first read the box stands without a list behind it, because the list is drawn only
  // after the refusal.
  EXPECT_EQ(listShown, (std::vector<bool>{false, true, true}));
}

TEST_F(StartupScreens, SkipSwitchIsTheSecondArgumentInCapitals) {
  struct Case {
    std::vector<const char*> argv;
    bool skip;
  };
  // The comparison is exact: longer words, small letters and the switch in first place do not
  // count.
  const Case cases[] = {
      {{"prog", "x", "/SKIP"}, true},
      {{"prog", "x", "/SKIPPY"}, false},
      {{"prog", "x", "/SKIPPED"}, false},
      {{"prog", "x", "/skip"}, false},
      {{"prog", "/SKIP"}, false},
      {{"prog", "/SKIP", "x"}, false},
      {{"prog"}, false},
  };
  for (const Case& c : cases) {
    // The vectors hold no closing null pointer, so the count alone tells how far argv may be read.
    // With two elements there is no argv[2] to look at.
    EXPECT_EQ(SkipListRequested(static_cast<int>(c.argv.size()), c.argv.data()), c.skip)
        << (c.argv.size() > 2 ? c.argv[2] : "-");
  }
}

TEST_F(StartupScreens, EscInTheListCancelsWithExitCode4) {
  // Down comes first to show that Esc cancels from an entry other than the first. The expected
  // output ends with the bell character and a line feed.
  h_.Keys({k::kDown, k::kEsc});
  ExpectProgramExit([&] { Select(); }, 4, "NORVA INVENTORY SYSTEM cancelled...\a\n");
}

// The question stays up through x, Enter and Esc and is settled by n or Y, so both small and
// capital letters answer it. A refusal returns false after a box that waits for one key.
TEST_F(StartupScreens, PrepareQuestionTakesOnlyYesOrNo) {
  DataFiles data(*paths_, "C:\\NORVA");
  StartupContext ctx = Context();
  std::vector<bool> redBox;
  Watch(" Must create data disk to run program ", &redBox);
  h_.Keys({'x', k::kEnter, k::kEsc, 'n', ' '});
  EXPECT_FALSE(CheckDataFiles(ctx, data));
  // Five keys, five reads: the first four find the question, and only the space is read with the
  // red box on the screen.
  EXPECT_EQ(redBox, (std::vector<bool>{false, false, false, false, true}));
  // Declining must leave the directory as it was, with no data file begun.
  EXPECT_FALSE(inst_.fs().Exists("/c/norva/title1.nrv"));

  h_.Keys({'1', 'Y'});
  EXPECT_TRUE(CheckDataFiles(ctx, data));
  EXPECT_TRUE(DataFilesPresent(data));
  EXPECT_TRUE(CheckDataFiles(ctx, data));  // ready now: no question, no key
}

TEST_F(StartupScreens, OldDataIsRefused) {
  struct Case {
    double version;
    bool refused;
  };
  // The limit lies between 2.99 and 3.0. Versions from 3.0 upwards pass, including 3.75, which is
  // above the 3.19 in the converter's banner.
  const Case cases[] = {{2.5, true}, {2.99, true}, {3.0, false}, {3.19, false}, {3.75, false}};
  for (const Case& c : cases) {
    StartupContext ctx = Context();
    PointerSettings p;
    p.dataVersion = c.version;
    try {
      CheckDataVersion(ctx, p);
      // Reached only when the check returned, so it fails for a version that should have been
      // refused; the handler below covers the opposite case.
      EXPECT_FALSE(c.refused) << c.version;
    } catch (const ProgramExit& e) {
      EXPECT_TRUE(c.refused) << c.version;
      EXPECT_EQ(e.code(), 1);
      EXPECT_EQ(e.output(), "INCORRECT VERSION: data files\n");
    }
  }
}

class PasswordBox : public StartupScreens {
 protected:
  // Types each attempt followed by Enter (or Esc for an empty entry);
  // every refusal waits for a key.
  void Attempts(const std::vector<std::string>& typed) {
    // Each attempt must be a wrong one. A right password closes the box without a pause, and the
    // space queued after it would remain unread.
    for (const std::string& t : typed) {
      if (t == "<esc>") {
        h_.Key(k::kEsc);
      } else {
        h_.Type(t).Key(k::kEnter);
      }
      h_.Key(' ');
    }
  }
  // The stored form of the password, as the checks receive it. Tests that use it must type
  // "Gotham" with this exact case to get in.
  std::string line_ = HashPassword("Gotham");
};

TEST_F(PasswordBox, ThreeWrongThenRightOpens) {
  // Two of the attempts differ from the password only in case, and the Esc in between counts as an
  // attempt with an empty entry. The fourth try is still allowed.
  Attempts({"gotham", "<esc>", "GOTHAM"});
  h_.Type("Gotham").Key(k::kEnter);
  EXPECT_NO_THROW(CheckPassword(h_.screen(), nullptr, line_, PasswordFailureMode::kProgram));
  // An empty script proves that each of the three refusals took exactly one key for its pause.
  EXPECT_EQ(h_.script().Left(), 0u);
}

// The fourth refusal also waits for its key before the program ends. The program mode then exits
// with code 1 and a message; the converter mode shows a box instead and exits with code 0 and no
// output.
TEST_F(PasswordBox, FourthWrongEndsTheProgram) {
  struct Case {
    PasswordFailureMode mode;
    int code;
    std::string output;
    std::string box;
  };
  const Case cases[] = {
      {PasswordFailureMode::kProgram, 1, "Password failure...\n", ""},
      {PasswordFailureMode::kConverter, 0, "", "  Access denied, please reboot  "},
  };
  for (const Case& c : cases) {
    Attempts({"a", "b", "c", "Gothan"});
    bool boxShown = false;
    // The flag is kept once set, because the box is on the screen only at the last of many reads.
    h_.script().OnRead(
        [&](Screen&, int) { boxShown = boxShown || (!c.box.empty() && h_.Contains(c.box)); });
    // The converter's box waits for one key more than the program mode does.
    if (!c.box.empty()) h_.Key(' ');
    ExpectProgramExit([&] { CheckPassword(h_.screen(), nullptr, line_, c.mode); }, c.code,
                      c.output);
    EXPECT_EQ(boxShown, !c.box.empty());
    EXPECT_EQ(h_.script().Left(), 0u);
  }
}

TEST_F(PasswordBox, TypedCharactersShowAsSunsAndRefusalCoversTheField) {
  std::vector<std::string> field, row;
  std::vector<Attr> attr;
  bool readable = false;
  h_.script().OnRead([&](Screen&, int) {
    // The captured strip covers columns 22 to 58: the frame, 15 cells of prompt, 20 cells of field
    // and the frame again. Offset 16 is therefore column 38, where the field starts.
    field.push_back(h_.Text(22, 22, 37).substr(16, 20));
    row.push_back(h_.Text(22, 22, 37));
    attr.push_back(h_.AttrAt(38, 22));
    // Checked at every read, so a password that appeared in clear for just one key would be
    // noticed.
    readable = readable || h_.Contains("Rob") || h_.Contains("Goth");
  });
  h_.Type("Rob").Key(k::kEnter).Key(' ');
  h_.Type("Gotham").Key(k::kEnter);
  CheckPassword(h_.screen(), nullptr, line_, PasswordFailureMode::kProgram);
  // Stops the test before field[3] and field[4] are indexed if fewer keys were read than expected.
  ASSERT_GE(field.size(), 5u);
  // Element n is the screen before key n+1. Three letters have been typed at element 3, and
  // element 4 is the refusal waiting for the space.
  EXPECT_EQ(field[3].substr(0, 3), "\x0f\x0f\x0f");  // before Enter: three suns
  EXPECT_EQ(field[3].find('R'), std::string::npos);
  EXPECT_EQ(field[4], "**** Incorrect! ****");
  // The literal is split after \xb3 because the E that follows is a hexadecimal digit and would be
  // taken into the escape.
  EXPECT_EQ(row[4],
            "\xb3"
            "Enter Password **** Incorrect! ****\xb3");
  EXPECT_EQ(attr[4], Attr(kBlack, kWhite));
  EXPECT_FALSE(readable) << "a typed password was shown";
}

TEST_F(PasswordBox, NoPasswordAsksNothing) {
  for (const char* off : {"*OFF*", ""}) {
    // No key is queued, so the check has to return without asking for one.
    EXPECT_NO_THROW(CheckPassword(h_.screen(), nullptr, off, PasswordFailureMode::kProgram));
  }
  EXPECT_FALSE(h_.Contains("Enter Password"));
}

TEST_F(PasswordBox, ReadablePasswordOfAnEarlierVersionIsComparedAsStored) {
  // A stored line that is not in hashed form is compared directly, and case counts here too:
  // "robin" is refused and "Robin" opens.
  h_.Type("robin").Key(k::kEnter).Key(' ').Type("Robin").Key(k::kEnter);
  EXPECT_NO_THROW(CheckPassword(h_.screen(), nullptr, "Robin", PasswordFailureMode::kProgram));
  EXPECT_EQ(h_.script().Left(), 0u);
}

TEST_F(StartupScreens, ConditionPopUpWrapsAndOnlyEnterLeaves) {
  Help help(h_.screen(), inst_.fs(), "/prog");
  help.HelpTopic = 7;
  struct Case {
    int start;
    std::vector<int> keys;
    int grade;
  };
  // Tab, space and Right each step forward, 3 to 4 to 5 to 6; Shift-Tab and Left step back, 3 to 2
  // to 1. Both ends wrap between 1 and 14, Esc does nothing, and a start of 0 is taken as grade 1.
  const Case cases[] = {
      {2, {k::kEnter}, 2},
      {1, {k::kUp, k::kEnter}, 14},
      {14, {k::kDown, k::kEnter}, 1},
      {5, {k::kEsc, k::kEsc, k::kEnter}, 5},
      {3, {k::kTab, ' ', k::kRight, k::kEnter}, 6},
      {3, {k::kShiftTab, k::kLeft, k::kEnter}, 1},
      {0, {k::kEnter}, 1},
  };
  for (const Case& c : cases) {
    for (int key : c.keys) h_.Key(key);
    std::vector<int> topics;
    h_.script().OnRead([&](Screen&, int) { topics.push_back(help.HelpTopic); });
    EXPECT_EQ(PickCondition(h_.screen(), help, c.start, 14, 4), c.grade) << c.start;
    // The topic set before the call comes back afterwards, while every read inside the pop-up sees
    // 42.
    EXPECT_EQ(help.HelpTopic, 7);
    for (int t : topics) EXPECT_EQ(t, 42);
    EXPECT_FALSE(h_.Contains("VF+")) << "the pop-up stayed on the screen";
  }
}

TEST_F(StartupScreens, ConditionPopUpShowsTheCodesInItsWindow) {
  Help help(h_.screen(), inst_.fs(), "/prog");
  std::vector<std::string> column;
  Attr highlight;
  Attr frame;
  h_.script().OnRead([&](Screen&, int) {
    // The window's corner is at column 14, row 4, so grade g stands on row 4+g from column 15.
    // Grade 2, the start value, is on row 6, where the highlight is sampled.
    for (int r = 5; r <= 18; ++r) column.push_back(h_.Text(15, r, 3));
    highlight = h_.AttrAt(15, 6);
    frame = h_.AttrAt(14, 4);
  });
  h_.Key(k::kEnter);
  PickCondition(h_.screen(), help, 2, 14, 4);
  ASSERT_EQ(column.size(), 14u);
  for (int g = 1; g <= 14; ++g) EXPECT_EQ(column[static_cast<size_t>(g - 1)], ConditionCode(g));
  EXPECT_EQ(frame, Attr(kYellow, kBlue));
  EXPECT_NE(highlight, Attr(kYellow, kBlue)) << "grade 2 is not highlighted";
}

TEST_F(StartupScreens, LoadingWindowOverAFreshBackground) {
  h_.screen().Clear();
  {
    // The window needs a name: it is closed by its destructor, and an unnamed result would be gone
    // before the checks below.
    Window window = ShowLoadingWindow(h_.screen());
    EXPECT_EQ(h_.Text(22, 13, 38), "Loading data base information files...");
    EXPECT_EQ(h_.AttrAt(22, 13), Attr(kYellow, kBlack));
    EXPECT_EQ(h_.AttrAt(15, 11), Attr(kLightGrey, kBlack));
    EXPECT_EQ(h_.At(16, 11).ch, 205);  // double horizontal frame line
    EXPECT_EQ(h_.At(15, 12).ch, 179);  // single vertical frame line
    EXPECT_EQ(h_.At(66, 12).ch, 219);  // the shadow
    // The cursor rests on the last dot of the text: 38 characters from column 22 end at column 59.
    EXPECT_EQ(h_.screen().CursorCol(), 59);
    EXPECT_EQ(h_.screen().CursorRow(), 13);
    EXPECT_EQ(h_.screen().GetCursorShape(), CursorShape::kNormal);
  }
  // Closed, it leaves the background of light shades in white on blue.
  EXPECT_EQ(h_.At(40, 13).ch, 176);
  EXPECT_EQ(h_.AttrAt(40, 13), Attr(kWhite, kBlue));
  // The bottom right corner shows that the background reaches the edge of the screen.
  EXPECT_EQ(h_.At(80, 25).ch, 176);
}

// The order and the limits of the draws are part of what is tested, since the same numbers in
// another order would give another picture.
TEST_F(StartupScreens, BannerPatternDrawsItsRandomNumbersInOrder) {
  // x, y, foreground, background, width, height, character.
  const std::vector<int> answers = {9, 4, 1, 3, 2, 1, 1};
  std::vector<int> asked;
  size_t next = 0;
  RandomBelow random = [&](int below) {
    asked.push_back(below);
    // The answers start again after the seventh, so an extra draw shows up as a longer `asked` and
    // not as a read past the end.
    return answers[next++ % answers.size()];
  };
  h_.screen().Clear();
  DrawBannerPattern(h_.screen(), random, 1);
  // The position is drawn from 0 and the screen counts from 1, so 9 and 4 give column 10 and row
  // 5. The width 2 and height 1 are distances to the far edge, giving three columns and two rows.
  EXPECT_EQ(asked, (std::vector<int>{80, 25, 5, 5, 5, 10, 2}));
  // Columns 10 to 12, rows 5 and 6, medium shade in cyan on magenta.
  for (int row = 5; row <= 6; ++row) {
    for (int col = 10; col <= 12; ++col) {
      EXPECT_EQ(h_.At(col, row).ch, 177) << col << "," << row;
      EXPECT_EQ(h_.AttrAt(col, row), Attr(kCyan, kMagenta)) << col << "," << row;
    }
  }
  // The cells just right of, below and left of the block must have stayed blank.
  EXPECT_EQ(h_.At(13, 5).ch, ' ');
  EXPECT_EQ(h_.At(10, 7).ch, ' ');
  EXPECT_EQ(h_.At(9, 5).ch, ' ');
}

TEST(ConditionPopUpMono, UsesTheMonochromeColours) {
  // The test uses its own screen and no fixture because the monochrome option has to be given when
  // the screen is built.
  test::HeadlessOptions options;
  options.mono = true;
  HeadlessScreen h(options);
  MemInstall inst;
  Help help(h.screen(), inst.fs(), "/prog");
  Attr frame;
  h.script().OnRead([&](Screen&, int) { frame = h.AttrAt(14, 4); });
  h.Key(k::kEnter);
  EXPECT_EQ(PickCondition(h.screen(), help, 2, 14, 4), 2);
  EXPECT_EQ(frame, Attr(kLightGrey, kBlack));
}

TEST_F(StartupScreens, TallScreenOnlyWhenTheTerminalHasTheRows) {
  PointerSettings p;
  p.extendedScreen = 'Y';
  CheckExtendedScreen(h_.screen(), &p);  // the played terminal has 50 rows
  EXPECT_EQ(p.extendedScreen, 'Y');
  // With 30 rows the check turns the setting off in the caller's PointerSettings; with 50 it left
  // the Y alone.
  h_.ResizeTerminal(80, 30);
  CheckExtendedScreen(h_.screen(), &p);
  EXPECT_EQ(p.extendedScreen, 'N');
}

// The converter on a clock set back: the texts from row 11, and the space
// prompt whose pause after a wrong key leaves keys typed meanwhile unread.
TEST_F(StartupScreens, ConverterOnAClockSetBackShowsTheTextsAndWaitsForSpace) {
  // In the converter's layout a counter comes before the date. The date 20270101 is later than the
  // context's 20261222, which is what makes the clock look set back.
  const std::string config = "3\r\n20270101\r\nC:\\\r\nC:\\\r\nC:\\\r\n";
  inst_.Put("/prog/CONFIG.nrv", config);
  std::vector<std::string> rows;
  bool boxShown = true;
  h_.script().OnRead([&](Screen&, int) {
    // The first sentence is exactly 80 characters long and fills row 11, so its full stop falls on
    // the first cell of row 12.
    rows = {h_.Text(1, 11, 80), h_.Text(1, 12, 1), h_.Text(1, 13, 44)};
    boxShown = boxShown && h_.Text(27, 24, 27) == " Press <SPACE> to continue ";
  });
  h_.TypeAhead({'x', ' '});
  StartupContext ctx = Context();
  ExpectProgramExit([&] { RunConverterStartup(ctx); }, 0, "");
  EXPECT_EQ(h_.script().Left(), 0u);
  EXPECT_TRUE(boxShown);
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Computer TIME/DATE must be set properly for this program's sort routines to "
                      "work",
                      ".", "Please set TIME/DATE correctly, and re-load."}));
  // A start that is refused because of the date must not write the file, or the later date would
  // be lost.
  EXPECT_EQ(inst_.Get("/prog/CONFIG.nrv"), config);
}

// The converter's own banner, its list without cancel, its prompt and
// default, and a run counter raised by every write of its layout.
TEST_F(StartupScreens, ConverterTypedPathTakesItsDefaultAndCountsTheWrite) {
  inst_.Put("/prog/CONFIG.nrv", "3\r\n19940613\r\nD:\\COMICS\r\nD:\\\r\nC:\\\r\n");
  std::vector<std::string> banner, prompt;
  h_.script().OnRead([&](Screen&, int) {
    banner.push_back(h_.Text(18, 11, 46));
    prompt.push_back(h_.Text(17, 19, 47));
  });
  // Esc is ignored since this list cannot be cancelled, Up wraps to the entry for a new path,
  // Enter opens its field, and the second Enter leaves the field empty and so takes the default
  // C:\.
  h_.Keys({k::kEsc, k::kUp, k::kEnter, k::kEnter});
  StartupContext ctx = Context();
  // C:\ holds norva/ without a pointer file: one is made at version 3.0.
  ExpectProgramExit([&] { RunConverterStartup(ctx); }, 0, "Files already in correct format\n");
  EXPECT_EQ(h_.script().Left(), 0u);
  ASSERT_EQ(banner.size(), 4u);
  EXPECT_EQ(banner[0], "NORVA INVENTORY SYSTEM File Converter to v3.19");
  // prompt[3] is the fourth read, the only one made with the path field open.
  EXPECT_EQ(prompt[3], "Enter drive letter/directory path (DEFAULT=C:\\)");
  EXPECT_EQ(inst_.Get("/prog/CONFIG.nrv"), "5\r\n20261222\r\nC:\\\r\nD:\\COMICS\r\nD:\\\r\n");
  EXPECT_TRUE(inst_.fs().Exists("/c/norva/nvx_pntr.nrv"));
}

}  // namespace
}  // namespace norva
