// The maintenance screens on a headless screen and an in-memory data
// directory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbprog/maintenance.h"
#include "dbprog/program.h"
#include "help/help.h"
#include "screen/keys.h"
#include "startup/data_disk.h"
#include "startup/password.h"
#include "startup/pointer_file.h"
#include "startup/printer.h"
#include "startup/text_file.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "tests/dbprog/data_disk_screen_fixture.h"
#include "tests/dbprog/inventory_fixture.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

// Adds direct access to the pointer file, so that a test can compare what a screen wrote there
// with the settings held in prog_.pointer.
class MaintenanceScreenTest : public test::DataDiskScreenTest {
 protected:
  // Sets a password without going through the screen. Memory and file get the same line, so a test
  // can tell afterwards whether either of them was changed.
  void SetPassword(std::string_view typed) {
    prog_.pointer.password = PasswordLineFor(typed);
    WritePointerFile(prog_.files(), &prog_.pointer);
  }

  std::string PasswordLine() {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(*fs_, prog_.files().HostPath("\\nvx_pntr.nrv"), &text, "P"));
    // The password is at index 21 of the file's lines. A shorter file makes at() throw, which
    // fails the test instead of reading past the end.
    return SplitTextLines(text).at(21);
  }

  std::string PointerFileText() {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(*fs_, prog_.files().HostPath("\\nvx_pntr.nrv"), &text, "P"));
    return text;
  }

  // Changes the directory in memory only; a test that compares the title file has to call
  // RewriteDirectory itself.
  void AddTitle(uint16_t number, std::string_view name) {
    prog_.directory().InsertTitle(test::TitleWithoutEntries(number, name));
  }
};

// A wrong old password is refused in the password box, prompt and frame
// included, as at start-up.
TEST_F(MaintenanceScreenTest, WrongOldPasswordIsRefusedInTheFullBox) {
  SetPassword("old");
  const std::string stored = prog_.pointer.password;
  std::vector<std::string> rows;
  Attr refusal;
  // The box is closed before ChangePassword returns, so its three rows and the colour of the
  // refusal are copied while the text is showing.
  h_.script().OnRead([&](Screen&, int) {
    if (h_.Contains("**** Incorrect! ****")) {
      rows = {h_.Text(22, 21, 37), h_.Text(22, 22, 37), h_.Text(22, 23, 37)};
      refusal = h_.AttrAt(38, 22);
    }
  });
  // The password typed again before and after the refusal shows is dropped:
  // only a key pressed while it is shown ends it.
  h_.Type("odl").Key(key::kEnter).TypeAhead({'o', 'l', 'd'}).Key(' ').TypeAhead({'a'});
  ChangePassword(prog_);
  EXPECT_EQ(h_.script().Left(), 0u);
  ASSERT_EQ(rows.size(), 3u) << "no refusal shown";
  EXPECT_EQ(rows[0], "\xda" + std::string(35, '\xc4') + "\xbf");
  // The literal is split after the frame character because a hex escape takes in every hex digit
  // that follows, and the E of Enter is one.
  EXPECT_EQ(rows[1],
            "\xb3"
            "Enter Password **** Incorrect! ****\xb3");
  EXPECT_EQ(rows[2], "\xc0" + std::string(35, '\xc4') + "\xd9");
  EXPECT_EQ(refusal, Attr(kBlack, kWhite));
  EXPECT_FALSE(h_.Contains("Enter Password")) << "the box stays up afterwards";
  EXPECT_EQ(PasswordLine(), stored);
}

TEST_F(MaintenanceScreenTest, EscAtTheNewPasswordNeverSwitchesItOff) {
  SetPassword("old");
  const std::string stored = prog_.pointer.password;
  // Esc comes at the first request for the new password here, and at its repetition in the second
  // round below. Both must leave the old line in place.
  h_.Type("old").Key(key::kEnter).Key(key::kEsc);
  ChangePassword(prog_);
  EXPECT_EQ(prog_.pointer.password, stored);
  EXPECT_EQ(PasswordLine(), stored);

  h_.Type("old").Key(key::kEnter).Type("new").Key(key::kEnter).Key(key::kEsc);
  ChangePassword(prog_);
  EXPECT_EQ(PasswordLine(), stored);
  EXPECT_EQ(h_.script().Left(), 0u);
}

