/*
 * Drives the title directory through its files: LoadDirectory fills the in-memory list and the
 * database totals from TITLE1 and TITLE2, InsertTitle and the lookups work on the list, and
 * RewriteDirectory writes it back. TITLE1 holds the titles in name order; TITLE2 is indexed by
 * title number, with record 0 for the whole database. CurrentTitle carries one title's links and
 * totals between calls. The tests compare the resulting fields or the bytes on disk.
 */
#include "store/title_directory.h"

#include <gtest/gtest.h>

#include "store/runtime_error.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Bytes;
using testing::Title;

class TitleDirectoryTest : public testing::StoreTest {
 protected:
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const TitleRecord& t : dir_)
      out.push_back(t.name.str() + "#" + std::to_string(t.titleNumber));
    return out;
  }
  TitleTotalsRecord Totals(uint16_t copies, double cost, double value, uint8_t cond) {
    TitleTotalsRecord r;
    r.copies = copies;
    r.totalCost = Real48::FromDouble(cost);
    r.totalValue = Real48::FromDouble(value);
    r.avgCondition = cond;
    return r;
  }
  TitleDirectory dir_;
  DatabaseTotals totals_;
  CurrentTitle cur_;
};

TEST_F(TitleDirectoryTest, LoadSkipsEmptyAndDeletedAndKeepsFileOrder) {
  // BETA falls out for its number 0, *DELETE for its name and the blank record for being empty.
  // GAMMA#9 stays ahead of GAMMA#2, as equal names are not sorted by number.
  PutRecords<TitleRecord>(
      "title1.nrv", {Title(3, "ALPHA"), Title(0, "BETA"), Title(4, "*DELETE"), Title(9, "GAMMA"),
                     Title(2, "GAMMA"), TitleRecord::Blank()});
  // The database totals come from this record 0. Its condition 65 is read as 1, that is, less 64;
  // tests below turn 67 into 3 and 70 into 6 the same way.
  TitleTotalsRecord r0 = Totals(7, 1.5, 2.5, 65);
  PutRecords<TitleTotalsRecord>("TITLE2.NRV", {r0});
  LoadDirectory(files_, dir_, totals_);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ALPHA#3", "GAMMA#9", "GAMMA#2"}));
  EXPECT_EQ(dir_.titleCount, 3u);
  EXPECT_EQ(dir_.highestTitleNumber, 9);
  EXPECT_EQ(totals_.titleCount, 3u);
  EXPECT_EQ(totals_.totalCost.ToDouble(), 1.5);
  EXPECT_EQ(totals_.totalValue.ToDouble(), 2.5);
  EXPECT_EQ(totals_.avgCondition, 1);  // 65 normalised
  EXPECT_EQ(totals_.copies, 0u);       // the titles have no totals of their own
}

TEST_F(TitleDirectoryTest, LoadPutsAnUnorderedFileInNameOrderStably) {
  PutRecords<TitleRecord>("TITLE1.NRV",
                          {Title(1, "ZED"), Title(2, "ABE"), Title(3, "ZED"), Title(4, "ABE")});
  LoadDirectory(files_, dir_, totals_);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ABE#2", "ABE#4", "ZED#1", "ZED#3"}));
}

TEST_F(TitleDirectoryTest, LoadCreatesMissingFilesWithOneBlankRecord) {
  LoadDirectory(files_, dir_, totals_);
  EXPECT_TRUE(dir_.empty());
  Bytes blankTitle(53, 0);
  // The last two bytes are a 16-bit -1. The rest is zero, so the name is empty and the load keeps
  // no title.
  blankTitle[51] = blankTitle[52] = 0xFF;
  EXPECT_EQ(Get("title1.nrv"), blankTitle);
  EXPECT_EQ(Get("title2.nrv"), Bytes(15, 0));
}

