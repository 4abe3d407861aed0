// The start-up in a pseudo-terminal, through the probe program nvx_startup
// in a fresh installation (drive C: inside it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "help/help.h"
#include "startup/condition_grades.h"
#include "startup/config_file.h"
#include "startup/password.h"
#include "startup/pointer_file.h"
#include "startup/text_file.h"
#include "tests/support/e2e.h"

namespace norva {
namespace {

namespace fs = std::filesystem;
using test::TempInstall;
using test::TermSession;

// Reads in binary so that the CR LF line ends can be compared byte for byte. A file that cannot be
// opened reads as an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces a file that exists but creates no directory. The stream is closed on return, so a
// program started afterwards finds all the bytes.
void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// len cells from (col,row) as UTF-8 text.
std::string Cells(TermSession& s, int col, int row, int len) {
  // The grid is copied once, so all the cells come from the same moment. Columns and rows count
  // from 1 and the grid from 0; at() throws for a place outside the pane instead of reading past
  // the end.
  std::vector<std::vector<test::TermCell>> grid = s.Cells();
  std::string out;
  for (int c = col; c < col + len; ++c) {
    out += grid.at(static_cast<size_t>(row - 1)).at(static_cast<size_t>(c - 1)).glyph;
  }
  return out;
}

// Each test gets its own temporary installation. data_ is the real directory behind C:\NORVA, and
// it does not exist until a test creates it.
class StartupE2e : public ::testing::Test {
 protected:
  StartupE2e() : inst_(TempInstall::Create()) { data_ = fs::path(inst_.driveC()) / "norva"; }

  std::unique_ptr<TermSession> Start(std::vector<std::string> args = {}) {
    return std::make_unique<TermSession>(
        test::InstallSession(inst_, "nvx_startup", std::move(args)));
  }

  // A ready data directory holding the given pointer file.
  void ReadyData(const std::string& pointer) { ReadyDataIn(data_, pointer); }
  // Five empty files pass as a ready data directory because the start-up tests only whether files
  // are there. The pointer file is the one that is read, so it gets real content.
  static void ReadyDataIn(const fs::path& dir, const std::string& pointer) {
    fs::create_directories(dir);
    for (const char* f : {"title1.nrv", "title2.nrv", "title3.nrv", "main_1.nrv", "main_2.nrv"}) {
      Spit(dir / f, "");
    }
    // Stored in capitals, while the program itself creates nvx_pntr.nrv. Most tests thus also show
    // that names are found whatever their case.
    Spit(dir / "NVX_PNTR.NRV", pointer);
  }

  // Also in capitals, unlike the CONFIG.nrv of a fresh installation, so a test can see that an
  // existing file is updated under its own name.
  void Config(const std::string& text) { Spit(fs::path(inst_.programDir()) / "CONFIG.NRV", text); }

  // Once the program has ended everything it wrote is on the pane.
  static void Ends(TermSession& s, int code, const std::string& line) {
    int got = -1;
    // A failed ASSERT leaves only this helper and not the test that called it, which then carries
    // on with its next line.
    ASSERT_TRUE(s.WaitForExit(&got)) << s.Dump();
    EXPECT_EQ(got, code) << s.Dump();
    if (!line.empty()) {
      EXPECT_NE(s.FindRow(line), 0) << s.Dump();
    }
  }

  // The probe's listing is up; a key ends it with exit code 0.
  static void Loaded(TermSession& s, const std::string& dataPath) {
    // The path is given in its DOS form, as the program shows it. Tests that expect a successful
    // start finish through here.
    ASSERT_TRUE(s.AtKeyRead("DATAPATH=" + dataPath)) << s.Dump();
    s.Type(" ");
    Ends(s, 0, "");
  }

  static std::string PointerWith(int line, const std::string& text) {
    std::vector<std::string> lines =
        SplitTextLines(FormatPointerFile(DefaultPointerSettings(), PointerLayout::kCurrent));
    lines[static_cast<size_t>(line - 1)] = text;
    return JoinDosLines(lines);
  }

