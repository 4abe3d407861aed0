// The conversion without the screen: previous-generation files built here,
// the five current files compared byte for byte with what they must hold.
#include "convert/conversion.h"

#include <gtest/gtest.h>

#include "convert/entry_order.h"
#include "store/runtime_error.h"
#include "store/save.h"
#include "tests/convert/convert_fixture.h"
#include "tests/support/dir_snapshot.h"

namespace norva {
namespace {

using namespace testing;

// Checks how the old title list and entry file become five linked files, down to the bytes, and
// what is left after a failure. Entries without a comment go to MAIN_1.NRV, the others to
// MAIN_2.NRV. TITLE1.NRV holds the first record of each title in both, and a record names the next
// one, with -1 at the end. In TITLE2.NRV record 0 is the grand total and record n belongs to title
// n. OrderTitleEntries, which sorts and merges a title's entries, has its own table, and the other
// tests run the whole conversion.
class ConversionTest : public ConvertTest {};

TEST_F(ConversionTest, FreshConversionFromInterleavedEntries) {
  PutV2({TitleV2(1, "Zorro", 2, 4, 1.5, 2.5),  // recorded fewer copies than it holds
         TitleV2(2, "*DELETE", 5), TitleV2(3, "Conan", 0), TitleV2(5, "Akira", 4, 0, 3, 4)},
        {
            V2(1, "ltd", 1, 1, 1.0, "signed"), V2(5, "reg", 2, 1, 2.0),
            V2(3, "x", 1, 1, 1.0),  // a title without copies: not converted
            V2(2, "x", 1, 1, 1.0),  // a deleted title
            V2(1, "Ltd", 1, 2, 3.0, "first print"), V2(5, "*DELETE", 1, 9, 9.0),
            V2(5, "reg", 1, 1, 1.0),
            V2(5, "reg", 1, 2, 4.0, "", 3, 5.0),               // merged into the one above
            V2(5, "ann", 1, 1, 1.0, "x"), V2(0, "", 0, 0, 0),  // a free record
        });
  const ConversionFigures f = Convert();

  // Akira's two short entries, the duplicates merged: 3 copies at (1 + 8) / 3.
  EXPECT_EQ(File("MAIN_1.NRV"), Encode(std::vector<IssueShortRecord>{
                                    S1(5, "reg", 1, 1, 3, 3.0, 3, 5.0),
                                    S1(5, "reg", 2, -1, 1, 2.0),
                                    IssueShortRecord::Blank(),
                                }));
  // Types in capitals; "Ltd" sorts before "ltd" as typed.
  EXPECT_EQ(File("MAIN_2.NRV"), Encode(std::vector<IssueFullRecord>{
                                    F2(1, "LTD", 1, 1, 2, 3.0, "first print"),
                                    F2(1, "LTD", 1, -1, 1, 1.0, "signed"),
                                    F2(5, "ANN", 1, -1, 1, 1.0, "x"),
                                    IssueFullRecord::Blank(),
                                }));
  // Name order; Zorro, with no short entry, keeps the first head 0.
  EXPECT_EQ(File("TITLE1.NRV"), Encode(std::vector<TitleRecord>{
                                    Title(5, "Akira", 0, 2, -1),
                                    Title(1, "Zorro", 0, 0, -1),
                                }));
  // A record holds cost, value, copies and average condition. A title's number is its place, so
  // numbers 2 to 4, with no converted title, leave blank records. Akira's cost of 12 is 9 + 2 + 1,
  // Zorro's 7 is 6 + 1.
  EXPECT_EQ(File("TITLE2.NRV"), Encode(std::vector<TitleTotalsRecord>{
                                    Totals(19, 25, 8, 3),
                                    Totals(7, 6, 3, 3),
                                    TitleTotalsRecord::Blank(),
                                    TitleTotalsRecord::Blank(),
                                    TitleTotalsRecord::Blank(),
                                    Totals(12, 19, 5, 3),
                                }));
  EXPECT_EQ(File("TITLE3.NRV"), Encode(std::vector{TitleDescriptionLine::Blank()}));

  // The figures are copies, value and cost. This one adds up the old title records: 2 + 4 copies,
  // 2.5 + 4 and 1.5 + 3.
  EXPECT_EQ(f.recorded, (InventoryFigures{6, 6.5, 4.5}));
  // Of the 8 copies found two are valued at 5 and six at 2, which makes 22. The merge values the
  // third copy of Akira's first issue at 5 as well, hence 25 below. The cost stays 19, as 1 + 8
  // becomes 3 copies at 3.
  EXPECT_EQ(f.found, (InventoryFigures{8, 22, 19}));  // before the merge took the later value
  EXPECT_EQ(f.converted, (InventoryFigures{8, 25, 19}));
  // The strays are the entries of Conan, who has no copies on record, and of the deleted title.
  // The free record and the entry whose type marks it deleted do not count.
  EXPECT_EQ(f.strayEntries, 2u);
  std::string report;
  EXPECT_EQ(CheckErrors(&report), 0) << report;
}

TEST_F(ConversionTest, KeepApartModeKeepsDuplicatesCheaperFirst) {
  PutV2({TitleV2(1, "Akira", 3)},
        {V2(1, "reg", 1, 1, 4.0), V2(1, "reg", 1, 1, 2.0), V2(1, "reg", 1, 1, 3.0)});
  Convert(true);
  EXPECT_EQ(File("MAIN_1.NRV"), Encode(std::vector<IssueShortRecord>{
                                    S1(1, "reg", 1, 1, 1, 2.0),
                                    S1(1, "reg", 1, 2, 1, 3.0),
                                    S1(1, "reg", 1, -1, 1, 4.0),
                                    IssueShortRecord::Blank(),
                                }));
}

TEST_F(ConversionTest, RerunOverExistingFilesLinksAroundOtherTitles) {
  // The two titles alternate in the old file but come out as two runs: A in records 0 and 1, B in
  // 2 and 3, and the blank one in 4.
  PutV2({TitleV2(1, "A", 2), TitleV2(2, "B", 2)}, {V2(1, "a", 1, 1, 1.0), V2(2, "b", 1, 1, 1.0),
                                                   V2(1, "a", 2, 1, 1.0), V2(2, "b", 2, 1, 1.0)});
  Convert();
  ASSERT_EQ(File("MAIN_1.NRV"), Encode(std::vector<IssueShortRecord>{
                                    S1(1, "a", 1, 1, 1, 1.0),
                                    S1(1, "a", 2, -1, 1, 1.0),
                                    S1(2, "b", 1, 3, 1, 1.0),
                                    S1(2, "b", 2, -1, 1, 1.0),
                                    IssueShortRecord::Blank(),
                                }));
  // A gains an entry, B loses one: A's third slot lies behind B's records,
  // and B's record left over is cleared.
  PutV2({TitleV2(1, "A", 3), TitleV2(2, "B", 1)}, {V2(1, "a", 1, 1, 1.0), V2(2, "b", 1, 1, 1.0),
                                                   V2(1, "a", 2, 1, 1.0), V2(1, "a", 3, 1, 1.0)});
  // A is converted while records 2 and 3 still belong to B, so its third entry takes the blank
  // record 4 and a new blank follows at 5. B's record 3 becomes free only afterwards and is not
  // used again in this run.
  Convert();
  EXPECT_EQ(File("MAIN_1.NRV"), Encode(std::vector<IssueShortRecord>{
                                    S1(1, "a", 1, 1, 1, 1.0),
                                    S1(1, "a", 2, 4, 1, 1.0),
                                    S1(2, "b", 1, -1, 1, 1.0),
                                    IssueShortRecord::Blank(),
                                    S1(1, "a", 3, -1, 1, 1.0),
                                    IssueShortRecord::Blank(),
                                }));
  EXPECT_EQ(File("TITLE1.NRV"), Encode(std::vector<TitleRecord>{
                                    Title(1, "A", 0, 0, -1),
                                    Title(2, "B", 2, 0, -1),
                                }));
  std::string report;
  EXPECT_EQ(CheckErrors(&report), 0) << report;
}

TEST_F(ConversionTest, MissingAndEmptyFilesStartWithOneBlankRecord) {
  Put("MAIN_1.NRV", {});  // exists, holds nothing: taken as missing
  Convert();
  // The old title list is created with one blank record, while MAIN.NRV and TITLE1.NRV stay at 0
  // bytes: what counts as empty differs from file to file.
  EXPECT_EQ(File("TITLESV2.NRV"), Encode(std::vector{TitleRecordV2::Blank()}));
  EXPECT_EQ(File("MAIN.NRV"), Bytes{});
  EXPECT_EQ(File("MAIN_1.NRV"), Encode(std::vector{IssueShortRecord::Blank()}));
  EXPECT_EQ(File("MAIN_2.NRV"), Encode(std::vector{IssueFullRecord::Blank()}));
  EXPECT_EQ(File("TITLE1.NRV"), Bytes{});
  EXPECT_EQ(File("TITLE2.NRV"), Encode(std::vector{TitleTotalsRecord::Blank()}));
  EXPECT_EQ(File("TITLE3.NRV"), Encode(std::vector{TitleDescriptionLine::Blank()}));
}

TEST_F(ConversionTest, ExistingTitleFilesKeepTheirRecordsBehindThoseWritten) {
  PutV2({TitleV2(1, "A", 1)}, {V2(1, "a", 1, 1, 1.0)});
  const TitleDescriptionLine line{7, "old text"};
  Put("TITLE3.NRV", Encode(std::vector{line, line}));
  Put("TITLE2.NRV",
      Encode(std::vector{Totals(1, 1, 1, 1), Totals(2, 2, 2, 2), Totals(3, 3, 3, 3)}));
  // One title needs records 0 and 1 of TITLE2.NRV and one line of TITLE3.NRV. These are
  // overwritten; the third total and the second line lie behind them and stay, as the files are
  // not cut to length.
  Convert();
  EXPECT_EQ(File("TITLE3.NRV"), Encode(std::vector{TitleDescriptionLine::Blank(), line}));
  EXPECT_EQ(File("TITLE2.NRV"),
            Encode(std::vector{Totals(1, 2, 1, 3), Totals(1, 2, 1, 3), Totals(3, 3, 3, 3)}));
}

TEST_F(ConversionTest, AFailedWriteLeavesThePreviousFilesUntouched) {
  PutV2({TitleV2(1, "A", 2)}, {V2(1, "a", 1, 1, 1.0), V2(1, "b", 1, 1, 1.0, "c")});
  const Bytes titles = File("TITLESV2.NRV");
  const Bytes main = File("MAIN.NRV");
  // Two writes go through before the third and those after it fail, so the run breaks off when it
  // has already begun to write.
  fault_.FailFrom(FsCall::kWrite, 3, kErrWriteFailed);
  EXPECT_THROW(Convert(), RuntimeError);
  EXPECT_EQ(File("TITLESV2.NRV"), titles);
  EXPECT_EQ(File("MAIN.NRV"), main);
}

// Every write to one file fails (the rest go through): MAIN_2.NRV, which
// its own thread writes.
class FailWritesTo : public ForwardingFileSystem {
 public:
  FailWritesTo(FileSystem& base, std::string leaf)
      : ForwardingFileSystem(base), leaf_(std::move(leaf)) {}
  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override {
    return Wrap(path, base_.Open(path, mode, file), file);
  }
  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override {
    return Wrap(path, base_.Create(path, file), file);
  }

