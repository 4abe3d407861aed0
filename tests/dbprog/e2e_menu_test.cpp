// The real norvaprg in a pseudo-terminal: from a fresh installation to the
// main menu and out again, the missing master creator file, and one issue
// with a new creator (one the starter master list lacks) that reaches
// AUTHORS.NRV and the statistics.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "store/fs.h"
#include "store/records.h"
#include "tests/dbprog/norvaprg_e2e_fixture.h"
#include "tests/support/e2e.h"

namespace norva {
namespace {

using test::NorvaprgOptions;
using test::TempInstall;
using test::TermSession;

constexpr char kDataList[] = "NORVA drive letter/directory path";

// The exit status, -1 when the program does not end.
int ExitCode(TermSession& s) {
  int code = -1;
  return s.WaitForExit(&code) ? code : -1;
}

// The host path of a file of a directory, whatever the case of its name.
std::string FileIn(const std::string& dir, std::string_view name) {
  std::vector<DirEntry> entries;
  PosixFileSystem()->ListDirectory(dir, &entries);
  for (const DirEntry& e : entries) {
    if (e.name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(e.name[i])) ==
             std::tolower(static_cast<unsigned char>(name[i]));
    }
    if (same) return dir + "/" + e.name;
  }
  return {};
}

// Creator records of a file.
std::vector<CreatorRecord> ReadCreators(const std::string& path) {
  FileSystem& fs = *PosixFileSystem();
  std::unique_ptr<RandomFile> f;
  if (fs.Open(path, OpenMode::kRead, &f) != 0) return {};
  uint64_t size = 0;
  f->Size(&size);
  std::vector<uint8_t> bytes(size);
  size_t got = 0;
  f->ReadAt(0, bytes.data(), bytes.size(), &got);
  std::vector<CreatorRecord> out;
  for (size_t at = 0; at + CreatorRecord::kSize <= got; at += CreatorRecord::kSize) {
    out.push_back(CreatorRecord::DecodeFrom(bytes.data() + at));
  }
  return out;
}

// Starts on a fresh C:\NORVA and answers the new-disk question.
void OpenNewDataDisk(TermSession& s) {
  ASSERT_TRUE(s.AtKeyRead(kDataList)) << s.Dump();
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("Prepare disk for data use(y/n)?")) << s.Dump();
  s.Type("y");
}

TEST(MenuE2eTest, NewcomerReachesTheDataDirectoryListAndEscEnds) {
  TempInstall inst = TempInstall::Create();
  TermSession s(NorvaprgOptions(inst));
  ASSERT_TRUE(s.AtKeyRead(kDataList)) << s.Dump();
  s.Key(key::kEsc);
  EXPECT_EQ(ExitCode(s), 4) << s.Dump();
}

TEST(MenuE2eTest, EmptyDatabaseMenuQuitQuestionAndExit) {
  TempInstall inst = TempInstall::Create();
  ASSERT_EQ(PosixFileSystem()->MakeDirectory(inst.driveC() + "/NORVA"), 0);
  TermSession s(NorvaprgOptions(inst));
  OpenNewDataDisk(s);
  ASSERT_TRUE(s.AtKeyRead("MAIN MENU")) << s.Dump();
  EXPECT_EQ(s.Row(25).find("NORVA INVENTORY SYSTEM v3.89") != std::string::npos, true);
  // No copies yet: Edit is ignored, so "q" reaches the menu itself, and a
  // key typed while the menu reads keys is taken the first time.
  s.Type("e");
  ASSERT_TRUE(s.AtKeyRead("MAIN MENU")) << s.Dump();
  s.Type("q");
  ASSERT_TRUE(s.AtKeyRead("Are you sure you want to quit? N")) << s.Dump();
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyReadWithout("Are you sure you want to quit?")) << s.Dump();
  int row = s.FindRow("Add new issues");
  ASSERT_NE(row, 0);
  EXPECT_NE(s.Row(row).find("\u25BA  Add new issues"), std::string::npos) << s.Dump();
  s.Key(key::kEsc);  // highlight to Quit program
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("Are you sure you want to quit? N")) << s.Dump();
  s.Type("y");
  s.Key(key::kEnter);
  EXPECT_EQ(ExitCode(s), 0) << s.Dump();
  EXPECT_NE(FileIn(inst.driveC() + "/NORVA", "authors.nrv"), "");
}