  TempInstall inst_;
  fs::path data_;
};

TEST_F(StartupE2e, NewDataDiskOnAFreshInstallation) {
  fs::create_directories(data_);
  // The starter file has recognisable content, so the copy can be checked at the end.
  Spit(fs::path(inst_.programDir()) / "darlo.nrv", std::string(26, 'D'));
  auto s = Start();
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  // Without a configuration file the defaults fill all three recent paths, which stand on rows 21
  // to 23 from column 23 on.
  for (int row = 21; row <= 23; ++row) EXPECT_EQ(Cells(*s, 23, row, 8), "C:\\NORVA") << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead(" Prepare disk for data use(y/n)? ")) << s->Dump();
  // Neither q nor Enter answers the question; the prompt goes on waiting until y is pressed.
  s->Type("q");
  s->Send("Enter");
  s->Type("y");
  Loaded(*s, "C:\\NORVA");

  const std::string today = std::to_string(TodayDateNumber());
  EXPECT_EQ(Slurp(fs::path(inst_.programDir()) / "CONFIG.nrv"),
            today + "\r\nC:\\NORVA\r\nC:\\NORVA\r\nC:\\NORVA\r\n");
  std::vector<std::string> pointer = SplitTextLines(Slurp(data_ / "nvx_pntr.nrv"));
  ASSERT_EQ(pointer.size(), 25u);
  EXPECT_EQ(pointer[3], "3.75");
  EXPECT_EQ(pointer[21], "*OFF*");
  struct File {
    const char* name;
    uintmax_t bytes;
  };
  // Sizes are the number of records times the record length, for example 10 * 53 = 530 bytes for
  // title1.nrv.
  for (File f :
       {File{"title1.nrv", 10 * 53}, File{"title2.nrv", 25 * 15}, File{"title3.nrv", 10 * 63},
        File{"main_1.nrv", 50 * 30}, File{"main_2.nrv", 50 * 105}}) {
    EXPECT_EQ(fs::file_size(data_ / f.name), f.bytes) << f.name;
  }
  EXPECT_EQ(Slurp(data_ / "authors.nrv"), std::string(26, 'D'));
}

TEST_F(StartupE2e, F1InThePathListShowsItsHelp) {
  auto s = Start();
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  EXPECT_TRUE(s->AtKeyRead("  F1 = HELP  "));
  s->Send("F1");
  ASSERT_TRUE(s->AtKeyRead("Choosing a Data Directory")) << s->Dump();
  // The first Esc closes only the help and returns to the list. The second one, given in the list,
  // cancels the program with exit code 4.
  s->Send("Escape");
  ASSERT_TRUE(s->AtKeyReadWithout("Choosing a Data Directory")) << s->Dump();
  EXPECT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  s->Send("Escape");
  Ends(*s, 4, "NORVA INVENTORY SYSTEM cancelled...");
}

TEST_F(StartupE2e, DecliningThePreparationShowsTheListAgain) {
  fs::create_directories(data_);
  Config("19940613\r\nC:\\NORVA\r\nC:\\NORVA\r\nC:\\NORVA\r\n");
  // The switch is read from the second argument, so x just fills the first place. With it the
  // start-up goes straight to the first stored path, here an empty directory, without showing the
  // list.
  auto s = Start({"x", "/SKIP"});
  ASSERT_TRUE(s->AtKeyRead(" Prepare disk for data use(y/n)? ")) << s->Dump();
  EXPECT_FALSE(s->Dump().find("NORVA drive letter/directory path") != std::string::npos);
  // The single key is the answer; Enter is not needed.
  s->Type("n");
  ASSERT_TRUE(s->AtKeyRead(" Must create data disk to run program ")) << s->Dump();
  s->Type(" ");
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  s->Send("Escape");
  Ends(*s, 4, "NORVA INVENTORY SYSTEM cancelled...");
  // After a refusal nothing has been created in the directory.
  EXPECT_FALSE(fs::exists(data_ / "title1.nrv"));
}

TEST_F(StartupE2e, SkipWithAMissingFirstPathShowsTheBoxOnceThenTheList) {
  ReadyData(PointerWith(1, "14"));
  // The first stored path has no directory behind it, and the other two lead to the ready data.
  Config("19940613\r\nC:\\GONE\r\nC:\\NORVA\r\nC:\\NORVA\r\n");
  auto s = Start({"x", "/SKIP"});
  ASSERT_TRUE(s->AtKeyRead(" Drive/path not found ")) << s->Dump();
  s->Type(" ");
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  // Moves from the missing first path to the second one, C:\NORVA. The switch has had its effect
  // by now, so the list waits for a choice as usual.
  s->Send("Down");
  s->Send("Enter");
  Loaded(*s, "C:\\NORVA");
}

TEST_F(StartupE2e, SkipSwitchOnlyAsSecondArgumentInCapitals) {
  ReadyData(PointerWith(1, "14"));
  // As first argument, or in small letters, the switch has no effect and the list comes up. The
  // data directory is ready, so a switch that did work would load it at once.
  for (auto args : {std::vector<std::string>{"/SKIP"}, std::vector<std::string>{"x", "/skip"}}) {
    auto s = Start(args);
    ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << args.back() << s->Dump();
    s->Send("Escape");
    Ends(*s, 4, "cancelled...");
  }
}

TEST_F(StartupE2e, TypedPathInSmallLettersIsUsedAndStoredInCapitals) {
  ReadyDataIn(fs::path(inst_.driveC()) / "MY_COMICS", PointerWith(1, "14"));
  auto s = Start();
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  // Up from the first path leads to the entry for typing a path, which offers the default in small
  // letters.
  s->Send("Up");
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("(DEFAULT = c:\\norva)")) << s->Dump();
  s->Type("c:\\my_comics");
  s->Send("Enter");
  Loaded(*s, "C:\\MY_COMICS");
  const std::string today = std::to_string(TodayDateNumber());
  // The typed path now stands first and in capitals, followed by the known C:\NORVA entries, and
  // the date is that of this run.
  EXPECT_EQ(Slurp(fs::path(inst_.programDir()) / "CONFIG.nrv"),
            today + "\r\nC:\\MY_COMICS\r\nC:\\NORVA\r\nC:\\NORVA\r\n");
}

