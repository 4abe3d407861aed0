// Start-up, merge, saving and the listing with scripted keys.
#include <gtest/gtest.h>

#include "authors/editor.h"
#include "authors/password_change.h"
#include "authors/prompts.h"
#include "authors/settings.h"
#include "screen/program.h"
#include "startup/password.h"
#include "store/runtime_error.h"
#include "tests/authors/editor_fixture.h"

namespace norva::test {
namespace {

// Takes the editor through start-up, merging, saving, the listing and the password change, and
// checks both the screen and the bytes left in the files. The files live in memory; a test puts
// there what it needs, queues its keys and then runs the code. Start-up asks for the data path and
// the merge, then reads the files, and offers tall mode last and only on a terminal with enough
// rows, which decides how many keys are queued. List counts include the two fixed entries, so a
// list without creators counts 2.
class StartupTest : public EditorTest {
 protected:
  // Record 9 has an empty name and does not become a list entry: with this file alone the list
  // counts 3, the fixed two and Adams.
  void SetUp() override { Put(kMaster, {Creator(3, "Adams, Neal"), Creator(9, "")}); }
};

TEST_F(StartupTest, PathLongerThan23IsRefusedAndAskedAgain) {
  Watch();
  int beeps = h_.screen().WarningBeeps();
  // 24 characters, refused; then one taken back: 23 is taken.
  h_.Keys({key::kEnd});
  // Eight backspaces clear the offered "c:\norva". The refused text stays in the field afterwards,
  // so a single backspace is enough to bring it down to 23.
  for (int i = 0; i < 8; ++i) h_.Key(key::kBackspace);
  h_.Type("C:\\NORVA\\ABCDEFGHIJKLMNO").Key(key::kEnter);
  h_.Keys({key::kEnd, key::kBackspace, key::kEnter});
  h_.Key(key::kEnter);  // no merge
  h_.Key(key::kEnter);  // no tall mode
  mem_->MakeDirectory("/c/NORVA/ABCDEFGHIJKLMN");
  RunEditorStartup(*ed_);
  EXPECT_TRUE(Saw("Path?? c:\\norva"));
  EXPECT_TRUE(Saw("The path may hold at most 23 characters."));
  EXPECT_EQ(h_.screen().WarningBeeps() - beeps, 1);
  EXPECT_EQ(ed_->dataPath, "C:\\NORVA\\ABCDEFGHIJKLMN");
  EXPECT_TRUE(Saw("Merge an auxillary file into your personal file? N"));
}

TEST_F(StartupTest, LoadingShowsTheCountAndLeavesAMissingPersonalFileMissing) {
  Put(kPersonal, {Creator(1000, "Mine, M"), Creator(1001, "Yours, Y")});
  ScreenImage atQuestion;
  h_.script().OnRead([&](Screen& s, int) {
    if (h_.Contains("43/50 line mode")) atQuestion = s.Image();
  });
  h_.Keys({key::kEnter, key::kEnter});  // path as offered: C:\NORVA under c:
  h_.Key(key::kEnter);                  // no tall mode
  ed_->dataPath = "";
  RunEditorStartup(*ed_);
  // Without the tall mode question no image is taken, and the row checks below would have nothing
  // to read.
  ASSERT_TRUE(ed_->bigModeAvailable) << "the played terminal has 50 rows";
  ASSERT_EQ(atQuestion.rows, 25);
  std::string row7 = atQuestion.RowText(7);
  EXPECT_EQ(row7.substr(0, 48), "Loading both \"MST_AUTH.NRV\" and \"AUTHORS.NRV\"...");
  // The loading text fills columns 1 to 48. The blank after the 3 shows that it is the whole
  // number.
  EXPECT_EQ(row7.substr(48, 2), "3 ")
      << "every creator once the personal file is read, at column 49";
  EXPECT_EQ(atQuestion.At(49, 7).attr, Attr(kWhite, kBlack));
  EXPECT_EQ(ed_->list.Count(), 5);
  EXPECT_FALSE(ed_->bigScreen);
  EXPECT_EQ(Personal(), Encode({Creator(1000, "Mine, M"), Creator(1001, "Yours, Y")}));
}

TEST_F(StartupTest, AMissingPersonalFileStaysMissingUntilTheSave) {
  h_.Keys({key::kEnter, key::kEnter, key::kEnter});
  RunEditorStartup(*ed_);
  EXPECT_EQ(ed_->list.Count(), 3);
  // Personal() gives the one byte 0xEE when the file does not exist, which keeps that apart from
  // an existing file without content, read as Bytes{}.
  EXPECT_EQ(Personal(), Bytes{0xEE});
}

TEST_F(StartupTest, MissingMasterFileEndsWithCodeOneAndTouchesNothing) {
  mem_->Remove(kMaster);
  int beeps = h_.screen().WarningBeeps();
  // The path and merge questions come before the files are read, so both need an answer before the
  // missing file is noticed.
  h_.Keys({key::kEnter, key::kEnter});
  try {
    RunEditorStartup(*ed_);
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), 1);
    EXPECT_EQ(e.output(), "MST_AUTH.NRV file is missing. Must be in same director as NVX_EDIT\n");
  }
  EXPECT_EQ(h_.screen().WarningBeeps() - beeps, 2);
  EXPECT_EQ(Personal(), Bytes{0xEE});
}