TEST_F(TitleDirectoryTest, DatabaseCopiesAreTheTitlesSumNotTheSixteenBitField) {
  PutRecords<TitleRecord>("TITLE1.NRV", {Title(1, "A"), Title(2, "B")});
  // 40000 + 30000 copies: record 0 holds 70000 mod 65536.
  PutRecords<TitleTotalsRecord>("TITLE2.NRV", {Totals(70000 - 65536, 0, 0, 0),
                                               Totals(40000, 0, 0, 5), Totals(30000, 0, 0, 5)});
  // Record 0 holds 70000 - 65536 = 4464, so the right count can only come from adding up records 1
  // and 2.
  LoadDirectory(files_, dir_, totals_);
  EXPECT_EQ(totals_.copies, 70000u);
}

TEST_F(TitleDirectoryTest, InsertKeepsNameOrderAndEqualNamesInInsertionOrder) {
  for (auto [n, name] : std::vector<std::pair<uint16_t, const char*>>{
           {1, "MID"}, {2, "ANN"}, {3, "ZOO"}, {4, "MID"}, {5, "AN"}, {6, "MID"}, {7, "mid"}})
    dir_.InsertTitle(Title(n, name));
  // Names compare byte by byte: a prefix comes first (AN before ANN), and capitals come before
  // small letters, which puts mid last.
  EXPECT_EQ(Names(), (std::vector<std::string>{"AN#5", "ANN#2", "MID#1", "MID#4", "MID#6", "ZOO#3",
                                               "mid#7"}));
  EXPECT_EQ(dir_.FindTitleByName("MID"), 1);
  EXPECT_EQ(dir_.FindTitleByName("mid"), 7);
  // The search is case-sensitive, and 0 stands for no match.
  EXPECT_EQ(dir_.FindTitleByName("Mid"), 0);
  EXPECT_EQ(dir_.TitleNameOf(3), "ZOO");
  EXPECT_EQ(dir_.TitleNameOf(99), "");
  EXPECT_EQ(dir_.SmallestFreeTitleNumber(), 8);
  dir_.InsertTitle(Title(14, std::string(40, 'Q')));
  EXPECT_EQ(dir_.FindTitleByName(std::string(45, 'Q')), 14);  // cut to 40 characters
}

TEST_F(TitleDirectoryTest, ChainHeadsGoToAndFromEveryNodeOfTheNumber) {
  dir_.InsertTitle(Title(5, "A", 10, 20, 30));
  dir_.InsertTitle(Title(5, "B", 1, 1, 1));
  cur_.number = 5;
  // Both nodes have number 5. The links come from A, the first of them, while StoreChainHeads
  // below must write to both.
  FetchChainHeads(dir_, 5, cur_);
  EXPECT_EQ(cur_.firstShort, 10);
  EXPECT_EQ(cur_.firstFull, 20);
  EXPECT_EQ(cur_.firstLine, 30);
  FetchChainHeads(dir_, 6, cur_);  // no such title: unchanged
  EXPECT_EQ(cur_.firstShort, 10);
  cur_.firstShort = 77;
  StoreChainHeads(dir_, cur_);
  for (const TitleRecord& t : dir_) EXPECT_EQ(t.firstShort, 77);
}