TEST_F(StartupE2e, OldDataIsRefusedAndCurrentVersionsAccepted) {
  struct Case {
    const char* version;
    bool refused;
  };
  // The limit lies at 3.0, which is itself accepted. ReadyData rewrites the pointer file for each
  // case, so the runs do not affect each other.
  for (Case c : {Case{"2.5", true}, Case{"3.0", false}, Case{"3.19", false}}) {
    ReadyData(PointerWith(4, c.version));
    const std::string before = Slurp(data_ / "NVX_PNTR.NRV");
    auto s = Start({"x", "/SKIP"});
    if (c.refused) {
      // The wrong-version help topic first; Esc closes it.
      ASSERT_TRUE(s->AtKeyRead(kHelpTitle)) << s->Dump();
      s->Send("Escape");
      Ends(*s, 1, "INCORRECT VERSION: data files");
      // A refused start must not touch data it does not understand, so the file is compared byte
      // for byte.
      EXPECT_EQ(Slurp(data_ / "NVX_PNTR.NRV"), before);
    } else {
      Loaded(*s, "C:\\NORVA");
    }
  }
}

TEST_F(StartupE2e, DamagedPointerFileEndsWithTheRuntimeError) {
  ReadyData(PointerWith(3, "eighty"));
  const std::string before = Slurp(data_ / "NVX_PNTR.NRV");
  auto s = Start({"x", "/SKIP"});
  // No key is sent, as the program ends by itself. The message names the file in small letters,
  // although it is stored in capitals.
  Ends(*s, 1, "Runtime error 106 at read C:\\NORVA\\nvx_pntr.nrv");
  EXPECT_EQ(Slurp(data_ / "NVX_PNTR.NRV"), before);
}

