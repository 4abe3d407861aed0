/*
 * Exercises the creator name list against an in-memory file system: records from a master file and
 * a personal file are loaded into one list behind two fixed entries, looked up, sorted, numbered
 * and written back. The load puts the master creators first and keeps the position of the last one
 * as a boundary, so that a later write can send entries back to the file they came from. Tests put
 * raw records in place, load them, then compare either the list or the bytes of the rewritten
 * files. Injected failures of open and create check that stored names survive an error.
 */
#include "store/creator_names.h"

#include <gtest/gtest.h>

#include "store/runtime_error.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Bytes;

CreatorRecord Creator(uint16_t n, std::string_view name) {
  CreatorRecord r;
  r.number = n;
  r.name = name;
  return r;
}

// The two files live in different directories: the master is written by its full path under /prog,
// while the personal file goes through the fixture's helpers for the data directory.
class CreatorTest : public testing::StoreTest {
 protected:
  void PutMaster(const std::vector<CreatorRecord>& r) {
    testing::WriteAll(*mem_, "/prog/MST_AUTH.NRV", testing::Encode(r));
  }
  // Starts at position 3 because positions 1 and 2 hold the fixed entries, and positions count
  // from 1, so Count() is itself a valid position. The number is joined to the name so that equal
  // names can still be told apart.
  std::vector<std::string> Names(const CreatorNameList& l) {
    std::vector<std::string> out;
    for (uint16_t i = 3; i <= l.Count(); ++i)
      out.push_back(l.entry(i).name.str() + "#" + std::to_string(l.entry(i).number));
    return out;
  }
};

TEST_F(CreatorTest, LoadsBothFilesSortedBehindTheFixedEntries) {
  PutMaster({Creator(5, "Kirk, J  "), Creator(9, ""), Creator(3, "Abel, A")});
  PutRecords<CreatorRecord>("authors.nrv",
                            {Creator(1001, "Zed, Z"), Creator(0, ""), Creator(1000, "Mo, M")});
  CreatorNameList list(ExportCreatorSetup());
  CreatorLoadResult r = LoadCreatorNames(files_, list);
  EXPECT_FALSE(r.masterMissing);
  EXPECT_FALSE(r.overflow);
  EXPECT_EQ(list.entry(1).number, 1);
  EXPECT_EQ(list.entry(1).name.view(), "<<< NEW ");
  EXPECT_EQ(list.entry(2).name.view(), "<<< CLEAR CURRENT >>>");
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{"Abel, A#3", "Kirk, J#5", "Mo, M#1000", "Zed, Z#1001"}));
  // Two fixed entries plus the two named master records. The record numbered 9 has no name and
  // takes no position, or this would be 5.
  EXPECT_EQ(list.MasterBoundary(), 4);
  EXPECT_EQ(list.HighestNumber(), 1001);
}

TEST_F(CreatorTest, RepeatedPersonalNamesDropOnlyWhenConsecutive) {
  PutMaster({});
  // The repeat check goes by neighbours in file order, before sorting: 1001 follows an equal name
  // and is dropped, while 1003 follows "Other, O" and stays. Checked after the sort, 1003 would
  // stand next to 1000 and be lost too.
  PutRecords<CreatorRecord>(
      "AUTHORS.NRV", {Creator(1000, "Same, S"), Creator(1001, "Same, S"), Creator(1002, "Other, O"),
                      Creator(1003, "Same, S"), Creator(1004, "Same, S ")});
  CreatorNameList list;
  LoadCreatorNames(files_, list);
  // The last one differs before its blank is removed, so it stays.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Other, O#1002", "Same, S#1000", "Same, S#1003",
                                                   "Same, S#1004"}));
}

