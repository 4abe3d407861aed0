// The program menu on the headless screen, with a scripted host and the
// settings file in memory.
#include "menu/program_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/host.h"
#include "menu/settings.h"
#include "screen/keys.h"
#include "startup/text_file.h"
#include "store/fs.h"
#include "store/runtime_error.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using test::HeadlessScreen;
using test::ScriptEnded;

// The last scripted key of a step: the screen is looked at as it was when
// this key was read.
constexpr int kLook = 'z';

// Records what the menu asks of the system; each run ends with `status`.
class ScriptedHost : public MenuHost {
 public:
  // Reports success without changing anything, so an error about a missing directory cannot come
  // from this host.
  bool ChangeDirectory(const std::string& hostPath) override {
    changes.push_back(hostPath);
    return true;
  }
  // No process is started. The arguments and the directory in force are stored together, so
  // runs[i] and runCwd[i] belong to the same call.
  std::optional<int> Run(const std::vector<std::string>& argv) override {
    runs.push_back(argv);
    // Calling an empty std::function throws, and the monochrome test uses this host without
    // setting one.
    runCwd.push_back(cwdAtRun ? cwdAtRun() : "");
    return status;
  }
  void PauseAfterMessage() override { ++pauses; }
  // A fixed date lets the backup test compare the settings file to the letter.
  std::string Today() override { return "12/24/26"; }
  // Names are looked up in the map alone, so a COMSPEC in the real environment of the test run has
  // no influence.
  std::optional<std::string> Environment(const std::string& name) override {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }

  // nullopt stands for an interpreter that could not be started at all, which differs from any
  // exit status a program can return.
  std::optional<int> status = 0;
  std::map<std::string, std::string> env;
  std::vector<std::string> changes;
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> runCwd;
  // Asked at the moment of the run, because the current directory may be another one by the time a
  // test looks.
  std::function<std::string()> cwdAtRun;
  int pauses = 0;
};

class ProgramMenuTest : public ::testing::Test {
 protected:
  ProgramMenuTest() {
    CaptureAtReads();
    for (const char* dir : {"/start", "/progs", "/other"}) fs_->MakeDirectory(dir);
    // The callback belongs to the host object, so a test that replaces host_ has to set it again.
    host_.cwdAtRun = [this] { return paths_.currentDirectory(); };
  }

  // The program as main builds it: settings read (or made) in /start.
  MenuProgram& Start() {
    // A pass can leave the load path as the current directory. Going back first makes each start
    // read its settings from /start, also when a test starts several programs in turn.
    paths_.SetCurrentDirectory("/start");
    // The new program replaces the one before it, so a reference returned by an earlier Start() is
    // no longer valid.
    prog_ = std::make_unique<MenuProgram>(
        MenuProgram{h_.screen(), host_, paths_, LoadMenuSettings(paths_)});
    return *prog_;
  }
  std::string Settings(const std::string& dir) {
    std::string text;
    // The marker tells a file that does not exist from one that is empty.
    if (!ReadWholeFile(*fs_, dir + "/nvxmenu.nrv", &text, "test")) return "(missing)";
    return text;
  }
  void WriteSettings(const std::string& dir, const std::string& text) {
    ReplaceWholeFile(*fs_, dir + "/nvxmenu.nrv", text, "test");
  }
  // Runs passes until the scripted keys run out; the entries chosen.
  std::vector<int> Passes(MenuProgram& prog) {
    // The loop has no end of its own: it stops when a pass wants a key and none is left. That
    // unfinished pass adds nothing, so the keys F1 and kLook give {1}. Other exceptions go on to
    // the test.
    std::vector<int> chosen;
    try {
      for (;;) chosen.push_back(MenuPass(prog));
    } catch (const ScriptEnded&) {
    }
    return chosen;
  }
  // The screen as it was when each scripted key was read: a test ends its
  // keys with one the screen ignores to see what the last step showed.
  void CaptureAtReads() {
    // The image is taken before the key is acted on, and each read replaces the last one, so
    // shown_ ends up as the screen at the final key read.
    h_.script().OnRead([this](Screen& screen, int) { shown_ = screen.Image(); });
  }
  std::string Text(int col, int row, int len) {
    // Screen columns count from 1 and string positions from 0.
    return shown_.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(len));
  }
  Attr AttrAt(int col, int row) { return shown_.At(col, row).attr; }
  int FindRow(const std::string& text) {
    for (int row = 1; row <= shown_.rows; ++row) {
      if (shown_.RowText(row).find(text) != std::string::npos) return row;
    }
    // Rows count from 1, which leaves 0 free to mean that the text is nowhere on the screen.
    return 0;
  }
  bool Shows(const std::string& text) { return FindRow(text) != 0; }
  std::string Dump() {
    std::string out;
    for (int row = 1; row <= shown_.rows; ++row) out += shown_.RowText(row) + "\n";
    return out;
  }
  // The row above the title is the top edge, drawn with half blocks (0xdf), and the first of them
  // marks the left column. The title must be on show, since the row is found through it.
  int MenuLeftCol() {
    int row = FindRow("NORVA INVENTORY SYSTEM");
    std::string bar = shown_.RowText(row - 1);
    return static_cast<int>(bar.find('\xdf')) + 1;
  }

  HeadlessScreen h_;
  std::unique_ptr<FileSystem> fs_ = NewMemFileSystem();
  // The paths refer to the file system, so fs_ has to be declared, and thereby built, before them.
  DosPaths paths_{*fs_, DriveMap{{{'C', "/c"}}}, "/start"};
  ScriptedHost host_;
  std::unique_ptr<MenuProgram> prog_;
  ScreenImage shown_;
};