TEST_F(StartupTest, ADataDirectoryInUseEndsTheStartUpBeforeAnythingIsRead) {
  Put(kPersonal, {Creator(1000, "Mine, M")});
  // The hold is kept in a variable so that it is still alive when start-up wants the same
  // directory.
  DataDirectoryHold other = OpenDataDirectory(DataFiles(paths_, "C:\\NORVA"), DataAccess::kWrite);
  h_.Keys({key::kEnter, key::kEnter});
  try {
    RunEditorStartup(*ed_);
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), 1);
    EXPECT_EQ(e.output(), DataDirectoryInUseLine("c:\\norva"));
  }
  EXPECT_EQ(ed_->list.Count(), 2);
}

TEST_F(StartupTest, TallModeOnlyWhereTheTerminalHasTheRows) {
  for (bool tall : {false, true}) {
    // 30 rows are more than the normal 25 but too few for tall mode, so the question is not asked
    // and the two Enters are all the keys needed.
    h_.ResizeTerminal(80, tall ? 43 : 30);
    h_.Keys({key::kEnter, key::kEnter});
    if (tall) h_.Type("y").Key(key::kEnter);
    RunEditorStartup(*ed_);
    EXPECT_EQ(ed_->bigModeAvailable, tall);
    EXPECT_EQ(ed_->bigScreen, tall);
    EXPECT_EQ(h_.screen().Rows(), tall ? 43 : 25);
    EXPECT_EQ(h_.script().Left(), 0u);
  }
}

class MergeTest : public EditorTest {
 protected:
  void SetUp() override {
    Put(kMaster, {Creator(3, "Adams, Neal")});
    Put(kPersonal, {Creator(1000, "Mine, M")});
    Load();
  }
  // The merge question with a file name typed over "c:\".
  void MergeFile(std::string_view name) {
    h_.Keys({key::kEnd, key::kBackspace, key::kBackspace, key::kBackspace});
    h_.Type(name).Key(key::kEnter);
  }
};