TEST_F(CreatorTest, EveryEntryIsWrittenBackToTheFileItCameFrom) {
  std::vector<CreatorRecord> master;
  // Numbers run from 3 to 102 and the names all have the same width, so name order and number
  // order agree and the last record written must be M1099 with number 102.
  for (uint16_t i = 0; i < 100; ++i)
    master.push_back(Creator(static_cast<uint16_t>(3 + i), "M" + std::to_string(1000 + i)));
  PutMaster(master);
  PutRecords<CreatorRecord>("authors.nrv",
                            {Creator(102, "P102"), Creator(103, "P103"), Creator(1000, "P1000")});
  CreatorNameList list(EditorCreatorSetup());
  LoadCreatorNames(files_, list);
  // A position, not a creator number: 2 fixed entries plus 100 master ones. That the last master
  // number is also 102 follows from numbering the records from 3.
  EXPECT_EQ(list.MasterBoundary(), 102);

  // 102 is a number from both files; each record goes back where it was read.
  WriteCreatorFile(files_, list, CreatorFile::kPersonal);
  WriteCreatorFile(files_, list, CreatorFile::kMaster);
  auto personal = GetRecords<CreatorRecord>("authors.nrv");
  ASSERT_EQ(personal.size(), 3u);
  EXPECT_EQ(personal[0].name.view(), "P1000");  // name order
  EXPECT_EQ(personal[1].name.view(), "P102");
  EXPECT_EQ(personal[2].name.view(), "P103");
  auto master2 = testing::Decode<CreatorRecord>(testing::ReadAll(*mem_, "/prog/MST_AUTH.NRV"));
  ASSERT_EQ(master2.size(), 100u);
  EXPECT_EQ(master2.back().name.view(), "M1099");
  EXPECT_EQ(master2.back().number, 102);
}

TEST_F(CreatorTest, EmptiedMasterRecordKeepsTheLastMasterCreatorInTheMasterFile) {
  // Three master creators numbered up to 5 (count 5); emptying one used to
  // make the next load put number 5 beyond the boundary, into the personal file.
  PutMaster({Creator(3, "A, A"), Creator(4, ""), Creator(5, "C, C")});
  PutRecords<CreatorRecord>("authors.nrv", {Creator(1000, "P, P")});
  CreatorNameList list(EditorCreatorSetup());
  LoadCreatorNames(files_, list);
  // The nameless record leaves two master creators at positions 3 and 4. Number 5 is above this
  // boundary, so a split made by number would misplace "C, C"; the writes below must go by
  // position.
  ASSERT_EQ(list.MasterBoundary(), 4);
  WriteCreatorFile(files_, list, CreatorFile::kMaster);
  WriteCreatorFile(files_, list, CreatorFile::kPersonal);
  EXPECT_EQ(Get("authors.nrv"), testing::Encode<CreatorRecord>({Creator(1000, "P, P")}));
  EXPECT_EQ(testing::ReadAll(*mem_, "/prog/MST_AUTH.NRV"),
            testing::Encode<CreatorRecord>({Creator(3, "A, A"), Creator(5, "C, C")}));
}

TEST_F(CreatorTest, NextCreatorNumberIsAboveEveryNumberOfBothFiles) {
  struct Case {
    std::vector<CreatorRecord> master, personal;
    uint16_t capacity;
    uint16_t next;
  };
  // With no creators the first number given is 3. Otherwise it is one above the highest in either
  // file, whichever that is: 40 and 7 give 41, 4 and 1200 give 1201. After 65535 no 16-bit number
  // is left and the result is 0, which IsNewCreatorName refuses as a number.
  const Case cases[] = {
      {{}, {}, 1700, 3},
      {{Creator(40, "A")}, {Creator(7, "B")}, 1700, 41},
      {{Creator(4, "A")}, {Creator(1200, "B")}, 1700, 1201},
      // Records that did not fit the list still hold their numbers.
      {{Creator(4, "A")}, {Creator(5, "B"), Creator(9000, "C")}, 4, 9001},
      {{Creator(65535, "A")}, {}, 1700, 0},
  };
  for (const Case& c : cases) {
    PutMaster(c.master);
    PutRecords<CreatorRecord>("authors.nrv", c.personal);
    // The capacity counts the fixed entries, so in the case with room for 4 only "A" and "B" fit
    // and 9000 must be remembered without an entry.
    CreatorNameList list(CreatorListSetup{c.capacity, "", ""});
    LoadCreatorNames(files_, list);
    EXPECT_EQ(NextCreatorNumber(list), c.next) << c.capacity;
  }
}