TEST_F(MaintenanceScreenTest, EscLeavesEveryStepUnchanged) {
  AddTitle(1, "ALPHA");
  // Writes ALPHA to the disk, so that the title file compared after each case holds a real title.
  RewriteDirectory(prog_.files(), prog_.inv);
  SetPassword("old");
  const std::string pointer = PointerFileText();
  std::string title1;
  ASSERT_TRUE(ReadWholeFile(*fs_, prog_.files().HostPath(kTitle1File), &title1, "T"));
  // Each case goes one step into a screen and leaves it with Esc: a title is chosen and an X typed
  // for the new name, or a printer port is picked before the options form is left. The cases share
  // one program, which works because none of them may change anything.
  struct Case {
    const char* stage;
    std::vector<int> keys;
    void (*run)(DbProgram&);
  } cases[] = {
      {"old password", {key::kEsc}, ChangePassword},
      {"respell title input", {key::kEsc}, RespellTitleName},
      {"respell new name",
       {'A', 'L', 'P', 'H', 'A', key::kEnter, 'X', key::kEsc},
       RespellTitleName},
      {"options form", {key::kDown, key::kEnter, key::kEsc}, PrinterOptionsSetup},
  };
  for (const Case& c : cases) {
    for (int k : c.keys) h_.Key(k);
    c.run(prog_);
    // Keys left over would mean that the screen ended early, and they would run into the next
    // case.
    EXPECT_EQ(h_.script().Left(), 0u) << c.stage << "\n" << h_.Dump();
    EXPECT_EQ(PointerFileText(), pointer) << c.stage;
    std::string now;
    ASSERT_TRUE(ReadWholeFile(*fs_, prog_.files().HostPath(kTitle1File), &now, "T"));
    EXPECT_EQ(now, title1) << c.stage;
    EXPECT_EQ(prog_.directory().TitleNameOf(1), "ALPHA") << c.stage;
  }
}

TEST_F(MaintenanceScreenTest, PointerFileGoneSinceStartUpKeepsThePassword) {
  SetPassword("Keep");
  prog_.pointer.optionText = "MINE";
  // The file goes away after the settings were set in memory, so the save has nothing on disk to
  // take the password from.
  ASSERT_EQ(fs_->Remove(prog_.files().HostPath("\\nvx_pntr.nrv")), 0);
  h_.Key(key::kEnter).Key(key::kF10);
  PrinterOptionsSetup(prog_);
  EXPECT_EQ(h_.script().Left(), 0u) << h_.Dump();
  EXPECT_TRUE(PasswordMatches(PasswordLine(), "Keep"));
  // The option text at index 6 comes from memory as well, not from defaults.
  EXPECT_EQ(SplitTextLines(PointerFileText()).at(6), "MINE");
}

TEST_F(MaintenanceScreenTest, WrongOldPasswordEndsTheChange) {
  SetPassword("Old");
  const std::string stored = prog_.pointer.password;
  // Differs from the password only in the case of one letter, which is enough to be refused. The
  // space ends the refusal.
  h_.Type("old").Key(key::kEnter).Key(key::kSpace);
  ChangePassword(prog_);
  EXPECT_EQ(h_.script().Left(), 0u) << h_.Dump();
  EXPECT_EQ(PasswordLine(), stored);
  EXPECT_TRUE(PasswordMatches(prog_.pointer.password, "Old"));
}

TEST_F(MaintenanceScreenTest, NewPasswordIsStoredAsItsHashOnly) {
  // No password is set, so no old one is asked for: the first Bat9 is the new password, the second
  // repeats it, and the space answers the message that follows.
  h_.Type("Bat9").Key(key::kEnter).Type("Bat9").Key(key::kEnter).Key(key::kSpace);
  ChangePassword(prog_);
  const std::string line = PasswordLine();
  EXPECT_TRUE(IsPasswordHash(line)) << line;
  EXPECT_EQ(line.find("Bat9"), std::string::npos);
  EXPECT_TRUE(PasswordMatches(line, "Bat9"));
  EXPECT_EQ(prog_.pointer.password, line);
}

TEST_F(MaintenanceScreenTest, PrinterPortIsTakenOnlyWithTheSavedSettings) {
  const std::string before = PointerFileText();
  // Picking a port alone must not switch the printer: after Esc the port is still 1. In the second
  // round two Downs pick LPT3, and F10 saves the settings and makes it the port in use.
  h_.Key(key::kDown).Key(key::kEnter).Key(key::kEsc);  // LPT2, then leave unchanged
  PrinterOptionsSetup(prog_);
  EXPECT_EQ(h_.script().Left(), 0u) << h_.Dump();
  EXPECT_EQ(printer_.printerPort, 1);
  EXPECT_EQ(PointerFileText(), before);

  h_.Key(key::kDown).Key(key::kDown).Key(key::kEnter).Key(key::kF10);
  PrinterOptionsSetup(prog_);
  EXPECT_EQ(h_.script().Left(), 0u) << h_.Dump();
  EXPECT_EQ(printer_.printerPort, 3);
}