 private:
  class Failing : public ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    // Nothing is passed on to the wrapped file, so a write fails without changing a byte.
    IoCode WriteAt(uint64_t, const void*, size_t) override { return kErrWriteFailed; }
  };
  IoCode Wrap(const std::string& path, IoCode c, std::unique_ptr<RandomFile>* file) {
    // After a failed open there may be no file to wrap. Only the end of the path is compared; the
    // test passes the name with its slash, so a longer name with the same ending does not match.
    if (c == 0 && path.size() >= leaf_.size() &&
        path.compare(path.size() - leaf_.size(), leaf_.size(), leaf_) == 0)
      *file = std::make_unique<Failing>(std::move(*file));
    return c;
  }
  std::string leaf_;
};

TEST_F(ConversionTest, AFailedWriteOfMain2EndsTheRunWithItsErrorAndRollsBack) {
  struct Case {
    const char* what;
    std::vector<TitleRecordV2> titles;
    std::vector<IssueRecordV2> main;
  };
  std::vector<Case> cases(2);
  // The write fails as the file is closed.
  cases[0].what = "one title";
  // Each issue gives one entry without a comment and one with, so both entry files are written;
  // together they make the 600 copies of title A.
  for (uint16_t n = 1; n <= 300; ++n) {
    cases[0].main.push_back(V2(1, "a", n, 1, 1.0));
    cases[0].main.push_back(V2(1, "b", n, 1, 1.0, "signed"));
  }
  cases[0].titles = {TitleV2(1, "A", 600), TitleV2(2, "B", 1)};
  // Blocks go to the write-behind thread part-way, so the writer fails
  // between titles, with titles ordered ahead of it waiting.
  cases[1].what = "many titles";
  for (uint16_t t = 1; t <= 2000; ++t) cases[1].titles.push_back(TitleV2(t, "T", 5));
  // 10000 entries over 2000 titles give each title its 5 copies: n % 2000 + 1 sends entries 0,
  // 2000, 4000, 6000 and 8000 to title 1. All have a comment, so all go to MAIN_2.NRV.
  for (uint32_t n = 0; n < 10000; ++n)
    cases[1].main.push_back(
        V2(static_cast<uint16_t>(n % 2000 + 1), "a", static_cast<uint16_t>(n), 1, 1.0, "signed"));
  for (const Case& c : cases) {
    for (const char* leaf :
         {"MAIN_1.NRV", "MAIN_2.NRV", "TITLE1.NRV", "TITLE2.NRV", "TITLE3.NRV"}) {
      // The check after the run expects none of these files to exist, so files of an earlier case
      // must not be there at the start.
      if (mem_->Exists(Data(leaf))) {
        ASSERT_EQ(mem_->Remove(Data(leaf)), 0);
      }
    }
    PutV2(c.titles, c.main);
    const Bytes before = File("MAIN.NRV");
    FailWritesTo failing(fault_, "/MAIN_2.NRV");
    DosPaths paths(failing, DriveMap{{{'C', "/c"}}}, "/c/NORVA");
    std::string error;
    {
      // The converter is declared after the save and is therefore destroyed first. Its writer
      // thread has to stop before the uncommitted save puts the files back, or a late write could
      // land in them.
      Save save(DataFiles(paths, paths.currentDirectory()));
      Converter conversion(paths, false);
      try {
        // The titles must be loaded first, since the list, the totals and the loop over the titles
        // all build on them.
        conversion.LoadTitles();
        conversion.WriteFirstTitleList();
        conversion.PrepareTitleTotals();
        for (size_t i = 0; i < conversion.titles().titles.size(); ++i) conversion.ConvertTitle(i);
        conversion.FinishTitleTotals();
      } catch (const RuntimeError& e) {
        error = e.what();
      }
    }
    // The write fails on the writer's own thread, yet the error has to arrive here and name the
    // file.
    EXPECT_NE(error.find("write MAIN_2.NRV"), std::string::npos) << c.what << ": " << error;
    // Rolled back once the writer had stopped: nothing of the run is left.
    for (const char* leaf : {"MAIN_1.NRV", "MAIN_2.NRV", "TITLE1.NRV", "TITLE2.NRV", "TITLE3.NRV"})
      EXPECT_FALSE(mem_->Exists(Data(leaf))) << c.what << ": " << leaf;
    EXPECT_EQ(File("MAIN.NRV"), before) << c.what;
  }
}

TEST(RoundedAverage, HalvesGoAwayFromZero) {
  struct Case {
    uint64_t weight, copies;
    uint8_t average;
  };
  // 5 / 2 = 2.5 goes up to 3, 7 / 3 = 2.33 down to 2. Without copies the result is 0, whatever the
  // weight. In the last case the weight of 3570 is far beyond eight bits, though the average fits.
  for (const Case& c : {Case{5, 2, 3}, Case{7, 3, 2}, Case{8, 3, 3}, Case{9, 3, 3}, Case{0, 0, 0},
                        Case{3, 0, 0}, Case{14 * 255, 255, 14}}) {
    EXPECT_EQ(RoundedAverage(c.weight, c.copies), c.average) << c.weight << "/" << c.copies;
  }
}

TEST_F(ConversionTest, LetterGradesAverageAsTheGradesTheyStandFor) {
  // 'C' is grade 3: with grade 5 beside it the mean is 4, not (67 + 5) / 2.
  PutV2({TitleV2(1, "A", 2)}, {V2(1, "a", 1, 1, 1.0, "", 'C'), V2(1, "a", 2, 1, 1.0, "", 5)});
  Convert();
  const std::vector<TitleTotalsRecord> t2 = Decode<TitleTotalsRecord>(File("TITLE2.NRV"));
  ASSERT_EQ(t2.size(), 2u);
  EXPECT_EQ(t2[1].avgCondition, 4);
  EXPECT_EQ(Decode<IssueShortRecord>(File("MAIN_1.NRV"))[0].condition, 'C');  // kept as stored
}

// One row of the table below: the entries as read, and the list that OrderTitleEntries must return
// for them with or without keepApart.
struct OrderCase {
  const char* name;
  bool keepApart;
  std::vector<IssueRecordV2> read;
  std::vector<IssueRecordV2> ordered;
};

TEST(OrderTitleEntries, Table) {
  // 2 copies at 1.0 and 3 at 2.0 merge to 5 at 8 / 5 = 1.6. In the case past 255, 200 + 100 would
  // be 300, so the 100 stay apart; the next 50 still fit the first entry, giving 250 at (200 +
  // 200) / 250 = 1.6. With no copies there is nothing to weigh by, so the first cost stays.
  const OrderCase cases[] = {
      {"type, then issue number, then condition; a prefix first",
       false,
       {V2(1, "B", 1, 1, 1), V2(1, "AN", 10, 1, 1), V2(1, "ANN", 1, 1, 1), V2(1, "AN", 9, 1, 1),
        V2(1, "AN", 9, 1, 1, "", 2)},
       {V2(1, "AN", 9, 1, 1, "", 2), V2(1, "AN", 9, 1, 1), V2(1, "AN", 10, 1, 1),
        V2(1, "ANN", 1, 1, 1), V2(1, "B", 1, 1, 1)}},
      {"duplicates merge: quantities add, weighted cost, the later value",
       false,
       {V2(1, "A", 1, 2, 1.0, "", 3, 7.0), V2(1, "A", 1, 3, 2.0, "", 3, 9.0)},
       {V2(1, "A", 1, 5, 1.6, "", 3, 9.0)}},
      {"different comments are all kept in the order read, duplicates merged into the first",
       false,
       {V2(1, "A", 1, 1, 1, "z"), V2(1, "A", 1, 1, 1, "m"), V2(1, "A", 1, 1, 1, "z"),
        V2(1, "A", 1, 1, 1, "a")},
       {V2(1, "A", 1, 2, 1, "z"), V2(1, "A", 1, 1, 1, "m"), V2(1, "A", 1, 1, 1, "a")}},
      {"keep apart: cheaper first, equal costs in the order read",
       true,
       {V2(1, "A", 1, 1, 3.0, "", 3, 1), V2(1, "A", 1, 1, 2.0), V2(1, "A", 1, 1, 3.0, "", 3, 2)},
       {V2(1, "A", 1, 1, 2.0), V2(1, "A", 1, 1, 3.0, "", 3, 1), V2(1, "A", 1, 1, 3.0, "", 3, 2)}},
      {"keep apart goes in front of the first dearer duplicate, past other comments",
       true,
       {V2(1, "A", 1, 1, 5.0, "x"), V2(1, "A", 1, 1, 1.0, "y"), V2(1, "A", 1, 1, 4.0, "y"),
        V2(1, "A", 1, 1, 3.0, "x")},
       {V2(1, "A", 1, 1, 3.0, "x"), V2(1, "A", 1, 1, 5.0, "x"), V2(1, "A", 1, 1, 1.0, "y"),
        V2(1, "A", 1, 1, 4.0, "y")}},
      {"a merge past 255 copies keeps the rest as a further entry",
       false,
       {V2(1, "A", 1, 200, 1.0), V2(1, "A", 1, 100, 2.0), V2(1, "A", 1, 50, 4.0)},
       {V2(1, "A", 1, 250, 1.6), V2(1, "A", 1, 100, 2.0)}},
      {"two duplicates without copies keep the first cost",
       false,
       {V2(1, "A", 1, 0, 3.0, "", 3, 1.0), V2(1, "A", 1, 0, 5.0, "", 3, 6.0)},
       {V2(1, "A", 1, 0, 3.0, "", 3, 6.0)}},
  };
  // Entries are compared as text so that a failure prints both lists in readable form. The title
  // number is left out, and cost and value count to six decimals.
  auto show = [](const std::vector<IssueRecordV2>& v) {
    std::string s;
    for (const IssueRecordV2& r : v) {
      s += r.type.str() + "#" + std::to_string(r.issueNumber) + "/" + std::to_string(r.condition) +
           " q" + std::to_string(r.quantity) + " c" + std::to_string(r.cost.ToDouble()) + " v" +
           std::to_string(r.value.ToDouble()) + " [" + r.comment.str() + "]; ";
    }
    return s;
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(show(OrderTitleEntries(c.read, c.keepApart)), show(c.ordered)) << c.name;
  }
}

TEST_F(ConversionTest, ARerunCutOffAnywhereRollsBackToTheFilesBefore) {
  // A re-run over converted files: every file it writes exists, so each is
  // replaced or changed in place, TITLE1.NRV twice.
  PutV2({TitleV2(1, "B", 3), TitleV2(2, "A", 2)},
        {V2(1, "a", 1, 1, 1.0), V2(2, "b", 1, 2, 2.0, "c"), V2(1, "a", 2, 1, 1.0, "d")});
  Convert();
  const std::string dir = "/c/NORVA";
  const test::DirSnapshot before = test::TakeSnapshot(*mem_, dir);
  // An empty snapshot would match an empty directory after each rollback and prove nothing.
  ASSERT_TRUE(before.count("TITLE1.NRV"));
  bool completed = false;
  // Each pass cuts the run off one change later, until a run ends before the cut is reached. The
  // limit of 200 stops the search if that does not happen, and the last check then fails.
  for (uint64_t k = 1; !completed && k < 200; ++k) {
    std::vector<DirEntry> entries;
    ASSERT_EQ(mem_->ListDirectory(dir, &entries), 0);
    // This also removes what the previous cut left behind, so each run starts from exactly the
    // files of the snapshot.
    for (const DirEntry& e : entries) ASSERT_EQ(mem_->Remove(dir + "/" + e.name), 0);
    for (const auto& [name, bytes] : before) Put(name, bytes);
    fault_.ResetCounts();
    fault_.StopAt(k);
    try {
      // When a cut throws, the save is destroyed while the file system is still stopped, as if the
      // program had been killed. The files are then put back by the rollback below, from the
      // journal.
      Save save(DataFiles(dataPaths_, dataPaths_.currentDirectory()));
      Convert();
      save.Commit();
    } catch (const RuntimeError&) {
    }
    // Whether the cut was reached is noted first; StopAt(0) then lets changes through again, which
    // the rollback needs.
    completed = !fault_.stopped();
    fault_.StopAt(0);
    if (completed) break;
    RollBackSaveJournal(*mem_, dir);
    EXPECT_EQ(test::TakeSnapshot(*mem_, dir), before) << "cut off at change " << k;
  }
  EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace norva