TEST_F(CreatorTest, WritingDropsTrailingBlanksAndKeepsListOrder) {
  PutMaster({Creator(3, "B, B  ")});
  PutRecords<CreatorRecord>("authors.nrv", {Creator(1001, "Z, Z   "), Creator(1000, "A, A")});
  CreatorNameList list;
  LoadCreatorNames(files_, list);
  SaveCreatorFile(files_, list);
  // Only the personal creators are expected here, though the list also holds a master one, and
  // they come in name order instead of the order they were read in.
  Bytes want = testing::Encode<CreatorRecord>({Creator(1000, "A, A"), Creator(1001, "Z, Z")});
  EXPECT_EQ(Get("authors.nrv"), want);
  EXPECT_FALSE(mem_->Exists(Data("authors.nrv.new")));
}

TEST_F(CreatorTest, MissingFiles) {
  // The programs that end without the master file touch nothing.
  for (const CreatorListSetup& setup : {ExportCreatorSetup(), EditorCreatorSetup()}) {
    CreatorNameList list(setup);
    EXPECT_TRUE(LoadCreatorNames(files_, list).masterMissing);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(mem_->Exists(Data("AUTHORS.nrv")));
  }
  CreatorNameList list;
  CreatorLoadResult r = LoadCreatorNames(files_, list);
  EXPECT_TRUE(r.masterMissing);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.MasterBoundary(), 2);
  EXPECT_TRUE(mem_->Exists(Data("AUTHORS.nrv")));  // created empty, in the reader's spelling
  EXPECT_EQ(Get("AUTHORS.nrv"), Bytes());

  // The database program goes on with its personal creators alone.
  PutRecords<CreatorRecord>("AUTHORS.nrv", {Creator(1000, "Mine, M")});
  LoadCreatorNames(files_, list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Mine, M#1000"}));
  EXPECT_EQ(list.FileOf(1000), CreatorFile::kPersonal);

  // The editor, which writes the personal file only when it ends, leaves a
  // missing one missing.
  ASSERT_EQ(mem_->Remove(Data("AUTHORS.nrv")), 0);
  PutMaster({Creator(3, "M, M")});
  CreatorNameList editor(EditorCreatorSetup());
  EXPECT_FALSE(LoadCreatorNames(files_, editor).masterMissing);
  EXPECT_EQ(editor.Count(), 3);
  EXPECT_FALSE(mem_->Exists(Data("AUTHORS.nrv")));
}

TEST_F(CreatorTest, AnUnreadableFileIsNeverReplaced) {
  PutMaster({});
  Bytes personal = testing::Encode<CreatorRecord>({Creator(1000, "Keep, K")});
  Put("AUTHORS.NRV", personal);
  // Access denied must not be taken for a missing file. A missing personal file is created empty
  // by this same setup, which here would wipe out the stored names.
  fault_.FailNth(FsCall::kOpen, 2, kErrAccessDenied);  // the master opens, the personal does not
  CreatorNameList list;
  EXPECT_THROW(LoadCreatorNames(files_, list), RuntimeError);
  EXPECT_EQ(Get("AUTHORS.NRV"), personal);
}

TEST_F(CreatorTest, CreatorsBeyondTheCapacityAreKeptAndWrittenBack) {
  PutMaster({Creator(3, "M1"), Creator(4, "M2")});
  std::vector<CreatorRecord> personal;
  for (uint16_t i = 0; i < 6; ++i)
    personal.push_back(Creator(static_cast<uint16_t>(1000 + i), "P" + std::to_string(i)));
  PutRecords<CreatorRecord>("authors.nrv", personal);
  // Room for 6 leaves four places after the fixed entries: both master creators and the first two
  // personal ones. The other four personal records get no position, yet the save must still write
  // all six.
  CreatorNameList list(CreatorListSetup{6, "", ""});
  CreatorLoadResult r = LoadCreatorNames(files_, list);
  EXPECT_TRUE(r.overflow);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_FALSE(list.Add(2000, "New"));
  SaveCreatorFile(files_, list);
  EXPECT_EQ(GetRecords<CreatorRecord>("authors.nrv").size(), 6u);
}