TEST_F(StartupE2e, PasswordTriesAndTheHashThatReplacesAReadableLine) {
  ReadyData(PointerWith(22, "Gotham"));
  auto s = Start({"x", "/SKIP"});
  // Two of the wrong tries differ from the password only in case, so the comparison has to respect
  // it. Three failures still leave a fourth try.
  for (const char* wrong : {"gotham", "Batman", "GOTHAM"}) {
    ASSERT_TRUE(s->AtKeyRead("Enter Password")) << s->Dump();
    s->Type(wrong);
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("**** Incorrect! ****")) << s->Dump();
    s->Type(" ");
    // The round ends only when the box has gone, so that the next look for the password prompt is
    // not made while the box is still up.
    ASSERT_TRUE(s->AtKeyReadWithout("**** Incorrect! ****")) << s->Dump();
  }
  ASSERT_TRUE(s->AtKeyRead("Enter Password")) << s->Dump();
  s->Type("Gotham");
  s->Send("Enter");
  Loaded(*s, "C:\\NORVA");
  std::vector<std::string> lines = SplitTextLines(Slurp(data_ / "NVX_PNTR.NRV"));
  ASSERT_EQ(lines.size(), 25u);
  // The line was readable text before. After the successful entry it must have the form of a hash,
  // and the hash must still accept the same password; either check alone would miss half of the
  // change.
  EXPECT_TRUE(IsPasswordHash(lines[21])) << lines[21];
  EXPECT_TRUE(PasswordMatches(lines[21], "Gotham"));
}

TEST_F(StartupE2e, FourWrongPasswordsEndTheProgram) {
  // The password is stored as a hash from the start, so this run has nothing to replace and the
  // file must stay the same.
  ReadyData(PointerWith(22, HashPassword("Gotham")));
  const std::string before = Slurp(data_ / "NVX_PNTR.NRV");
  auto s = Start({"x", "/SKIP"});
  // The fourth wrong answer is the last one; Esc in the second round uses up a try like any other
  // answer.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(s->AtKeyRead("Enter Password")) << s->Dump();
    if (i == 1) {
      s->Send("Escape");  // an empty answer counts as wrong
    } else {
      s->Type("gotham");
      s->Send("Enter");
    }
    ASSERT_TRUE(s->AtKeyRead("**** Incorrect! ****")) << s->Dump();
    s->Type(" ");
  }
  // The password-failure help topic; Esc closes it.
  ASSERT_TRUE(s->AtKeyRead(kHelpTitle)) << s->Dump();
  s->Send("Escape");
  Ends(*s, 1, "Password failure...");
  EXPECT_EQ(Slurp(data_ / "NVX_PNTR.NRV"), before);
}

TEST_F(StartupE2e, ConvertedDirectoryOpensWithTheConvertersPassword) {
  struct Case {
    const char* password;
    bool asked;
  };
  // With *OFF* the listing comes up without a question. With Joker the program has to take the
  // password from its place in the converter's longer file.
  for (Case c : {Case{"*OFF*", false}, Case{"Joker", true}}) {
    PointerSettings p = DefaultPointerSettings();
    p.password = c.password;
    ReadyData(FormatPointerFile(p, PointerLayout::kConverter));
    auto s = Start({"x", "/SKIP"});
    if (c.asked) {
      ASSERT_TRUE(s->AtKeyRead("Enter Password")) << s->Dump();
      s->Type("Joker");
      s->Send("Enter");
    }
    ASSERT_TRUE(s->AtKeyRead("VERSION=3.19")) << s->Dump();
    // The right password was accepted at the first try, which it would not be if another line of
    // the file were taken for it.
    EXPECT_EQ(s->Dump().find("Incorrect"), std::string::npos);
    Loaded(*s, "C:\\NORVA");
  }
}

