/*
 * Checks that loading the database joins the master and personal creator files into one name list
 * and takes over a setting, and that the master file in the program directory has the form the
 * list relies on. The loading tests write encoded records into the fixture's memory file system,
 * call LoadDatabase and look at the list it leaves in the program. The last test reads the real
 * file from disk and feeds it to a list of its own.
 */
#include "dbprog/startup_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/creator_names.h"
#include "store/dos_path.h"
#include "store/record_file.h"
#include "store/records.h"
#include "tests/dbprog/program_fixture.h"

namespace norva {
namespace {

// Encodes each pair at the full record size and joins the results in the order given, with no
// header or separator, as the files hold them.
std::vector<uint8_t> Records(std::initializer_list<std::pair<uint16_t, std::string_view>> rs) {
  std::vector<uint8_t> out;
  for (auto [number, name] : rs) {
    CreatorRecord r;
    r.number = number;
    r.name = CountedString<23>(name);
    std::vector<uint8_t> bytes(CreatorRecord::kSize);
    r.EncodeTo(bytes.data());
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

TEST(LoadDatabaseTest, MasterAndPersonalNamesAndSettings) {
  test::ProgramFixture f;
  WriteWholeFile(*f.mem.fs, "/MST_AUTH.NRV", "MST_AUTH.NRV",
                 Records({{3, "Kirby, Jack"}, {4, "Ditko, Steve"}}), false);
  f.mem.WriteBytes(kAuthorsReadFile, Records({{1000, "Ramos, Humberto"}}));
  f.prog.pointer.KeepEqualEntriesApart = 'S';
  EXPECT_TRUE(LoadDatabase(f.prog));
  const CreatorNameList& list = f.prog.creators;
  // Two entries of the list's own come first, so two master names and one personal name make 5.
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.MasterBoundary(), 4);
  EXPECT_EQ(list.HighestNumber(), 1000);
  EXPECT_EQ(list.capacity(), 1700);
  // Entries are found by their place in name order, not by number: number 4 stands at place 3,
  // ahead of number 3.
  EXPECT_EQ(list.entry(3).name.str(), "Ditko, Steve");
  EXPECT_EQ(list.entry(2).name.str(), "<<< CLEAR CURRENT >>>");
  EXPECT_TRUE(f.prog.inv.keepEqualEntriesApart);
}

TEST(LoadDatabaseTest, MissingMasterFileLeavesThePersonalNames) {
  test::ProgramFixture f;
  f.mem.WriteBytes(kAuthorsReadFile, Records({{1000, "Ramos, Humberto"}}));
  // The result tells of the missing master file, but the personal file is loaded all the same, at
  // place 3 behind the list's own two entries.
  EXPECT_FALSE(LoadDatabase(f.prog));
  EXPECT_EQ(f.prog.creators.Count(), 3);
  EXPECT_EQ(f.prog.creators.entry(3).number, 1000);
  EXPECT_FALSE(f.prog.inv.keepEqualEntriesApart);
}

// The starter master list the installation ships: every creator numbered
// from 3 without gaps, so that all of them belong to the master file.
TEST(StarterMasterFileTest, NumberedFromThreeWithoutGapsSurnameFirst) {
  FileSystem& fs = *PosixFileSystem();
  std::unique_ptr<RandomFile> file;
  ASSERT_EQ(fs.Open(std::string(NORVA_PROGRAM_DIR) + "/MST_AUTH.NRV", OpenMode::kRead, &file), 0);
  uint64_t size = 0;
  ASSERT_EQ(file->Size(&size), 0);
  std::vector<uint8_t> bytes(size);
  size_t got = 0;
  ASSERT_EQ(file->ReadAt(0, bytes.data(), bytes.size(), &got), 0);
  ASSERT_EQ(got % CreatorRecord::kSize, 0u);
  const size_t n = got / CreatorRecord::kSize;
  ASSERT_GE(n, 40u);

  CreatorNameList list(DatabaseCreatorSetup());
  // Starts empty, so the first name passes the order check below as long as it is not empty
  // itself.
  std::string previous;
  for (size_t i = 0; i < n; ++i) {
    CreatorRecord r = CreatorRecord::DecodeFrom(bytes.data() + i * CreatorRecord::kSize);
    EXPECT_EQ(r.number, 3 + i);
    std::string name = r.name.str();
    EXPECT_NE(name.find(", "), std::string::npos) << name;
    EXPECT_NE(name.back(), ' ') << name;
    EXPECT_LT(previous, name) << "in name order, no name twice";
    previous = name;
    ASSERT_TRUE(list.Add(r.number, r.name.view()));
  }
  list.EndMasterPart();  // as loading sets it after the master file
  // Places 1 and 2 are the list's own entries and belong to no record of the file.
  for (uint16_t e = 3; e <= list.Count(); ++e) {
    EXPECT_EQ(list.FileOf(list.entry(e).number), CreatorFile::kMaster) << list.entry(e).number;
  }
}

}  // namespace
}  // namespace norva
