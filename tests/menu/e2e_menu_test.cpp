// The real nvxmenu in a pseudo-terminal on a temporary installation,
// starting the real programs and command files.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "menu/host.h"
#include "tests/menu/host_files.h"
#include "tests/support/e2e.h"

namespace norva::test {
namespace {

namespace fs = std::filesystem;

// Makes no directories, so a test creates the parent first. Binary mode keeps the \r\n ends that
// the settings comparisons expect.
void Spit(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// tm_year counts from 1900 and tm_mon from 0, so 126 and 11 stand for December 2026. The text
// comes from MenuDate, so it has the form the menu shows and stores.
std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return MenuDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Each test has an installation of its own; Start brings the menu up to its first key read and
// Leave ends it. Screens of the programs are awaited with AtKeyRead; output of the shell, the
// command files and the pager is awaited with WaitForText and answered with SendAsIs or TypeAsIs.
class MenuE2e : public ::testing::Test {
 protected:
  MenuE2e() : inst_(TempInstall::Create()) {}

  // An empty cwd means the program directory. The entries of env are set last, so they win over
  // those of the installation.
  std::unique_ptr<TermSession> Start(const std::string& cwd = {},
                                     const std::map<std::string, std::string>& env = {}) {
    SessionOptions o;
    o.program = "nvxmenu";
    o.cwd = cwd.empty() ? inst_.programDir() : cwd;
    o.env = inst_.Env();
    o.env["NORVA_BACKUP_DIR"] = inst_.root() + "/backups";
    for (const auto& [k, v] : env) o.env[k] = v;
    o.keyWait = true;
    auto s = std::make_unique<TermSession>(o);
    // An EXPECT, because ASSERT returns without a value and cannot stand in a function that
    // returns one. The session comes back even when the menu did not appear.
    EXPECT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
    return s;
  }
  static std::string LoadPathLine(const std::string& path) {
    return "Norva Inventory System's load path: \"" + path + "\"";
  }
  // Escape moves the highlight to the exit entry and Enter takes it, so this works from the menu
  // screen only. FindRow gives 0 when no row has the text, as rows count from 1.
  static void Leave(TermSession& s) {
    s.Send("Escape");
    s.Send("Enter");
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
    EXPECT_EQ(code, 0);
    EXPECT_NE(s.FindRow("NORVA INVENTORY SYSTEM ~ "), 0) << s.Dump();
  }
  fs::path Settings(const std::string& dir) const { return fs::path(dir) / "nvxmenu.nrv"; }

  TempInstall inst_;
};

// Slurp gives "(missing)" for a file that is not there. With no backup made yet the date is stored
// as one blank, which the menu shows as "( )".
TEST_F(MenuE2e, FirstStartShowsTheStartDirectoryAndWritesTheFile) {
  ASSERT_EQ(Slurp(Settings(inst_.programDir())), "(missing)");
  auto s = Start();
  EXPECT_NE(s->Row(25).find(LoadPathLine(inst_.programDir())), std::string::npos) << s->Dump();
  EXPECT_NE(s->FindRow("F8   Backup database ( )"), 0) << s->Dump();
  EXPECT_EQ(Slurp(Settings(inst_.programDir())), inst_.programDir() + "\r\n \r\n");
  Leave(*s);
}

TEST_F(MenuE2e, EscHighlightsExitAndEnterEndsWithoutAQuestion) {
  auto s = Start();
  s->Send("Escape");
  ASSERT_TRUE(s->WaitForKeyRead());
  const int exitRow = s->FindRow("Exit/Quit program");
  ASSERT_NE(exitRow, 0);
  EXPECT_NE(s->Row(exitRow).find("\u25baF10"), std::string::npos) << s->Dump();
  Leave(*s);
}

TEST_F(MenuE2e, SetLoadPathWithEnterKeepsThePathAndRewritesTheFile) {
  auto s = Start();
  // The file written at the start is removed, so finding it again proves that Enter alone wrote
  // it.
  fs::remove(Settings(inst_.programDir()));
  s->Send("F9");
  ASSERT_TRUE(s->AtKeyRead("Enter path where programs are located: ")) << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
  EXPECT_EQ(Slurp(Settings(inst_.programDir())), inst_.programDir() + "\r\n \r\n");
  EXPECT_NE(s->Row(25).find(LoadPathLine(inst_.programDir())), std::string::npos);
  Leave(*s);
}

// The working directory and the load path differ here: the settings are read from the directory
// the menu starts in, but written to the newly chosen load path.
TEST_F(MenuE2e, AChangedPathWritesTheFileIntoTheNewDirectory) {
  const std::string first = inst_.root() + "/start";
  fs::create_directories(first);
  fs::create_directories(inst_.programDir() + "/sub");
  Spit(Settings(first), inst_.programDir() + "\r\n \r\n");
  {
    auto s = Start(first);
    s->Send("F9");
    ASSERT_TRUE(s->AtKeyRead("Enter path where programs are located: ")) << s->Dump();
    s->Send("End");
    s->Type("/sub");  // typed letters become capitals; names match without case
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
    const std::string now = inst_.programDir() + "/SUB";
    // Only the first 70 characters are compared, so that a long temporary path that does not fit
    // on the row still matches.
    EXPECT_NE(s->Row(25).find(LoadPathLine(now).substr(0, 70)), std::string::npos) << s->Dump();
    EXPECT_EQ(Slurp(Settings(inst_.programDir() + "/sub")), now + "\r\n \r\n");
    EXPECT_EQ(Slurp(Settings(first)), inst_.programDir() + "\r\n \r\n");
    Leave(*s);
  }
  // A later start from the first directory reads the file that lies there.
  auto s = Start(first);
  EXPECT_NE(s->Row(25).find(LoadPathLine(inst_.programDir())), std::string::npos) << s->Dump();
  Leave(*s);
}

TEST_F(MenuE2e, F7StartsTheExportUtilityAtOnceAndTheMenuComesBack) {
  auto s = Start();
  s->Send("F7");  // the highlight is still on the first entry
  ASSERT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
  EXPECT_NE(s->FindRow("EXPORT UTILITY"), 0) << s->Dump();
  s->Send("Escape");  // cancels the export's start-up: it ends
  // After a program that ran, the menu returns without the "Press Enter" pause that follows a
  // failed start or a command file.
  ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
  Leave(*s);
}

TEST_F(MenuE2e, AProgramMissingFromTheLoadPathIsReportedAndTheMenuComesBack) {
  // The menu itself still starts; only the program behind F2 is gone, so the shell runs and
  // reports that it cannot find it. The pause keeps that message readable before the menu is drawn
  // again.
  fs::remove(fs::path(inst_.programDir()) / "nvx_edit");
  auto s = Start();
  s->Send("F2");
  ASSERT_TRUE(s->WaitForText("Press Enter to return to the menu.")) << s->Dump();
  EXPECT_NE(s->FindRow("nvx_edit"), 0) << s->Dump();  // the shell's own message
  s->SendAsIs("Enter");
  ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
  Leave(*s);
}

TEST_F(MenuE2e, ABackupMadeFromTheMenuIsRestored) {
  const fs::path data = fs::path(inst_.driveC()) / "NORVA";
  fs::create_directories(data);
  // The length 4 keeps the NUL in the third place, so the round trip also covers bytes that are
  // not text.
  const std::string main1 = std::string("\x01\x02\x00\x03", 4) + "issues";
  Spit(data / "MAIN_1.NRV", main1);
  Spit(data / "TITLE1.NRV", "titles");
  // Both lines name the same directory, the only one with data, which lies under the
  // installation's drive C.
  Spit(fs::path(inst_.programDir()) / "CONFIG.NRV", "20261224\r\nC:\\NORVA\r\nC:\\NORVA\r\n\r\n");
  auto s = Start();
  s->Send("F8");
  ASSERT_TRUE(s->WaitForText("Choice:")) << s->Dump();
  s->TypeAsIs("b\n");
  ASSERT_TRUE(s->WaitForText("Press Enter to return to the menu.")) << s->Dump();
  EXPECT_NE(s->FindRow("Backup written to " + inst_.root() + "/backups/norva-backup-"), 0)
      << s->Dump();
  s->SendAsIs("Enter");
  const std::string date = Today();
  // The date appears only once the backup has succeeded and control is back in the menu, which
  // also stores it on the second line of its settings.
  ASSERT_TRUE(s->AtKeyRead("Backup database (" + date + ")")) << s->Dump();
  EXPECT_EQ(Slurp(Settings(inst_.programDir())), inst_.programDir() + "\r\n" + date + "\r\n");

  // The directory now differs in three ways: a changed file, a missing one and a new one. The
  // restore has to undo all three.
  Spit(data / "MAIN_1.NRV", "damaged");
  fs::remove(data / "TITLE1.NRV");
  Spit(data / "LATER.NRV", "made after the backup");
  s->Send("F8");
  ASSERT_TRUE(s->WaitForText("Choice:")) << s->Dump();
  s->TypeAsIs("r\n");
  ASSERT_TRUE(s->WaitForText("Number of the backup to restore")) << s->Dump();
  s->TypeAsIs("1\n");
  ASSERT_TRUE(s->WaitForText("Restore it (y/n)?")) << s->Dump();
  s->TypeAsIs("y\n");
  ASSERT_TRUE(s->WaitForText("Press Enter to return to the menu.")) << s->Dump();
  EXPECT_NE(s->FindRow("Restored C:\\NORVA"), 0) << s->Dump();
  s->SendAsIs("Enter");
  ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
  EXPECT_EQ(Slurp(data / "MAIN_1.NRV"), main1);
  EXPECT_EQ(Slurp(data / "TITLE1.NRV"), "titles");
  EXPECT_FALSE(fs::exists(data / "LATER.NRV"));
  // A restore is no backup: the date stays that of the backup.
  EXPECT_EQ(Slurp(Settings(inst_.programDir())), inst_.programDir() + "\r\n" + date + "\r\n");
  Leave(*s);
}

TEST_F(MenuE2e, ComspecRunsTheCommandAsWrittenOrIsReportedWhenItCannotStart) {
  const std::string interpreter = inst_.root() + "/interp";
  Spit(interpreter, "#!/bin/sh\necho \"$PWD $*\" >'" + inst_.root() + "/ran'\n");
  // Without the execute permission the script could not be started, and the test would meet the
  // error message instead.
  fs::permissions(interpreter, fs::perms::owner_all);
  {
    auto s = Start({}, {{"COMSPEC", interpreter}});
    s->Send("F7");
    ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
    EXPECT_EQ(Slurp(inst_.root() + "/ran"), inst_.programDir() + " /C nvx_expo.exe\n");
    Leave(*s);
  }
  // Here the interpreter itself cannot start, so the menu shows its own message and waits for a
  // key, where a missing program gives the shell's message and a pause.
  auto s = Start({}, {{"COMSPEC", inst_.root() + "/no-such-interpreter"}});
  s->Send("F1");
  ASSERT_TRUE(s->AtKeyRead("Could not execute COMMAND.COM")) << s->Dump();
  EXPECT_EQ(s->Row(1), "Could not execute COMMAND.COM");
  s->Type("x");
  ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
  Leave(*s);
}

// q leaves the pager, and the menu must then draw its screen and read keys again, once for each
// document.
TEST_F(MenuE2e, DocumentationOpensInAPagerAndTheMenuComesBack) {
  auto s = Start();
  s->Send("F3");
  ASSERT_TRUE(s->WaitForText("User manual")) << s->Dump();
  s->SendAsIs("q");
  ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
  s->Send("F4");
  ASSERT_TRUE(s->WaitForText("Latest changes")) << s->Dump();
  s->SendAsIs("q");
  ASSERT_TRUE(s->AtKeyRead("PROGRAM MENU")) << s->Dump();
  Leave(*s);
}

TEST_F(MenuE2e, HelpAndVersionLeaveTheTerminalAlone) {
  for (const char* arg : {"--help", "--version"}) {
    SessionOptions o;
    o.program = "nvxmenu";
    o.args = {arg};
    o.cwd = inst_.programDir();
    o.env = inst_.Env();
    // Built directly, since Start waits for the menu screen, which must not appear here.
    TermSession s(o);
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
    EXPECT_EQ(code, 0);
    EXPECT_NE(s.FindRow("nvxmenu"), 0) << s.Dump();
    EXPECT_EQ(s.FindRow("PROGRAM MENU"), 0) << s.Dump();
    EXPECT_EQ(Slurp(Settings(inst_.programDir())), "(missing)");  // nothing was read or written
  }
}

}  // namespace
}  // namespace norva::test