TEST_F(MaintenanceScreenTest, ConverterLayoutBecomesTheCurrentOneAtTheFirstSave) {
  // The settings are given values of their own, so that one lost or moved between the two layouts
  // shows up in the line by line comparison at the end.
  PointerSettings converted = DefaultConverterPointerSettings();
  converted.dataVersion = 3.19;
  converted.optionNumber1 = 7;
  converted.optionFlag1 = 'Q';
  converted.optionNumber2 = 99;
  converted.optionNumber3 = 12;
  converted.optionText = "FROM THE CONVERTER";
  converted.conditionFactors[5] = 0.625;
  converted.password = "Old1";  // readable, as an earlier version left it
  const std::string path = prog_.files().HostPath("\\nvx_pntr.nrv");
  ReplaceWholeFile(*fs_, path, FormatPointerFile(converted, PointerLayout::kConverter), "P");
  // Reads the settings back from the converter's layout, as a program started on such a file would
  // have them.
  prog_.pointer = ReadPointerFile(prog_.files()).settings;

  h_.Key(key::kEnter).Key(key::kF10);  // LPT1, the settings as shown
  PrinterOptionsSetup(prog_);
  EXPECT_EQ(h_.script().Left(), 0u) << h_.Dump();

  std::vector<std::string> lines = SplitTextLines(PointerFileText());
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_TRUE(IsPasswordHash(lines[21])) << lines[21];
  EXPECT_TRUE(PasswordMatches(lines[21], "Old1"));
  // The expected file is the converted settings with the current data version, the hash in place
  // of the readable password and no extra converter factors. The hash is taken from the file
  // itself, having been checked just above.
  PointerSettings expected = converted;
  expected.dataVersion = kCurrentDataVersion;
  expected.password = lines[21];
  expected.converterExtraFactors = {};
  EXPECT_EQ(lines, SplitTextLines(FormatPointerFile(expected, PointerLayout::kCurrent)));
}

TEST_F(MaintenanceScreenTest, RespellRefusesANameInUseThenTakesAFreeOne) {
  AddTitle(1, "ALPHA");
  AddTitle(2, "BETA");
  h_.Type("ALPHA").Key(key::kEnter);  // the title input
  h_.Key(key::kEnd);
  for (int i = 0; i < 5; ++i) h_.Key(key::kBackspace);
  // BETA belongs to title 2. The refused text stays in the input, which is why four Backspaces are
  // needed before the next name.
  h_.Type("BETA").Key(key::kEnter).Key(key::kSpace);  // refused
  h_.Key(key::kEnd);
  for (int i = 0; i < 4; ++i) h_.Key(key::kBackspace);
  h_.Type("gamma").Key(key::kEnter).Type("y").Key(key::kEnter);
  RespellTitleName(prog_);
  EXPECT_EQ(h_.script().Left(), 0u) << h_.Dump();

  std::vector<std::string> names;
  for (const TitleRecord& t : prog_.directory()) names.push_back(t.name.str());
  // The titles are listed by name, so the renamed one now comes after BETA.
  EXPECT_EQ(names, (std::vector<std::string>{"BETA", "GAMMA"}));
  Inventory reloaded;
  LoadDirectory(prog_.files(), reloaded);
  // A fresh load shows that the new name reached the disk and that the title kept its number 1; 0
  // means that no title has the name.
  EXPECT_EQ(reloaded.directory.FindTitleByName("GAMMA"), 1);
  EXPECT_EQ(reloaded.directory.FindTitleByName("ALPHA"), 0);
}

TEST_F(MaintenanceScreenTest, RespelledNameIsAllCapitals) {
  AddTitle(4, "Zeta Mixed");  // small letters, as older data can hold them
  prog_.lastTitleName.Assign("Zeta Mixed");
  h_.Key(key::kF2);  // the title input's first slot: typing would give capitals
  // Only the 2 is typed. The small letters were already in the name, so the capitals must come
  // from storing it, not from the keyboard.
  h_.Key(key::kEnd).Type(" 2").Key(key::kEnter).Type("y").Key(key::kEnter);
  RespellTitleName(prog_);
  EXPECT_EQ(h_.script().Left(), 0u) << h_.Dump();
  EXPECT_EQ(prog_.directory().TitleNameOf(4), "ZETA MIXED 2");
}

TEST(MaintenanceMonoTest, RespellScreenOnAMonochromeDisplay) {
  test::HeadlessOptions options;
  options.mono = true;
  test::HeadlessScreen mono(options);
  std::unique_ptr<FileSystem> fs = NewMemFileSystem();
  fs->MakeDirectory("/prog");
  DosPaths paths(*fs, DriveMap{}, "/prog");
  Help help(mono.screen(), *fs, "/prog");
  PrinterPorts printer(*fs, "/prog", [](const std::string&) { return std::string(); });
  DbProgram prog(mono.screen(), help, paths, printer);
  TitleRecord t;
  t.titleNumber = 1;
  t.name.Assign("ALPHA");
  prog.directory().InsertTitle(t);
  prog.lastTitleName.Assign("ALPHA");
  Attr label;
  // The callback is given the key about to be read, so the label's colour is taken at the Esc,
  // when F2 has already brought up the last title.
  mono.script().OnRead([&](Screen&, int k) {
    if (k == key::kEsc) label = mono.AttrAt(6, 11);
  });
  mono.Key(key::kF2).Key(key::kEsc);
  RespellTitleName(prog);
  EXPECT_EQ(mono.script().Left(), 0u) << mono.Dump();
  EXPECT_EQ(label, Attr(kLightGrey, kBlack));
}

}  // namespace
}  // namespace norva