TEST_F(ProgramMenuTest, FirstStartShowsTheStartDirectoryAndWritesTheDefaults) {
  MenuProgram& prog = Start();
  // Start() alone has written the file, before any key is read: the load path on the first line
  // and a single blank as the date of a backup never made.
  EXPECT_EQ(Settings("/start"), "/start\r\n \r\n");
  h_.Key(kLook);
  Passes(prog);
  const std::string line = "Norva Inventory System's load path: \"/start\"";
  // The line has 44 characters, so centring it on 80 columns gives (80 - 44) / 2 + 1 = 19 as its
  // first column.
  const int col = (80 - static_cast<int>(line.size())) / 2 + 1;
  EXPECT_EQ(Text(col, 25, static_cast<int>(line.size())), line) << Dump();
  EXPECT_EQ(AttrAt(col, 25), Attr(kYellow, kBlack));
  EXPECT_EQ(shown_.At(1, 1).ch, 176);
  EXPECT_EQ(AttrAt(1, 1), Attr(kWhite, kBlue));
  EXPECT_TRUE(Shows("Backup database ( )")) << Dump();
  EXPECT_TRUE(Shows("NORVA INVENTORY SYSTEM ~") == false);
}

TEST_F(ProgramMenuTest, EntriesAreLabelledWithFunctionKeysAndIndentedFour) {
  const char* texts[] = {"Database system",
                         "Authors editor",
                         "View documentation",
                         "View latest changes",
                         "Config. options - UNAVAILABLE",
                         "Convert v2 files to v3 format",
                         "Export data to ASCII file",
                         "Backup database ( )",
                         "Set load path",
                         "Exit/Quit program"};
  MenuProgram& prog = Start();
  h_.Key(kLook);
  Passes(prog);
  const int left = MenuLeftCol();
  const int first = FindRow("Database system");
  ASSERT_GT(first, 0) << Dump();
  for (int i = 0; i < kMenuEntries; ++i) {
    const std::string label = "F" + std::to_string(i + 1);
    const std::string shown = shown_.RowText(first + i);
    // The label starts four columns to the right of the menu's edge; the 1 is taken off because
    // left counts from 1 and the string from 0.
    EXPECT_EQ(shown.substr(static_cast<size_t>(left - 1 + 4), label.size()), label) << Dump();
    EXPECT_NE(shown.find(std::string("  ") + texts[i]), std::string::npos) << Dump();
  }
  // The marker of the highlighted first entry sits just before its label.
  EXPECT_EQ(shown_.At(left + 3, first).ch, 16);
  EXPECT_EQ(AttrAt(left + 4, first), Attr(kWhite, kBlue));
  EXPECT_EQ(AttrAt(left + 4, first + 1), Attr(kWhite, kRed));  // the label of F2
  // Five columns past the start of the label lies beyond "F2", where the entry is grey again: only
  // the key name is bright.
  EXPECT_EQ(AttrAt(left + 9, first + 1), Attr(kLightGrey, kRed));
}