TEST_F(StartupE2e, ConvertersConfigFileIsReadWithItsDateNotAsAPath) {
  ReadyData(PointerWith(1, "14"));
  Config("12\r\n19940613\r\nC:\\NORVA\r\nC:\\ELSE\r\nC:\\OTHER\r\n");
  auto s = Start();
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  // Read as the current layout, the second line would be a path and 19940613 would stand on row
  // 21. The counter and the date have to be recognised for the paths to start there.
  EXPECT_EQ(Cells(*s, 23, 21, 8), "C:\\NORVA") << s->Dump();
  EXPECT_EQ(Cells(*s, 23, 22, 7), "C:\\ELSE") << s->Dump();
  s->Send("Enter");
  Loaded(*s, "C:\\NORVA");
}

// Runs the same probe program in its converter mode on the same kind of installation.
class ConverterE2e : public StartupE2e {
 protected:
  std::unique_ptr<TermSession> StartConverter() { return Start({"--converter"}); }
  // The counter starts at 5, so a run that saves the configuration leaves 6 behind. A date in the
  // past lets the run go on.
  void ConverterConfig(int32_t date) {
    Config("5\r\n" + std::to_string(date) + "\r\nC:\\\r\nC:\\\r\nC:\\\r\n");
  }
};

TEST_F(ConverterE2e, ClockBehindTheStoredDateRefusesToRun) {
  // This stored date lies ahead of any clock the test will run under, so the computer's own date
  // is certain to be behind it.
  ConverterConfig(99991231);
  const std::string before = Slurp(fs::path(inst_.programDir()) / "CONFIG.NRV");
  auto s = StartConverter();
  ASSERT_TRUE(s->AtKeyRead("Please set TIME/DATE correctly, and re-load.")) << s->Dump();
  // The sentence fills the 80 columns of row 11 exactly, so the full stop after it has no room
  // there.
  EXPECT_EQ(s->Row(11), std::string("Computer TIME/DATE must be set properly for this program's") +
                            " sort routines to work");  // the last point wraps
  s->Type(" ");
  Ends(*s, 0, "");
  // Neither the counter nor the date has changed, so a refused run does not count.
  EXPECT_EQ(Slurp(fs::path(inst_.programDir()) / "CONFIG.NRV"), before);
}

TEST_F(ConverterE2e, CurrentDataIsAlreadyInCorrectFormat) {
  ConverterConfig(19940613);
  ReadyData(PointerWith(1, "14"));  // a current 25-line file, version 3.75
  auto s = StartConverter();
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  s->Send("Escape");  // no cancel in the converter
  s->Send("Enter");
  Ends(*s, 0, "Files already in correct format");
  const std::string today = std::to_string(TodayDateNumber());
  EXPECT_EQ(Slurp(fs::path(inst_.programDir()) / "CONFIG.NRV"),
            "6\r\n" + today + "\r\nC:\\\r\nC:\\\r\nC:\\\r\n");
}

TEST_F(ConverterE2e, PathWithoutItsDataSubdirectoryHasNoDataFiles) {
  ConverterConfig(19940613);
  auto s = StartConverter();
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  s->Send("Enter");
  Ends(*s, 0, "No data files found.");
}

TEST_F(ConverterE2e, MissingPointerFileIsWrittenInTheConvertersLayout) {
  ConverterConfig(19940613);
  // The directory exists but is empty, so the converter creates the pointer file itself and then
  // finds it up to date.
  fs::create_directories(data_);
  auto s = StartConverter();
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  s->Send("Enter");
  Ends(*s, 0, "Files already in correct format");
  std::vector<std::string> lines = SplitTextLines(Slurp(data_ / "nvx_pntr.nrv"));
  // The converter's layout has 31 lines against 25 in the current one, and the password stands on
  // the last of them. The version is 3.19, which needs no conversion.
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[3], "3.19");
  EXPECT_EQ(lines[30], "*OFF*");
}

