// nvx_expo itself in a pseudo-terminal, on small inventories written through
// the store into a temporary installation: the five files byte for byte,
// the export-directory field, DARLO, pause and abort, and the ends of a run
// that cannot go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "startup/config_file.h"
#include "startup/text_file.h"
#include "tests/export/export_fixture.h"
#include "tests/support/e2e.h"

namespace norva {
namespace {

namespace fs = std::filesystem;
using test::TempInstall;
using test::TermSession;

const char* const kExportFiles[] = {"titles.txt", "issues.txt", "artist.txt", "errors.txt",
                                    "authors.txt"};

class ExportE2e : public ::testing::Test {
 protected:
  ExportE2e()
      : inst_(TempInstall::Create()),
        fs_(*PosixFileSystem()),
        paths_(fs_, DriveMap{}, inst_.programDir()) {}

  // A data directory C:\<name> that CONFIG.NRV remembers first.
  DataFiles DataDirectory(const std::string& name) {
    const std::string host = inst_.driveC() + "/" + name;
    fs::create_directories(host);
    ConfigFile config;
    config.recentPaths = {"C:\\" + name, "C:\\" + name, "C:\\" + name};
    ReplaceWholeFile(fs_, inst_.programDir() + "/CONFIG.nrv",
                     FormatConfig(config, ConfigLayout::kCurrent, TodayDateNumber()), "CONFIG");
    return DataFiles(paths_, host);
  }

  std::string File(const std::string& dir, const std::string& name) {
    return test::ReadHostFile(fs_, inst_.driveC() + "/" + dir + "/" + name);
  }

  // nvx_expo started and brought to the export-directory field.
  std::unique_ptr<TermSession> StartAtField(std::vector<std::string> args = {}) {
    auto s =
        std::make_unique<TermSession>(test::InstallSession(inst_, "nvx_expo", std::move(args)));
    EXPECT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
    s->Send("Enter");
    EXPECT_TRUE(s->AtKeyRead("Export drive and path? ")) << s->Dump();
    return s;
  }

  // Waits for the closing prompt, answers it and checks the orderly end.
  static void Finish(TermSession& s) {
    ASSERT_TRUE(s.AtKeyRead("Press <ESC> to continue")) << s.Dump();
    s.Send("Escape");
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
    EXPECT_EQ(code, 0);
  }

  TempInstall inst_;
  FileSystem& fs_;
  DosPaths paths_;
};

TEST_F(ExportE2e, RulesInventoryIntoTheDataDirectory) {
  test::BuildRulesInventory(DataDirectory("NORVA"));
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(inst_.driveC() + "/NORVA"))
    before[e.path().filename()] = File("NORVA", e.path().filename());

  auto s = StartAtField();
  EXPECT_NE(s->FindRow("START EXPORT AT...ALPHA \"QUOTED\" TITLE"), 0) << s->Dump();
  EXPECT_NE(s->FindRow("  END EXPORT AT...DESC 240"), 0) << s->Dump();
  EXPECT_NE(s->FindRow("Export drive and path? C:\\NORVA"), 0) << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("Press <ESC> to continue")) << s->Dump();
  EXPECT_NE(s->FindRow("               artist records written = 9"), 0) << s->Dump();
  EXPECT_NE(s->FindRow("                error flagged records = 7"), 0) << s->Dump();
  Finish(*s);

  for (const char* f : kExportFiles) EXPECT_EQ(File("NORVA", f), test::ExpectedExportFile(f)) << f;
  for (const auto& [name, bytes] : before) EXPECT_EQ(File("NORVA", name), bytes) << name;
}

TEST_F(ExportE2e, DarloKeepsTheStoredTitleNumber) {
  for (const bool darlo : {false, true}) {
    test::InventoryBuilder b(DataDirectory("NORVA"));
    b.Creators({test::CreatorRec(10, "Adams, Neal")}, {});
    b.Title(7, "ONE", {test::MakeEntry("", 3, 2, 1, 1.0, 2.0)});
    b.Finish();
    auto s = StartAtField(darlo ? std::vector<std::string>{"DARLO"} : std::vector<std::string>{});
    s->Send("Enter");
    Finish(*s);
    const std::string t = darlo ? "7" : "2007";
    EXPECT_EQ(File("NORVA", "titles.txt"), t + ",\"ONE\",,,,\"\"\r\n");
    EXPECT_EQ(File("NORVA", "issues.txt"),
              t + ",3,\"\",\"NM\", , ,     1.00,     2.00,1, , ,\"\"\r\n");
  }
}