TEST_F(TitleDirectoryTest, WriteTitleTotalsGrowsTheFileBehindTheRecord) {
  struct Case {
    uint16_t title;
    size_t recordsAfter;
  };
  // The file must reach one record past the title's own, so title + 2 records: 12 gives 14 and 9
  // gives 11. Title 5 needs just 7, and the file of 10 is not shortened.
  for (Case c : {Case{12, 14}, Case{9, 11}, Case{5, 10}}) {
    std::vector<TitleTotalsRecord> ten(10);
    for (size_t i = 0; i < ten.size(); ++i) ten[i].copies = static_cast<uint16_t>(100 + i);
    // Each case starts again from ten records; the 14 left by the first would spoil the count of
    // 11 in the second.
    PutRecords<TitleTotalsRecord>("TITLE2.NRV", ten);
    cur_.copies = 65536 + 3;  // only the low 16 bits fit
    cur_.totalCost = Real48::FromDouble(4.0);
    cur_.totalValue = Real48::FromDouble(8.0);
    cur_.avgCondition = 70;
    WriteTitleTotals(files_, c.title, cur_);
    auto recs = GetRecords<TitleTotalsRecord>("TITLE2.NRV");
    ASSERT_EQ(recs.size(), c.recordsAfter) << c.title;
    EXPECT_EQ(Get("TITLE2.NRV").size(), c.recordsAfter * 15);
    for (size_t i = 0; i < recs.size(); ++i) {
      Bytes b(15);
      recs[i].EncodeTo(b.data());
      if (i == c.title) {
        // 4.0 is 2^2, so its exponent byte is 0x81 + 2 = 0x83, and 8.0 gets 0x84. Copies 65539
        // keep 3 in their low 16 bits, and condition 70 is stored as 6.
        EXPECT_EQ(b, (Bytes{0x83, 0, 0, 0, 0, 0, 0x84, 0, 0, 0, 0, 0, 3, 0, 6}));
      } else if (i < 10) {
        EXPECT_EQ(recs[i].copies, 100 + i);
      } else {
        EXPECT_EQ(b, Bytes(15, 0)) << "appended record " << i;
      }
    }
  }
}

TEST_F(TitleDirectoryTest, ReadTitleTotalsBeyondTheEndIsBlank) {
  PutRecords<TitleTotalsRecord>("TITLE2.NRV", {Totals(0, 0, 0, 0), Totals(4, 3, 6, 67)});
  ReadTitleTotals(files_, 1, cur_);
  EXPECT_EQ(cur_.copies, 4u);
  EXPECT_EQ(cur_.totalCost.ToDouble(), 3.0);
  EXPECT_EQ(cur_.avgCondition, 3);
  // The file has records 0 and 1, so reading title 9 must clear what the read of title 1 left in
  // cur_.
  ReadTitleTotals(files_, 9, cur_);
  EXPECT_EQ(cur_.copies, 0u);
  EXPECT_EQ(cur_.totalValue.ToDouble(), 0.0);
}

TEST_F(TitleDirectoryTest, RewriteWritesNameOrderAndDatabaseTotals) {
  dir_.InsertTitle(Title(2, "BEE", 4, -1, -1));
  dir_.InsertTitle(Title(1, "ANT", -1, 0, 3));
  TitleRecord gone = Title(0, "");
  dir_.InsertTitle(gone);  // a deleted title: not written
  // Record 1 belongs to ANT and record 2 to BEE, by number and not by name order. The average
  // weighs conditions by copies: 1 * 2 + 3 * 11 = 35, over 4 copies.
  PutRecords<TitleTotalsRecord>(
      "TITLE2.NRV", {Totals(0, 0, 0, 0), Totals(1, 1.25, 2.0, 2), Totals(3, 0.5, 4.0, 11)});
  RewriteDirectory(files_, dir_, totals_, cur_);
  // A new file gets the program's spelling.
  EXPECT_EQ(Get("title1.nrv"),
            testing::Encode<TitleRecord>({Title(1, "ANT", -1, 0, 3), Title(2, "BEE", 4, -1, -1)}));
  auto r0 = GetRecords<TitleTotalsRecord>("TITLE2.NRV")[0];
  EXPECT_EQ(r0.copies, 4);
  EXPECT_EQ(r0.totalCost.ToDouble(), 1.75);
  EXPECT_EQ(r0.totalValue.ToDouble(), 6.0);
  EXPECT_EQ(r0.avgCondition, 8);  // 35 / 4, truncated
  EXPECT_EQ(totals_.copies, 4u);
  EXPECT_EQ(totals_.titleCount, 2u);
  EXPECT_EQ(cur_.copies, 0u);
  EXPECT_EQ(cur_.totalCost.ToDouble(), 0.0);
  EXPECT_FALSE(mem_->Exists(Data("title1.nrv.new")));
}