// The eight records lead to three questions. Adams and "Mine, M " are listed already, the record
// without a name is skipped, and the later spellings of "New, A" repeat a name just added, since
// trailing blanks do not count. The file's own numbers 7 to 14 are dropped for new ones after
// 1000.
TEST_F(MergeTest, AsksOnlyForNewNamesOnceEachAndNumbersAboveBoth) {
  Put("/c/OTHER.NRV", {Creator(7, "Adams, Neal"), Creator(8, "New, A  "), Creator(9, "New, A  "),
                       Creator(10, ""), Creator(11, "Mine, M "), Creator(12, "Skip, S"),
                       Creator(13, "New, B"), Creator(14, "New, A")});
  MergeFile("C:\\OTHER.NRV");
  h_.Key('y');  // New, A
  h_.Key('n');  // Skip, S
  h_.Key('Y');  // New, B
  RunMerge(*ed_);
  EXPECT_EQ(h_.TrimmedRow(1), "Merging...");
  // The name as read (trailing blanks too) right-aligned in 23, the question in 40.
  EXPECT_EQ(h_.TrimmedRow(2), "New author: " + std::string(15, ' ') + "New, A  " +
                                  std::string(11, ' ') + "Add this to your file (y/n)? Y");
  // A yes takes two rows, the question and the number given; a no takes one, so the third question
  // lands in row 5 and its number in row 6.
  EXPECT_EQ(h_.TrimmedRow(3), "Added as entry #1001");
  EXPECT_EQ(h_.TrimmedRow(4).substr(0, 35), "New author: " + std::string(16, ' ') + "Skip, S");
  EXPECT_EQ(h_.TrimmedRow(4).back(), 'N');
  EXPECT_EQ(h_.TrimmedRow(6), "Added as entry #1002");
  EXPECT_EQ(h_.TrimmedRow(7), "");
  EXPECT_EQ(ed_->list.entry(EntryOf("New, B")).number, 1002);
  EXPECT_EQ(ed_->list.entry(EntryOf("New, A")).file, CreatorFile::kPersonal);
  EXPECT_EQ(ed_->list.Count(), 6);
  EXPECT_EQ(h_.script().Left(), 0u) << "no question for listed names or a repeat";
}

TEST_F(MergeTest, AMissingFileIsCreatedEmptyAndNothingMerged) {
  MergeFile("C:\\NEW.NRV");
  RunMerge(*ed_);
  EXPECT_EQ(Get("C:\\NEW.NRV"), Bytes{});
  EXPECT_EQ(ed_->list.Count(), 4);
}

class SaveTest : public EditorTest {
 protected:
  void SetUp() override {
    master_ =
        Encode({Creator(3, "Adams, Neal"), Creator(4, "Byrne, John"), Creator(5, "Colan, G")});
    Put(kMaster, master_);
    Put(kPersonal, {Creator(1000, "Mine, M")});
    Load();
  }
  // The encoded master file, kept to restore it for each pass and to show that a save left it
  // alone.
  Bytes master_;
};

TEST_F(SaveTest, PersonalAlwaysMasterOnlyWhenAgreed) {
  for (bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    Put(kMaster, master_);
    Put(kPersonal, {Creator(1000, "Mine, M")});
    Load();
    ed_->list.entry(EntryOf("Byrne, John")).name = "";  // emptied by a master edit
    ed_->list.Add(1001, "New, P");
    ed_->list.Add(1002, "New, M", CreatorFile::kMaster);
    ed_->masterChanged = true;
    Watch();
    h_.Type(agree ? "y" : "n").Key(key::kEnter);
    SaveCreatorFiles(*ed_);
    EXPECT_TRUE(Saw("** Changes have been made to master file**"));
    EXPECT_TRUE(Saw("Do you want to update the MASTER file? "));
    // "New, M" is a master entry and stays out of the personal file even when the master save is
    // refused.
    EXPECT_EQ(Names(Decode(Personal())), (std::vector<std::string>{"Mine, M#1000", "New, P#1001"}));
    if (agree) {
      // The emptied record is written empty; the last master creator stays.
      EXPECT_EQ(Names(Decode(Master())),
                (std::vector<std::string>{"Adams, Neal#3", "#4", "Colan, G#5", "New, M#1002"}));
      Load();
      EXPECT_EQ(EntryOf(""), 0) << "the empty record is gone at the next load";
      EXPECT_EQ(ed_->list.entry(EntryOf("Colan, G")).file, CreatorFile::kMaster);
    } else {
      EXPECT_EQ(Master(), master_);
    }
  }
}