TEST_F(ExportE2e, LongDataPathOfferedCutEscKeepsItWhole) {
  const std::string name = "A_DATA_DIRECTORY_WITH_A_LONG_NAME";  // C:\ and 33 characters
  const std::string cut = std::string("C:\\" + name).substr(0, 30).substr(3);
  fs::create_directories(inst_.driveC() + "/" + cut);
  for (const char* key : {"Enter", "Escape"}) {
    test::InventoryBuilder b(DataDirectory(name));
    b.Creators({test::CreatorRec(10, "Adams, Neal")}, {});
    b.Title(1, "ONE", {});
    b.Finish();
    auto s = StartAtField();
    EXPECT_EQ(s->Row(4), "Export drive and path? C:\\" + cut) << s->Dump();
    s->Send(key);
    Finish(*s);
    const std::string into = std::string(key) == "Enter" ? cut : name;
    EXPECT_EQ(File(into, "titles.txt"), "2001,\"ONE\",,,,\"\"\r\n") << key;
    fs::remove(inst_.driveC() + "/" + into + "/titles.txt");
  }
}

TEST_F(ExportE2e, PauseThenAbortAfterTheCurrentEntry) {
  test::BuildRulesInventory(DataDirectory("NORVA"));
  auto s = StartAtField();
  // Enter for the field and one typed ahead, in one go (as the export runs
  // without reading keys, only the screen tells where it is): paused after
  // the first entry.
  s->TypeAsIs("\r\r");
  ASSERT_TRUE(s->WaitForText(" <<Paused>> ")) << s->Dump();
  // Enter goes on; the Esc typed behind it aborts after the next entry.
  s->TypeAsIs("\r\x1b");
  ASSERT_TRUE(s->WaitForText("Press <ESC> to continue")) << s->Dump();
  EXPECT_NE(s->FindRow("<<Aborted!>>"), 0) << s->Dump();
  EXPECT_NE(s->FindRow("Total number of title records written = 1"), 0) << s->Dump();
  Finish(*s);
  EXPECT_EQ(File("NORVA", "issues.txt"),
            "2007,2,\"\",\"VF\", , ,     1.25,     4.00,2, , ,\"\"\r\n"
            "2007,3,\"\",\"FN\", , ,     0.75,     1.50,1, , ,\"\"\r\n");
  EXPECT_EQ(File("NORVA", "authors.txt"), test::ExpectedExportFile("authors.txt"));
}

TEST_F(ExportE2e, ExportDirectoryThatDoesNotExist) {
  test::BuildRulesInventory(DataDirectory("NORVA"));
  auto s = StartAtField();
  s->Send("End");
  s->Type("\\MISSING");
  s->Send("Enter");
  int code = -1;
  ASSERT_TRUE(s->WaitForExit(&code)) << s->Dump();
  EXPECT_EQ(code, 1);
  EXPECT_NE(s->FindRow("Runtime error 3 at create C:\\NORVA\\MISSING\\titles.txt"), 0) << s->Dump();
  for (const char* f : kExportFiles) EXPECT_EQ(File("NORVA", f), "<missing>") << f;
}

TEST_F(ExportE2e, ReadersShareTheDataDirectoryAWriterIsKeptOut) {
  test::BuildRulesInventory(DataDirectory("NORVA"));
  auto first = StartAtField();
  // A second export reads beside the first one.
  auto second = StartAtField();
  // The database program, which writes, is refused while they hold it.
  TermSession writer(test::InstallSession(inst_, "norvaprg"));
  ASSERT_TRUE(writer.AtKeyRead("NORVA drive letter/directory path")) << writer.Dump();
  writer.Send("Enter");
  int code = -1;
  ASSERT_TRUE(writer.WaitForExit(&code)) << writer.Dump();
  EXPECT_EQ(code, 1);
  EXPECT_NE(writer.FindRow("Data directory C:\\NORVA is in use by another program"), 0)
      << writer.Dump();
  for (TermSession* s : {first.get(), second.get()}) {
    s->Send("Enter");
    Finish(*s);
  }
  EXPECT_EQ(File("NORVA", "issues.txt"), test::ExpectedExportFile("issues.txt"));
}

TEST_F(ExportE2e, MissingMasterCreatorFileEndsWithCodeOne) {
  test::BuildRulesInventory(DataDirectory("NORVA"));
  fs::remove(inst_.programDir() + "/MST_AUTH.NRV");
  TermSession s(test::InstallSession(inst_, "nvx_expo"));
  ASSERT_TRUE(s.AtKeyRead("NORVA drive letter/directory path")) << s.Dump();
  s.Send("Enter");
  // Help topic 13 is shown; leaving it ends the program.
  ASSERT_TRUE(s.AtKeyRead("The master creator file MST_AUTH.NRV is missing")) << s.Dump();
  s.Send("Escape");
  int code = -1;
  ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
  EXPECT_EQ(code, 1);
  for (const char* f : kExportFiles) EXPECT_EQ(File("NORVA", f), "<missing>") << f;
}

}  // namespace
}  // namespace norva