TEST_F(TitleDirectoryTest, RewriteOfOnlyEmptyNamesLeavesAnEmptyFileAndZeroTotals) {
  PutRecords<TitleRecord>("title1.nrv", {Title(1, "OLD")});
  PutRecords<TitleTotalsRecord>("title2.nrv", {Totals(9, 9, 9, 9)});
  dir_.InsertTitle(Title(0, ""));
  // No title is kept, so there are no copies to divide by and the average must come out as 0.
  // Unlike a missing file on loading, TITLE1 gets no blank record here.
  RewriteDirectory(files_, dir_, totals_, cur_);
  EXPECT_EQ(Get("title1.nrv"), Bytes());
  EXPECT_EQ(Get("title2.nrv"), Bytes(30, 0));  // record 0 zero, record 1 behind it
}

TEST_F(TitleDirectoryTest, AFailedRewriteLeavesTheOldDirectoryWhole) {
  Bytes old = testing::Encode<TitleRecord>({Title(1, "A"), Title(2, "B")});
  Put("TITLE1.NRV", old);
  PutRecords<TitleTotalsRecord>("TITLE2.NRV", {Totals(0, 0, 0, 0), Totals(1, 1, 1, 1)});
  dir_.InsertTitle(Title(1, "A"));
  dir_.InsertTitle(Title(2, "B"));
  dir_.InsertTitle(Title(3, "C"));
  // The first call of each kind fails in turn, and the old TITLE1 must survive all four.
  for (FsCall call : {FsCall::kWrite, FsCall::kSync, FsCall::kRename, FsCall::kRead}) {
    fault_.ResetCounts();
    fault_.FailNth(call, 1, kErrWriteFailed);
    EXPECT_THROW(RewriteDirectory(files_, dir_, totals_, cur_), RuntimeError);
    EXPECT_EQ(Get("TITLE1.NRV"), old) << static_cast<int>(call);
  }
  fault_.ResetCounts();
  // The same dir_ is still whole after the failed tries: three titles of 53 bytes are written.
  RewriteDirectory(files_, dir_, totals_, cur_);
  EXPECT_EQ(Get("TITLE1.NRV").size(), 3u * 53);
}

TEST_F(TitleDirectoryTest, DescriptionTakesTheTitlesLinesInFileOrderUpToSix) {
  std::vector<TitleDescriptionLine> lines;
  auto line = [](uint16_t t, std::string_view s) {
    TitleDescriptionLine l;
    l.titleNumber = t;
    l.text = s;
    return l;
  };
  lines.push_back(line(4, "before"));
  for (int i = 1; i <= 8; ++i) {
    lines.push_back(line(4, "L" + std::to_string(i)));
    lines.push_back(line(5, "other"));
  }
  PutRecords<TitleDescriptionLine>("TITLE3.NRV", lines);
  // The link points to record 1, so "before" in record 0 is left out although it belongs to title
  // 4. From there the lines of title 5 are passed over, L6 in record 11 fills the sixth place, and
  // L7 and L8 are left out.
  dir_.InsertTitle(Title(4, "X", -1, -1, 1));
  dir_.InsertTitle(Title(6, "Y", -1, -1, -1));
  DescriptionLines out;
  ReadDescription(files_, dir_, 4, cur_, out);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(out[i].view(), "L" + std::to_string(i + 1));
  fault_.ResetCounts();
  // A link of -1 must clear the six lines left from title 4 without opening or creating a file.
  ReadDescription(files_, dir_, 6, cur_, out);
  EXPECT_EQ(fault_.Calls(FsCall::kOpen) + fault_.Calls(FsCall::kCreate), 0u);
  for (const auto& l : out) EXPECT_TRUE(l.empty());
}

}  // namespace
}  // namespace norva