TEST_F(ProgramMenuTest, FunctionKeyStartsItsCommandAtOnceInTheLoadPath) {
  struct Case {
    int fkey;
    std::optional<std::string> comspec;
    std::vector<std::string> argv;
  };
  // The entries for F5, F9 and F10 are absent because they start no program. Without COMSPEC the
  // command goes to /bin/sh as ./name; with it the interpreter gets /C and a DOS file name, .exe
  // or .bat depending on the entry.
  const Case cases[] = {
      {1, std::nullopt, {"/bin/sh", "-c", "./norvaprg"}},
      {2, std::nullopt, {"/bin/sh", "-c", "./nvx_edit"}},
      {3, std::nullopt, {"/bin/sh", "-c", "./nvx_doc"}},
      {4, std::nullopt, {"/bin/sh", "-c", "./nvx_cdoc"}},
      {6, std::nullopt, {"/bin/sh", "-c", "./nvxconv3"}},
      {7, std::nullopt, {"/bin/sh", "-c", "./nvx_expo"}},
      {8, std::nullopt, {"/bin/sh", "-c", "./nvx_back"}},
      {7, "/bin/interp", {"/bin/interp", "/C", "nvx_expo.exe"}},
      {3, "/bin/interp", {"/bin/interp", "/C", "nvx_doc.bat"}},
  };
  // The load path differs from the start directory, so the recorded directory shows that the menu
  // changed to it before the run.
  WriteSettings("/start", "/progs\r\n \r\n");
  for (const Case& c : cases) {
    // A fresh host drops the runs and the environment of the case before, and with them the
    // callback, which is set again on the next line.
    host_ = ScriptedHost{};
    host_.cwdAtRun = [this] { return paths_.currentDirectory(); };
    if (c.comspec) host_.env["COMSPEC"] = *c.comspec;
    MenuProgram& prog = Start();
    // F-key entries need no Enter. The second key is read by the following pass, which is what
    // puts the redrawn menu into shown_.
    h_.Keys({key::F(c.fkey), kLook});
    EXPECT_EQ(Passes(prog), std::vector<int>{c.fkey});
    ASSERT_EQ(host_.runs.size(), 1u) << c.fkey;
    EXPECT_EQ(host_.runs[0], c.argv) << c.fkey;
    EXPECT_EQ(host_.runCwd[0], "/progs") << c.fkey;
    EXPECT_TRUE(Shows("PROGRAM MENU")) << "the menu is back after F" << c.fkey;
  }
}

TEST_F(ProgramMenuTest, CursorKeysAndEnterChooseTheHighlightedEntry) {
  MenuProgram& prog = Start();
  // The first entry is highlighted at the start, so two steps down reach the third.
  h_.Keys({key::kDown, key::kDown, key::kEnter});
  EXPECT_EQ(Passes(prog), std::vector<int>{kEntryDocumentation});
  ASSERT_EQ(host_.runs.size(), 1u);
  EXPECT_EQ(host_.runs[0].back(), "./nvx_doc");
}

TEST_F(ProgramMenuTest, EscHighlightsExitAndEnterEndsWithoutAQuestion) {
  MenuProgram& prog = Start();
  h_.Keys({key::kEsc, key::kEnter});
  // If a question were asked, the script would have no key for it and ScriptEnded would fail the
  // test.
  RunProgramMenu(prog);  // returns: nothing further is asked
  EXPECT_TRUE(host_.runs.empty());
  // Nothing left over means that Enter was read too and Escape alone did not end the menu.
  EXPECT_EQ(h_.script().Left(), 0u);
}

TEST_F(ProgramMenuTest, AnInterpreterThatCannotStartIsReportedAndWaitsForAKey) {
  host_.status = std::nullopt;
  MenuProgram& prog = Start();
  h_.Keys({key::kF1, kLook});
  // The message takes the second key, so the next pass finds none and ends before it can read. The
  // image therefore still shows the message and not the menu.
  EXPECT_EQ(Passes(prog), std::vector<int>{kEntryDatabase});
  EXPECT_EQ(Text(1, 1, 30), "Could not execute COMMAND.COM ") << Dump();
  EXPECT_FALSE(Shows("PROGRAM MENU"));
  h_.Key(kLook);  // the key the message waited for was taken: a new pass
  // This key is read by the menu itself, which ignores it and then runs out of keys, so no entry
  // is chosen.
  EXPECT_EQ(Passes(prog).size(), 0u);
  EXPECT_TRUE(Shows("PROGRAM MENU")) << Dump();
}