TEST(MenuE2eTest, MissingMasterCreatorFileWarnsAndGoesOn) {
  TempInstall inst = TempInstall::Create();
  ASSERT_EQ(PosixFileSystem()->Remove(inst.programDir() + "/MST_AUTH.NRV"), 0);
  ASSERT_EQ(PosixFileSystem()->MakeDirectory(inst.driveC() + "/NORVA"), 0);
  TermSession s(NorvaprgOptions(inst));
  OpenNewDataDisk(s);
  ASSERT_TRUE(s.AtKeyRead("Master Creators Missing")) << s.Dump();
  s.Key(key::kEsc);
  ASSERT_TRUE(s.AtKeyRead("MAIN MENU")) << s.Dump();
  s.Type("q");
  s.Type("y");
  s.Key(key::kEnter);
  EXPECT_EQ(ExitCode(s), 0) << s.Dump();
}

TEST(MenuE2eTest, NewCreatorReachesAuthorsFileAndStatisticsCountTheIssue) {
  TempInstall inst = TempInstall::Create();
  const std::string data = inst.driveC() + "/NORVA";
  ASSERT_EQ(PosixFileSystem()->MakeDirectory(data), 0);
  TermSession s(NorvaprgOptions(inst));
  OpenNewDataDisk(s);
  ASSERT_TRUE(s.AtKeyRead("MAIN MENU")) << s.Dump();
  s.Type("a");
  ASSERT_TRUE(s.AtKeyRead("TITLE NAME INPUT")) << s.Dump();
  s.Type("spawn");
  ASSERT_TRUE(s.AtKeyRead("TITLE: SPAWN")) << s.Dump();
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("\"SPAWN\"")) << s.Dump();
  s.Type("REG");
  for (int i = 0; i < 7; ++i) s.Key(key::kEnter);  // TYPE to QUANTITY
  s.Type("3");
  s.Key(key::kEnter);
  s.Key(key::kEnter);  // COMMENTS to WRITER
  ASSERT_TRUE(s.AtKeyRead("F4 = List of writers/authors")) << s.Dump();
  s.Key(key::kF4);
  ASSERT_TRUE(s.AtKeyRead("<<< NEW NAME (")) << s.Dump();
  s.Key(key::kEnter);
  s.Type("Ramos, Humberto");
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("Verify New Name")) << s.Dump();
  s.Key(key::kEnter);  // Correct? Y
  ASSERT_TRUE(s.AtKeyRead("Humberto Ramos")) << s.Dump();
  s.Key(key::kF10);
  ASSERT_TRUE(s.AtKeyRead("Data above correct (y/n)?")) << s.Dump();
  s.Type("y");
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("TITLE DESCRIPTION")) << s.Dump();
  s.Key(key::kEsc);
  ASSERT_TRUE(s.AtKeyRead("Enter more information (y/n)?")) << s.Dump();
  s.Key(key::kEnter);
  ASSERT_TRUE(s.AtKeyRead("MAIN MENU")) << s.Dump();

  bool credited = false;
  for (const CreatorRecord& r : ReadCreators(FileIn(data, "authors.nrv"))) {
    credited = credited || (r.number == 1000 && r.name == std::string_view("Ramos, Humberto"));
  }
  EXPECT_TRUE(credited);

  s.Type("d");
  ASSERT_TRUE(s.AtKeyRead("DATABASE STATISTICS")) << s.Dump();
  EXPECT_NE(s.FindRow("Total number of titles = 1"), 0) << s.Dump();
  EXPECT_NE(s.FindRow("Total number of issues = 3"), 0) << s.Dump();
  EXPECT_NE(s.FindRow("Free memory available = "), 0);
  s.Type("x");
  ASSERT_TRUE(s.AtKeyReadWithout("DATABASE STATISTICS")) << s.Dump();
  ASSERT_TRUE(MenuChoice(s, "q", "Are you sure you want to quit?")) << s.Dump();
  s.Type("y");
  s.Key(key::kEnter);
  EXPECT_EQ(ExitCode(s), 0) << s.Dump();
}

}  // namespace
}  // namespace norva