TEST_F(SaveTest, NoMasterChangeAsksNothingAndWritesOnlyThePersonalFile) {
  // Removed after loading, so the file found below can only come from the save.
  mem_->Remove(kPersonal);
  SaveCreatorFiles(*ed_);
  EXPECT_EQ(Names(Decode(Personal())), (std::vector<std::string>{"Mine, M#1000"}));
  EXPECT_EQ(Master(), master_);
  EXPECT_EQ(h_.script().Left(), 0u);
}

TEST_F(SaveTest, AFailedSaveChangesNoFile) {
  Bytes personal = Personal();
  ed_->list.Add(1001, "New, P");
  ed_->masterChanged = true;
  h_.Type("y").Key(key::kEnter);
  // The first rename has gone through by then, so unchanged files mean that the save took back
  // what it had done.
  fault_.FailNth(FsCall::kRename, 2, kErrAccessDenied);  // the master file's
  EXPECT_THROW(SaveCreatorFiles(*ed_), RuntimeError);
  EXPECT_EQ(Personal(), personal);
  EXPECT_EQ(Master(), master_);
}

TEST_F(SaveTest, ListingPausesEveryRMinus3EntriesThenTotals) {
  // SetUp leaves 6 entries, so 44 names are added, 1001 to 1044. The pauses go by list position:
  // P1016 is entry 6 + 16 = 22, which is 25 rows less 3. The total of 48 leaves out the two fixed
  // entries.
  for (uint16_t n = 1001; ed_->list.Count() < 50; ++n) ed_->list.Add(n, "P" + std::to_string(n));
  struct Stop {
    std::string prompt, lastLine;
  };
  std::vector<Stop> stops;
  h_.script().OnRead([&](Screen&, int) {
    // The framed Space prompt fills columns 52 to 80 of row 24. The Esc prompt is two characters
    // narrower and starts two columns later, so its text is read from offset 3 below.
    std::string prompt = h_.Text(52, 24, 29);
    if (prompt.find("Press") == std::string::npos) return;
    int last = 0;
    for (int r = 2; r <= 25; ++r)
      if (h_.TrimmedRow(r).find(" = ") != std::string::npos || h_.Contains("Total")) last = r;
    stops.push_back({prompt, h_.TrimmedRow(last).substr(0, 12)});
  });
  h_.Type("y").Key(key::kEnter);
  h_.Keys({key::kSpace, key::kEsc});  // after entries 22 and 44
  // A refused key makes the prompt read again and adds a stop: two at the pages, two at the total
  // and two at the Esc prompt make six. Esc at entry 44 goes on with the listing, as Space does.
  h_.Keys({'x', key::kSpace});        // the total: a wrong key, then Space
  h_.Keys({key::kSpace, key::kEsc});  // the Esc prompt takes only Esc
  RunListing(*ed_);
  ASSERT_EQ(stops.size(), 6u);
  EXPECT_EQ(stops[0].lastLine, "1016 = P1016") << "entry 22";
  EXPECT_EQ(stops[1].lastLine, "1038 = P1038") << "entry 44";
  EXPECT_EQ(stops[2].prompt, "\xba Press <SPACE> to continue \xba");
  EXPECT_EQ(stops[4].prompt.substr(3, 25), " Press <ESC> to continue ");
  EXPECT_EQ(h_.TrimmedRow(h_.FindRow("Total of ")), "Total of 48 author entries.");
  EXPECT_EQ(h_.TrimmedRow(h_.FindRow("Total of ") - 1), "");
  EXPECT_EQ(h_.script().Left(), 0u);
}