TEST_F(ProgramMenuTest, AProgramTheShellCannotFindLeavesItsMessageUntilAKey) {
  struct Case {
    int status;
    int pauses;
  };
  // A shell ends with 127 for a command it cannot find and 126 for one it cannot execute. A status
  // of 1 is taken as the program's own and causes no pause.
  for (const Case c : {Case{127, 1}, Case{126, 1}, Case{1, 0}, Case{0, 0}}) {
    host_.status = c.status;
    host_.pauses = 0;
    MenuProgram& prog = Start();
    h_.Keys({key::kF7, kLook});
    Passes(prog);
    // The pause goes through the host, where it is counted and takes no key from the script.
    EXPECT_EQ(host_.pauses, c.pauses) << c.status;
    EXPECT_TRUE(Shows("PROGRAM MENU")) << c.status;
  }
}

TEST_F(ProgramMenuTest, ConfigEntrySaysItIsUnavailableAndRunsNothing) {
  MenuProgram& prog = Start();
  h_.Keys({key::kF5, kLook});
  Passes(prog);
  EXPECT_TRUE(host_.runs.empty());
  EXPECT_NE(shown_.RowText(1).find("not available"), std::string::npos) << Dump();
}

TEST_F(ProgramMenuTest, AVanishedLoadPathEndsWithTheRuntimeError) {
  WriteSettings("/start", "/gone\r\n \r\n");
  MenuProgram& prog = Start();
  h_.Key(key::kF1);
  // Caught by hand because the text of the error is examined as well as its type.
  try {
    MenuPass(prog);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Runtime error ", 0), 0u);
    EXPECT_NE(std::string(e.what()).find("/gone"), std::string::npos);
  }
  // The directory is tried before the command, so nothing may have been started when the error
  // comes.
  EXPECT_TRUE(host_.runs.empty());
}

TEST_F(ProgramMenuTest, OnlyABackupThatSucceededSetsItsDate) {
  struct Case {
    std::optional<int> status;
    std::string date;
  };
  for (const Case& c : {Case{1, " "}, Case{std::nullopt, " "}, Case{0, "12/24/26"}}) {
    WriteSettings("/start", "/progs\r\n \r\n");
    // The file may be left from an earlier round, and its absence is what proves that no date was
    // written.
    fs_->Remove("/progs/nvxmenu.nrv");
    host_.status = c.status;
    MenuProgram& prog = Start();
    h_.Key(key::kF8);
    // The failed start waits for a key of its own; without this one it would take kLook and the
    // menu would not be seen again.
    if (!c.status) h_.Key(' ');  // the message that the interpreter did not start
    h_.Key(kLook);
    Passes(prog);
    EXPECT_EQ(prog.settings.backupDate, c.date);
    // With the blank date this looks for "Backup database ( )", the same text as before any
    // backup.
    EXPECT_TRUE(Shows("Backup database (" + c.date + ")")) << Dump();
    // The date is written into the load path, the current directory then.
    EXPECT_EQ(Settings("/progs"), c.date == " " ? "(missing)" : "/progs\r\n12/24/26\r\n");
    // The file the settings were read from keeps its blank date even when the backup succeeded.
    EXPECT_EQ(Settings("/start"), "/progs\r\n \r\n");
  }
}