TEST_F(CreatorTest, CreatingTheFileIsTriedTwice) {
  CreatorNameList list;
  list.Add(1000, "A, A");
  // Only the first create fails, so the save succeeds on its second attempt without reporting
  // anything.
  fault_.FailNth(FsCall::kCreate, 1, kErrAccessDenied);
  SaveCreatorFile(files_, list);
  EXPECT_EQ(GetRecords<CreatorRecord>("authors.nrv").size(), 1u);
  // Now each create fails, the retry included, and the error reaches the caller. The record count
  // at the end shows that the file from the earlier save is still there.
  fault_.FailFrom(FsCall::kCreate, 1, kErrAccessDenied);
  try {
    SaveCreatorFile(files_, list);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Runtime error 5 at create C:\\NORVA\\authors.nrv");
  }
  EXPECT_EQ(GetRecords<CreatorRecord>("authors.nrv").size(), 1u);
}

TEST_F(CreatorTest, NewNameTestAndSort) {
  CreatorNameList list;
  list.Add(1000, "Moe, M");
  list.Add(1001, "Abe, A");
  list.Add(1002, "Moe, M");
  list.Add(1003, "Cy, C");
  // Both bounds are positions and the last one is included. Starting at 3 keeps the fixed entries
  // in front.
  SortCreators(list, 3, list.Count());
  EXPECT_EQ(list.entry(3).name.view(), "Abe, A");
  EXPECT_EQ(list.entry(4).name.view(), "Cy, C");
  EXPECT_EQ(list.entry(5).name.view(), "Moe, M");
  EXPECT_EQ(list.entry(6).name.view(), "Moe, M");
  EXPECT_TRUE(IsNewCreatorName(list, 1004, "Dee, D"));
  // The name is free, so it is the number 0 alone that makes the answer false.
  EXPECT_FALSE(IsNewCreatorName(list, 0, "Dee, D"));
  EXPECT_FALSE(IsNewCreatorName(list, 1004, "Cy, C"));
  EXPECT_EQ(FindCreatorName(list, "Cy, C"), 4);
  // Zero can mean "not found" because positions start at 1.
  EXPECT_EQ(FindCreatorName(list, "Dee, D"), 0);
  EXPECT_TRUE(IsNewCreatorName(list, 1004, "cy, c"));  // case counts
  // The fixed entries are not creators.
  EXPECT_TRUE(IsNewCreatorName(list, 1004, "<<< CLEAR CURRENT >>>"));
  // Candidates are cut to 23 characters before comparing.
  list.Add(1005, std::string(23, 'L'));
  EXPECT_FALSE(IsNewCreatorName(list, 1006, std::string(30, 'L')));
  // Add appends without sorting, so the new entry stands at 7, after the four sorted ones at 3 to
  // 6.
  EXPECT_EQ(FindCreatorName(list, std::string(30, 'L')), 7);
  // The cut leaves "Abe, A" followed by 17 x's, which still differs from "Abe, A": a stored name
  // that is merely the beginning of the candidate does not count as a match.
  EXPECT_TRUE(IsNewCreatorName(list, 1006, "Abe, A" + std::string(30, 'x')));
}

}  // namespace
}  // namespace norva

namespace norva {
namespace {

TEST(CreatorNameListTest, CountersMoveOnlyThroughTheirOperations) {
  CreatorListSetup setup = DatabaseCreatorSetup();
  // Two of the four places are taken by the fixed entries, so the third Add below has to be
  // refused and must leave the count as it was.
  setup.capacity = 4;
  CreatorNameList list(setup);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Room(), 2);
  EXPECT_TRUE(list.Add(1200, "Lee, Stan"));
  EXPECT_TRUE(list.Add(7, "Ditko, Steve"));
  EXPECT_FALSE(list.Add(8, "Kirby, Jack"));  // full
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Room(), 0);
  EXPECT_EQ(list.HighestNumber(), 1200) << "an added creator's number counts";
  // The highest number only rises: 999 leaves it at 1200, 1300 lifts it, and 1100 changes nothing
  // afterwards. The pairs depend on this order, since each expects what the ones before it left.
  // The first element spells out std::pair so that the type of the braced ones can be deduced.
  for (auto [noted, highest] : {std::pair{999, 1200}, {1300, 1300}, {1100, 1300}, {65535, 65535}}) {
    list.NoteNumber(static_cast<uint16_t>(noted));
    EXPECT_EQ(list.HighestNumber(), highest) << noted;
  }
}

}  // namespace
}  // namespace norva