// The change asks for the old password and twice for the new one, and returns 0 when it is stored
// and 1 when it is refused. Letter case counts.
TEST_F(EditorTest, MasterPasswordSettingDefaultAndChange) {
  EXPECT_TRUE(IsMasterPassword(ed_->settings, "plank"));
  EXPECT_FALSE(IsMasterPassword(ed_->settings, "PLANK"));
  h_.Type("plank").Key(key::kEnter);
  h_.Type("Ink-Well").Key(key::kEnter);
  h_.Type("Ink-Well").Key(key::kEnter);
  EXPECT_EQ(RunMasterPasswordChange(*ed_), 0);
  Bytes stored = Get("NVX_EDIT.NRV");
  std::string text(stored.begin(), stored.end());
  EXPECT_EQ(text.find("Ink-Well"), std::string::npos) << "never stored readable";
  ASSERT_EQ(text.size(), kPasswordHashLineLength + 2);
  EXPECT_EQ(text.substr(kPasswordHashLineLength), "\r\n");
  EditorSettings loaded = LoadEditorSettings(paths_);
  EXPECT_TRUE(IsMasterPassword(loaded, "Ink-Well"));
  EXPECT_FALSE(IsMasterPassword(loaded, "plank"));

  // Refusals change nothing.
  const struct {
    // Each case breaks one rule: a wrong old password, two new ones that differ, and an empty new
    // one.
    const char *old, *first, *second;
  } refused[] = {{"plank", "a", "a"}, {"Ink-Well", "abc", "abd"}, {"Ink-Well", "", ""}};
  for (const auto& r : refused) {
    h_.Type(r.old).Key(key::kEnter);
    h_.Type(r.first).Key(key::kEnter);
    h_.Type(r.second).Key(key::kEnter);
    EXPECT_EQ(RunMasterPasswordChange(*ed_), 1) << r.old << " " << r.first;
    EXPECT_EQ(Get("NVX_EDIT.NRV"), stored);
  }
  EXPECT_FALSE(h_.Contains("Ink-Well")) << "never shown";
}

// The first line alone decides, and a readable word there replaces the default. With nothing on
// that line the default is in force, not an empty password.
TEST_F(EditorTest, MasterPasswordFileLines) {
  const struct {
    const char* file;
    const char* accepted;
    const char* refused;
  } cases[] = {
      {"Ink\r\nplank\r\n", "Ink", "plank"},  // a readable line, as written by hand
      {"Ink", "Ink", "ink"},                 // no line end
      {"\r\nInk\r\n", "plank", "Ink"},       // an empty first line: the default
      {"", "plank", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.file;
    Put("/prog/NVX_EDIT.NRV", Bytes(text.begin(), text.end()));
    EditorSettings s = LoadEditorSettings(paths_);
    EXPECT_TRUE(IsMasterPassword(s, c.accepted)) << c.file;
    EXPECT_FALSE(IsMasterPassword(s, c.refused)) << c.file;
  }
}

TEST(EditorLooksTest, PromptsTakeTheMonochromeFormOnAMonochromeDisplay) {
  for (bool mono : {false, true}) {
    // The kind of display is fixed when the screen is built, so each pass makes its own screen and
    // editor.
    HeadlessScreen h(HeadlessOptions{.mono = mono});
    auto fs = NewMemFileSystem();
    DosPaths paths(*fs, DriveMap{}, "/");
    Editor ed(h.screen(), paths, EditorSettings{});
    Attr shown;
    // Column 60 of row 24 lies inside the prompt's text. It is sampled while the prompt waits, as
    // the prompt may be gone once the key is read.
    h.script().OnRead([&](Screen&, int) { shown = h.AttrAt(60, 24); });
    h.Key(key::kSpace);
    ShowSpacePrompt(ed);
    EXPECT_EQ(shown, mono ? Attr(kLightGrey, kBlack) : Attr(kYellow, kBlack)) << mono;
  }
}

}  // namespace
}  // namespace norva::test