TEST_F(ProgramMenuTest, SetLoadPathDialog) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // after F9
    std::string loadPath;   // afterwards
    std::string fileIn;     // where nvxmenu.nrv was written
  };
  // Builds the keys for replacing the old path: End, six backspaces for the six characters of
  // "/start", the new text, then the closing keys.
  auto typed = [](std::vector<int> keys, const std::string& text) {
    std::vector<int> out{key::kEnd};
    out.insert(out.end(), 6, key::kBackspace);  // "/start" gone
    for (unsigned char ch : text) out.push_back(ch);
    out.insert(out.end(), keys.begin(), keys.end());
    return out;
  };
  // An accepted path is kept in upper case, while the file goes to the directory it resolves to:
  // "/other" becomes "/OTHER" and is written in /other, and "c:\" is written in /c through the
  // drive map. A refused or empty answer leaves the old path.
  const Case cases[] = {
      {"Enter keeps the path", {key::kEnter}, "/start", "/start"},
      {"an empty answer keeps it", typed({key::kEnter}, ""), "/start", "/start"},
      {"a missing directory keeps it", typed({key::kEnter}, "/nowhere"), "/start", "/start"},
      {"an existing one is taken", typed({key::kEnter}, "/other"), "/OTHER", "/other"},
      {"a DOS-style one is taken", typed({key::kEnter}, "c:\\"), "C:\\", "/c"},
  };
  fs_->MakeDirectory("/c");
  for (const Case& c : cases) {
    paths_.SetCurrentDirectory("/start");
    WriteSettings("/start", "/start\r\n \r\n");
    // Files from an earlier case must go, or a write that did not happen could be hidden by an old
    // file.
    fs_->Remove("/other/nvxmenu.nrv");
    fs_->Remove("/c/nvxmenu.nrv");
    MenuProgram& prog = Start();
    fs_->Remove("/start/nvxmenu.nrv");  // so that the rewrite shows
    h_.Key(key::kF9);
    for (int k : c.keys) h_.Key(k);
    Passes(prog);
    EXPECT_EQ(prog.settings.loadPath, c.loadPath) << c.name;
    // The file was removed before the dialog, so even the cases that keep the path have to write
    // it again.
    EXPECT_EQ(Settings(c.fileIn), c.loadPath + "\r\n \r\n") << c.name;
    EXPECT_TRUE(host_.runs.empty()) << c.name;
  }
}

TEST_F(ProgramMenuTest, LoadPathBoxAndFieldSitWhereTheyBelong) {
  MenuProgram& prog = Start();
  h_.Keys({key::kF9, kLook});
  // The pass cannot finish, because the dialog is still waiting when the keys run out; the image
  // then holds the open box.
  try {
    MenuPass(prog);
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(Text(3, 15, 39), "Enter path where programs are located: ") << Dump();
  // The prompt has 39 characters from column 3, so the field begins right after it in column 42.
  EXPECT_EQ(Text(42, 15, 6), "/start");
  EXPECT_EQ(shown_.At(2, 14).ch, 218);  // single-line corners
  EXPECT_EQ(shown_.At(79, 16).ch, 217);
  EXPECT_EQ(prog.settings.backupDate, " ");  // the dialog leaves the date alone
}

TEST(ProgramMenuMono, MonochromeDisplayUsesTheMonochromeSet) {
  HeadlessScreen h({.mono = true});
  auto fs = NewMemFileSystem();
  fs->MakeDirectory("/start");
  DosPaths paths(*fs, DriveMap{}, "/start");
  ScriptedHost host;
  MenuProgram prog{h.screen(), host, paths, LoadMenuSettings(paths)};
  ScreenImage shown;
  h.script().OnRead([&](Screen& screen, int) { shown = screen.Image(); });
  h.Key('z');
  try {
    MenuPass(prog);
  } catch (const ScriptEnded&) {
  }
  auto find = [&](const std::string& text) {
    for (int r = 1; r <= shown.rows; ++r) {
      if (shown.RowText(r).find(text) != std::string::npos) return r;
    }
    return 0;
  };
  auto attr = [&](int col, int r) { return shown.At(col, r).attr; };
  const int row = find("Authors editor");
  // find counts from 0, so 1 is added to get a screen column.
  const int col = static_cast<int>(shown.RowText(row).find("Authors")) + 1;
  EXPECT_EQ(attr(col, row), Attr(kBlack, kLightGrey));
  const int first = find("Database system");
  // The highlighted first entry is white on black, where the others are black on grey.
  EXPECT_EQ(attr(static_cast<int>(shown.RowText(first).find("Database")) + 1, first),
            Attr(kWhite, kBlack));
  // The title's row is looked at in the column where "Authors" begins, not at the first letter of
  // the title.
  EXPECT_EQ(attr(col, find("NORVA INVENTORY SYSTEM")), Attr(kWhite, kLightGrey));
}

}  // namespace
}  // namespace norva