TEST_F(ConverterE2e, OldDataPassesToTheConversion) {
  ConverterConfig(19940613);
  PointerSettings p = DefaultPointerSettings();
  p.password = "Joker";
  std::vector<std::string> lines = SplitTextLines(FormatPointerFile(p, PointerLayout::kConverter));
  lines[3] = "2.5";
  lines[30] = "Joker";
  ReadyData(JoinDosLines(lines));
  auto s = StartConverter();
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("Enter Password")) << s->Dump();
  s->Type("Joker");
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("DIRECTORY=")) << s->Dump();
  EXPECT_TRUE(s->AtKeyRead("PASSWORD=SET"));
  // The counter was 5, so the configuration has been saved by the time the conversion is entered.
  EXPECT_TRUE(s->AtKeyRead("RUNS=6"));
  s->Type(" ");
  Ends(*s, 0, "");
}

TEST_F(ConverterE2e, FourWrongPasswordsDenyAccess) {
  ConverterConfig(19940613);
  std::vector<std::string> lines =
      SplitTextLines(FormatPointerFile(DefaultPointerSettings(), PointerLayout::kConverter));
  // An old version is needed here: the two tests above with up-to-date files end before a password
  // is asked for.
  lines[3] = "2.5";
  lines[30] = "Joker";
  ReadyData(JoinDosLines(lines));
  auto s = StartConverter();
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  s->Send("Enter");
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(s->AtKeyRead("Enter Password")) << s->Dump();
    // Differs from the password only in its first letter's case and so counts as wrong each time.
    s->Type("joker");
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("**** Incorrect! ****")) << s->Dump();
    s->Type(" ");
  }
  ASSERT_TRUE(s->AtKeyRead("  Access denied, please reboot  ")) << s->Dump();
  s->Type(" ");
  // After denied access the converter ends with code 0, whereas the main program gives 1 after
  // four wrong passwords.
  Ends(*s, 0, "");
}

}  // namespace
}  // namespace norva

namespace norva {
namespace {

// Adds nothing to the fixture; it gives the tests of the pop-up a suite name of their own.
class ConditionPopUpE2e : public StartupE2e {};

TEST_F(ConditionPopUpE2e, OpensOnTheGivenGradeAndWrapsBothWays) {
  struct Case {
    std::string start;
    std::vector<std::string> keys;
    std::string result;
  };
  // From grade 2, Up twice goes to 1 and then round to 14; from 14, Down goes round to 1. Esc
  // stands before Enter to show that it does not close the pop-up: the choice still has to be
  // confirmed.
  const Case cases[] = {
      {"2", {"Enter"}, "GRADE=2 CODE=[NM ] NAME=[Near Mint]"},
      {"2", {"Up", "Up", "Escape", "Enter"}, "GRADE=14 CODE=[CL ] NAME=[Coverless]"},
      {"14", {"Down", "Escape", "Enter"}, "GRADE=1 CODE=[MNT] NAME=[Mint]"},
  };
  for (const Case& c : cases) {
    auto s = Start({"--condition", c.start});
    ASSERT_TRUE(s->AtKeyRead("VF+")) << s->Dump();
    // The codes stand one below the other from column 15, grade 1 on row 5 and grade 14 on row 18.
    // Three cells are compared, so the blank that pads a short code is included.
    for (int g = 1; g <= 14; ++g) {
      EXPECT_EQ(Cells(*s, 15, 4 + g, 3), ConditionCode(g)) << s->Dump();
    }
    for (const std::string& k : c.keys) s->Send(k);
    ASSERT_TRUE(s->AtKeyRead("GRADE=")) << s->Dump();
    // The probe prints grade, code and name on three rows, joined here by single blanks into one
    // text; the brackets make the padding of the code visible.
    EXPECT_EQ(s->Row(1) + " " + s->Row(2) + " " + s->Row(3), c.result);
    s->Type(" ");
    Ends(*s, 0, "");
  }
}

}  // namespace
}  // namespace norva
