/*
 * Tests the list of a title's issues in memory and its storage as linked records in MAIN_1.NRV and
 * MAIN_2.NRV. InsertIssue sorts and merges entries, LoadTitleIssues fills the list by following a
 * title's two chains, and WriteTitleIssues puts the list back. The title's directory node holds
 * the head of each chain, every record holds the index of the next, and -1 ends a chain. Load and
 * write act on inv_.current.number, so it has to be set first. Entries with a comment belong in
 * the full file, plain ones in the short file.
 */
#include "store/issue_list.h"

#include <gtest/gtest.h>

#include "store/runtime_error.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Bytes;
using testing::Entry;
using testing::Full;
using testing::Short;
using testing::Title;

// Gives type, number, condition and quantity, then the comment if there is one: "AN/9/5x1/x". An
// empty type leaves a leading slash, as in "/500/3x1". Cost, value and creators do not appear, so
// tests that care about them check them separately.
std::string Describe(const IssueEntry& e) {
  std::string s = e.type.str() + "/" + std::to_string(e.issueNumber) + "/" +
                  std::to_string(e.condition) + "x" + std::to_string(e.quantity);
  if (!e.comment.empty()) s += "/" + e.comment.str();
  return s;
}

std::vector<std::string> Describe(const IssueList& list) {
  std::vector<std::string> out;
  for (const IssueEntry& e : list) out.push_back(Describe(e));
  return out;
}

// Sorts by type, then by number as a number (9 before 10), then by condition. Entries that differ
// just in their comment stay apart, and "x" stays before "a" as inserted, so comments are not
// sorted alphabetically.
TEST(InsertIssue, DisplayOrder) {
  IssueList list;
  for (const IssueEntry& e : {Entry("B", 1), Entry("ANN", 1), Entry("AN", 10), Entry("AN", 9),
                              Entry("", 500), Entry("AN", 9, 2), Entry("AN", 9, 5, 1, 1, "x"),
                              Entry("AN", 9, 5, 1, 1, "a"), Entry("AN", 9, 5)})
    InsertIssue(list, e, false, false);
  EXPECT_EQ(Describe(list), (std::vector<std::string>{"/500/3x1", "AN/9/2x1", "AN/9/3x1",
                                                      "AN/9/5x1/x", "AN/9/5x1/a", "AN/9/5x1",
                                                      "AN/10/3x1", "ANN/1/3x1", "B/1/3x1"}));
}

// Two copies at 1.00 and three at 2.00 give (2 + 6) / 5 = 1.60 for the merged five. The value
// comes from the entry inserted later, the creators from the one already in the list.
TEST(InsertIssue, EqualEntriesMergeWithWeightedCostAndTheLaterValue) {
  IssueList list;
  IssueEntry first = Entry("", 7, 3, 2, 1.00);
  first.creators[0] = 1000;
  IssueEntry second = Entry("", 7, 3, 3, 2.00);
  second.value = Real48::FromDouble(9.5);
  second.creators[0] = 2000;  // creators take no part in the order
  InsertIssue(list, first, false, false);
  InsertIssue(list, second, false, false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().quantity, 5);
  EXPECT_EQ(list.front().cost, Real48::FromDouble(1.60));
  EXPECT_EQ(list.front().value.ToDouble(), 9.5);
  EXPECT_EQ(list.front().creators[0], 1000);
}

// The last argument switches merging off. Cost then decides among equal entries, and the two at
// 2.0 keep the order of insertion, which the quantities 1 and 3 make visible.
TEST(InsertIssue, KeepingEqualEntriesApartOrdersThemByCost) {
  IssueList list;
  InsertIssue(list, Entry("", 1, 3, 1, 2.0), false, true);
  InsertIssue(list, Entry("", 1, 3, 2, 1.0), false, true);
  InsertIssue(list, Entry("", 1, 3, 3, 2.0), false, true);
  std::vector<double> costs;
  std::vector<int> quantities;
  for (const IssueEntry& e : list) {
    costs.push_back(e.cost.ToDouble());
    quantities.push_back(e.quantity);
  }
  EXPECT_EQ(costs, (std::vector<double>{1.0, 2.0, 2.0}));
  EXPECT_EQ(quantities, (std::vector<int>{2, 1, 3}));
}

// An entry holds at most 255 copies. 200 and 100 fill the first entry to 255 and leave 45 in a
// second; another 100 then brings that one to 145. 100 and 155 fit exactly, so a single entry
// remains.
TEST(InsertIssue, AMergeNeverLosesACopy) {
  struct Case {
    std::vector<int> inserted;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{200, 100}, {255, 45}}, {{200, 100, 100}, {255, 145}},
      {{255, 10}, {255, 10}},  {{255, 255, 255}, {255, 255, 255}},
      {{100, 155}, {255}},
  };
  for (const Case& c : cases) {
    IssueList list;
    double cost = 0;
    for (size_t i = 0; i < c.inserted.size(); ++i) {
      // Each insertion has its own unit cost, so copies moved between entries without their share
      // of the cost would change the total. For 200 and 100 the total is 200 * 1 + 100 * 2 = 400.
      double each = 1.0 + static_cast<double>(i);
      cost += each * c.inserted[i];
      InsertIssue(list, Entry("", 1, 3, static_cast<uint8_t>(c.inserted[i]), each), false, false);
    }
    std::vector<int> q;
    double total = 0;
    for (const IssueEntry& e : list) {
      q.push_back(e.quantity);
      total += e.quantity * e.cost.ToDouble();
    }
    EXPECT_EQ(q, c.after) << c.inserted.size();
    // The average is rounded when it is stored as a Real48, so the totals are compared with a
    // small tolerance.
    EXPECT_NEAR(total, cost, 1e-6);
  }
}

TEST(InsertIssue, ZeroQuantitiesKeepTheCostAndAppendSkipsComparing) {
  IssueList list;
  InsertIssue(list, Entry("", 1, 3, 0, 4.0), false, false);
  InsertIssue(list, Entry("", 1, 3, 0, 8.0), false, false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().cost.ToDouble(), 4.0);
  EXPECT_EQ(list.front().quantity, 0);
  InsertIssue(list, Entry("A", 0), true, false);
  InsertIssue(list, Entry("", 0), true, false);  // appended out of order, as asked
  EXPECT_EQ(Describe(list), (std::vector<std::string>{"/1/3x0", "A/0/3x1", "/0/3x1"}));
}

// Holds the inventory that the loads and writes share. The list and the working values in inv_
// carry over from one call to the next, so a Write stores whatever the last Load or InsertIssue
// left there.
class ChainTest : public testing::StoreTest {
 protected:
  // Replaces the whole directory, so the chain heads are exactly those given, whatever an earlier
  // write had stored.
  void SetTitles(std::vector<TitleRecord> titles) {
    inv_.directory.Clear();
    for (const TitleRecord& t : titles) inv_.directory.InsertTitle(t);
  }
  void Load(uint16_t t) {
    inv_.current.number = t;
    LoadTitleIssues(files_, inv_);
  }
  void Write(uint16_t t) {
    inv_.current.number = t;
    WriteTitleIssues(files_, inv_);
  }
  // Loads t, inserts e, writes t back: the add-issues step.
  void Add(uint16_t t, const IssueEntry& e) {
    Load(t);
    InsertIssue(inv_.issues, e, false, inv_.keepEqualEntriesApart);
    Write(t);
  }
  std::vector<IssueShortRecord> Main1() { return GetRecords<IssueShortRecord>("main_1.nrv"); }
  std::vector<IssueFullRecord> Main2() { return GetRecords<IssueFullRecord>("main_2.nrv"); }
  // The title must be in the directory, since the result of the lookup is dereferenced at once.
  const TitleRecord& TitleNode(uint16_t t) { return *inv_.directory.FindByNumber(t); }

  Inventory inv_;
};

// The short walk goes 0, 2, 3, 4: record 2 is marked deleted and record 3 belongs to title 2, yet
// the links of both are followed to reach record 4. The full chain holds C/3 before C/1, and the
// list still comes out sorted. The 66 stored in record 4 loads as condition 2.
TEST_F(ChainTest, LoadFollowsTheChainThroughForeignAndDeletedRecords) {
  PutRecords<IssueShortRecord>(
      "MAIN_1.NRV",
      {Short(1, "A", 1, 2, 2, 1.0, 3), Short(2, "A", 5, -1), Short(1, "*DELETE", 7, 3, 0),
       Short(2, "B", 6, 4), Short(1, "A", 2, -1, 1, 4.0, 66), IssueShortRecord::Blank()});
  PutRecords<IssueFullRecord>("MAIN_2.NRV",
                              {Full(1, "C", 3, 1, "note", 2), Full(1, "C", 1, -1, "older")});
  SetTitles({Title(1, "ONE", 0, 0), Title(2, "TWO", 1, -1)});
  Load(1);
  EXPECT_EQ(Describe(inv_.issues),
            (std::vector<std::string>{"A/1/3x2", "A/2/2x1", "C/1/3x1/older", "C/3/3x2/note"}));
  EXPECT_EQ(inv_.current.copies, 6u);
  EXPECT_EQ(inv_.current.totalCost.ToDouble(), 2 * 1.0 + 4.0 + 1.0 + 2 * 1.0);
  EXPECT_EQ(inv_.current.totalValue.ToDouble(), 2 * 2.0 + 8.0 + 2.0 + 2 * 2.0);
  // The mean is weighted by quantity and cut to an integer: 17 / 6 gives 2.
  EXPECT_EQ(inv_.current.avgCondition, (3 * 2 + 2 * 1 + 3 + 3 * 2) / 6);
  EXPECT_EQ(TitleNode(1).firstShort, 0);  // record 0 stays the head
  EXPECT_EQ(TitleNode(1).firstFull, 0);
  Write(1);  // and after rewriting
  EXPECT_EQ(TitleNode(1).firstShort, 0);
  EXPECT_EQ(TitleNode(1).firstFull, 0);
  Load(1);
  EXPECT_EQ(Describe(inv_.issues),
            (std::vector<std::string>{"A/1/3x2", "A/2/2x1", "C/1/3x1/older", "C/3/3x2/note"}));
}

TEST_F(ChainTest, LoadAppendsARisingShortRecordWithoutComparing) {
  // The third record rises above the one before it, so it is appended as it
  // is, not merged into the equal first one; the full chain always merges.
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {Short(1, "A", 5, 1), Short(1, "A", 3, 2),
                                              Short(1, "A", 5, -1), IssueShortRecord::Blank()});
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {Full(1, "C", 5, 1, "n"), Full(1, "C", 3, 2, "n"),
                                             Full(1, "C", 5, -1, "n"), IssueFullRecord::Blank()});
  SetTitles({Title(1, "ONE", 0, 0)});
  // The short chain reads 5, 3, 5. The 3 goes in before the first 5, and the last 5 is compared
  // only with the 3 read just before it, so the list holds 3, 5, 5. The full chain has the same
  // numbers and ends as 3 and a merged 5 with two copies.
  Load(1);
  EXPECT_EQ(Describe(inv_.issues),
            (std::vector<std::string>{"A/3/3x1", "A/5/3x1", "A/5/3x1", "C/3/3x1/n", "C/5/3x2/n"}));
}

TEST_F(ChainTest, AHeadOfZeroMovesToTheFirstRecordTaken) {
  // Converted files can hold 0 as a head: the walk starts at record 0, and
  // the title's node learns where its chain really starts.
  PutRecords<IssueShortRecord>(
      "MAIN_1.NRV", {Short(2, "A", 1, 1), Short(1, "A", 1, -1), IssueShortRecord::Blank()});
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(1, "ONE", 0, 0), Title(2, "TWO", 0, -1), Title(3, "NONE", 0, 0)});
  Load(1);
  EXPECT_EQ(inv_.issues.size(), 1u);
  // Record 0 belongs to title 2 but links to record 1, the first one of title 1, so 1 becomes the
  // head.
  EXPECT_EQ(TitleNode(1).firstShort, 1);
  EXPECT_EQ(TitleNode(1).firstFull, 0);  // nothing taken there
  Load(3);                               // no copies: the node keeps its heads
  EXPECT_EQ(TitleNode(3).firstShort, 0);
}

TEST_F(ChainTest, DamagedChainsEndOrFailInADefinedWay) {
  SetTitles({Title(1, "ONE", 0, -1)});
  // A loop back to the head: stops at the repeat, keeping both entries.
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {Short(1, "A", 1, 1), Short(1, "A", 2, 0)});
  Load(1);
  EXPECT_EQ(Describe(inv_.issues), (std::vector<std::string>{"A/1/3x1", "A/2/3x1"}));
  // The next rewrite leaves a clean chain.
  Write(1);
  // Both records are in use after the rewrite, so a blank third one follows them, and the second
  // record now ends the chain instead of pointing back to 0.
  auto m = Main1();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].next, 1);
  EXPECT_EQ(m[1].next, -1);

  // A blank record ends the chain; a head of -1 yields nothing.
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {Short(1, "A", 1, 1), IssueShortRecord::Blank()});
  SetTitles({Title(1, "ONE", 0, -1)});
  Load(1);
  EXPECT_EQ(inv_.issues.size(), 1u);
  SetTitles({Title(1, "ONE", -1, -1)});
  Load(1);
  EXPECT_TRUE(inv_.issues.empty());
  EXPECT_EQ(inv_.current.copies, 0u);

  // A next beyond the end of the file (or below -1) is error 100.
  for (int32_t bad : {5, -7}) {
    PutRecords<IssueShortRecord>("MAIN_1.NRV", {Short(1, "A", 1, bad), IssueShortRecord::Blank()});
    SetTitles({Title(1, "ONE", 0, -1)});
    try {
      Load(1);
      ADD_FAILURE() << bad;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kErrReadPastEnd);
      EXPECT_EQ(e.place(), "read C:\\NORVA\\main_1.nrv");
    }
  }
}

TEST_F(ChainTest, NumberZeroOwnsNoRecords) {
  // Free records carry title number 0. If 0 were treated as a title, loading it would collect them
  // and writing it would claim them, so both calls must leave the list and the file alone.
  std::vector<IssueShortRecord> free = {Short(0, "", 1, 1), IssueShortRecord::Blank()};
  PutRecords<IssueShortRecord>("MAIN_1.NRV", free);
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(0, "", 0, 0)});  // a title deleted in this run
  Load(0);
  EXPECT_TRUE(inv_.issues.empty());
  InsertIssue(inv_.issues, Entry("", 1), false, false);
  Write(0);
  EXPECT_EQ(Get("MAIN_1.NRV"), testing::Encode(free));
}

TEST_F(ChainTest, LoadCreatesMissingMainFilesEmpty) {
  SetTitles({Title(1, "ONE", -1, -1)});
  Load(1);
  EXPECT_EQ(Get("main_1.nrv"), Bytes());
  EXPECT_EQ(Get("main_2.nrv"), Bytes());
}

TEST_F(ChainTest, AnEntryThatGainsACommentMovesToTheFullFile) {
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {Short(1, "", 4, -1), IssueShortRecord::Blank()});
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(1, "ONE", 0, -1)});
  Load(1);
  // The comment alone decides the move. The write has to free the short record and fill a full one
  // in the same step, or the issue would be stored twice or lost.
  inv_.issues.front().comment = "signed";
  Write(1);
  EXPECT_EQ(TitleNode(1).firstShort, -1);
  EXPECT_EQ(TitleNode(1).firstFull, 0);
  for (const IssueShortRecord& r : Main1()) EXPECT_EQ(r.titleNumber, 0);
  auto m2 = Main2();
  ASSERT_EQ(m2.size(), 2u);  // the last record was used: one blank appended
  EXPECT_EQ(m2[0].comment.view(), "signed");
  EXPECT_EQ(m2[0].next, -1);
  // A full record takes 105 bytes. Everything after the first one must equal an encoded blank,
  // which also shows that the file ends there.
  Bytes blank(105);
  IssueFullRecord::Blank().EncodeTo(blank.data());
  Bytes file = Get("MAIN_2.NRV");
  EXPECT_EQ(Bytes(file.begin() + 105, file.end()), blank);
}

TEST_F(ChainTest, SlotsSkipOtherTitlesAndTheFileKeepsAFreeLastRecord) {
  std::vector<IssueShortRecord> before = {Short(2, "X", 1, 2), IssueShortRecord::Blank(),
                                          Short(2, "X", 2, 3), Short(2, "X", 3, -1),
                                          IssueShortRecord::Blank()};
  PutRecords<IssueShortRecord>("MAIN_1.NRV", before);
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(1, "ONE", -1, -1), Title(2, "TWO", 0, -1)});
  // Sets the number without a Load, so the list holds just the entries inserted here and the write
  // does not depend on earlier records of the title.
  inv_.current.number = 1;
  for (uint16_t i : {1, 2, 3}) InsertIssue(inv_.issues, Entry("", i), false, false);
  Write(1);
  // Free slots are taken from the front: records 1 and 4, then a new record 5. The chain runs 1,
  // 4, 5 around title 2's records, and a blank record 6 restores the rule that the last record is
  // free.
  std::vector<IssueShortRecord> want = before;
  want[1] = Short(1, "", 1, 4);
  want[4] = Short(1, "", 2, 5);
  want.push_back(Short(1, "", 3, -1));
  want.push_back(IssueShortRecord::Blank());
  EXPECT_EQ(Get("MAIN_1.NRV"), testing::Encode(want));
  EXPECT_EQ(TitleNode(1).firstShort, 1);
}

// The short file ends in a record of title 2, so a blank is added as record 1, used, and followed
// by another blank. The empty full file gets its record 0 in the same way, and both files end with
// a free record.
TEST_F(ChainTest, EmptyFileOrForeignLastRecordGetsABlankRecordFirst) {
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {});
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {Short(2, "X", 1, -1)});
  SetTitles({Title(1, "ONE", -1, -1), Title(2, "TWO", 0, -1)});
  inv_.current.number = 1;
  InsertIssue(inv_.issues, Entry("", 1), false, false);
  InsertIssue(inv_.issues, Entry("", 2, 3, 1, 1.0, "c"), false, false);
  Write(1);
  EXPECT_EQ(Get("MAIN_1.NRV"),
            testing::Encode(std::vector<IssueShortRecord>{Short(2, "X", 1, -1), Short(1, "", 1, -1),
                                                          IssueShortRecord::Blank()}));
  auto m2 = Main2();
  ASSERT_EQ(m2.size(), 2u);
  EXPECT_EQ(m2[0].titleNumber, 1);
  EXPECT_EQ(m2[1].titleNumber, 0);
}

TEST_F(ChainTest, StrayBytesBehindTheLastRecordAreOverwritten) {
  Bytes m1 = testing::Encode(std::vector<IssueShortRecord>{IssueShortRecord::Blank()});
  // The seven bytes are too few for a record, so the count stays 1. Record 0 is used, and the
  // blank appended after it starts where the stray bytes start, leaving exactly two records.
  m1.insert(m1.end(), 7, 0xAA);  // part of a record: not a record
  Put("MAIN_1.NRV", m1);
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(1, "ONE", -1, -1)});
  inv_.current.number = 1;
  InsertIssue(inv_.issues, Entry("", 1), false, false);
  Write(1);
  EXPECT_EQ(Get("MAIN_1.NRV"), testing::Encode(std::vector<IssueShortRecord>{
                                   Short(1, "", 1, -1), IssueShortRecord::Blank()}));
}

TEST_F(ChainTest, WriteNeedsTheMainFiles) {
  SetTitles({Title(1, "ONE", -1, -1)});
  inv_.current.number = 1;
  // Loading creates missing main files, but writing does not: it stops with error 2, and the
  // message carries the DOS name of the file.
  try {
    Write(1);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Runtime error 2 at open C:\\NORVA\\main_1.nrv");
  }
}

TEST_F(ChainTest, RewriteReusesOwnRecordsClearsLeftoversAndWritesTotals) {
  PutRecords<IssueShortRecord>(
      "MAIN_1.NRV",
      {Short(1, "", 1, 2), Short(2, "", 9, -1), Short(1, "", 2, 3), Short(1, "", 3, -1),
       Short(1, "", 99, -1) /* orphan */, IssueShortRecord::Blank()});
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(1, "ONE", 0, -1), Title(2, "TWO", 1, -1)});
  Load(1);
  // Two entries remain for the title's four records, so records 0 and 2 are reused and 3 and 4 are
  // cleared. The orphan in record 4 is on no chain; it is found by its title number.
  inv_.issues.entries().pop_back();  // drop issue 3
  inv_.issues.front().quantity = 4;
  inv_.issues.front().condition = 5;
  Write(1);
  auto m = Main1();
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[0].next, 2);
  EXPECT_EQ(m[1].titleNumber, 2);
  EXPECT_EQ(m[2].next, -1);
  for (size_t i : {3, 4, 5}) EXPECT_EQ(m[i].titleNumber, 0) << i;
  auto t2 = GetRecords<TitleTotalsRecord>("title2.nrv");
  // The totals are indexed by title number, so title 1 is at index 1 and titles up to 2 make three
  // records.
  ASSERT_EQ(t2.size(), 3u);
  EXPECT_EQ(t2[1].copies, 5);
  EXPECT_EQ(t2[1].totalCost.ToDouble(), 5.0);
  EXPECT_EQ(t2[1].totalValue.ToDouble(), 10.0);
  // Four copies in condition 5 and one in condition 3 give 23 / 5, cut to 4.
  EXPECT_EQ(t2[1].avgCondition, (5 * 4 + 3) / 5);
}

TEST_F(ChainTest, DeletingAnEntryNeverCutsTheChainOfAnotherTitle) {
  std::vector<IssueShortRecord> x;
  for (int i = 0; i < 5; ++i)
    x.push_back(Short(1, "", static_cast<uint16_t>(i + 1), i < 4 ? i + 1 : -1));
  x.push_back(Short(2, "", 50, -1));
  x.push_back(IssueShortRecord::Blank());
  PutRecords<IssueShortRecord>("MAIN_1.NRV", x);
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(1, "X", 0, -1), Title(2, "Y", 5, -1)});

  Load(1);
  auto second = std::next(inv_.issues.begin());
  second->type = kDeletedMark;  // what the edit routine's delete key leaves
  second->quantity = 0;
  Write(1);
  // Title 1 now needs four records and has given up its fifth, which this add may take. Title 1's
  // chain must end before that record, or its next load would walk into the records of title 2.
  Add(2, Entry("", 51));
  Load(1);
  EXPECT_EQ(Describe(inv_.issues),
            (std::vector<std::string>{"/1/3x1", "/3/3x1", "/4/3x1", "/5/3x1"}));
  Load(2);
  EXPECT_EQ(Describe(inv_.issues), (std::vector<std::string>{"/50/3x1", "/51/3x1"}));
}

TEST_F(ChainTest, ADeletedRecordInsideAChainIsNotTakenByAnotherTitle) {
  // Written by another program: "*DELETE" still linked in X's chain.
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {Short(1, "", 1, 1), Short(1, "*DELETE", 2, 2, 0),
                                              Short(1, "", 3, -1), IssueShortRecord::Blank()});
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(1, "X", 0, -1), Title(2, "Y", -1, -1)});
  // Record 1 is marked deleted but still has title number 1, so it is not free and title 2 gets
  // record 3. Taking record 1 would cut title 1's chain before its last issue.
  Add(2, Entry("", 9));
  auto m = Main1();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[1].type.view(), "*DELETE");
  EXPECT_EQ(m[3].titleNumber, 2);
  Load(1);
  EXPECT_EQ(Describe(inv_.issues), (std::vector<std::string>{"/1/3x1", "/3/3x1"}));
  // X's own next rewrite gives the record back.
  Write(1);
  // Title 1 has two live entries left. They take records 0 and 1, which clears the deletion mark,
  // and record 2 becomes free.
  EXPECT_EQ(Main1()[1].titleNumber, 1);
  EXPECT_EQ(Main1()[1].type.view(), "");
  EXPECT_EQ(Main1()[2].titleNumber, 0);
}

TEST_F(ChainTest, DeletingEveryEntryLeavesNoRecordOfTheTitle) {
  PutRecords<IssueShortRecord>(
      "MAIN_1.NRV", {Short(1, "", 1, 1), Short(1, "", 2, -1), IssueShortRecord::Blank()});
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {Full(1, "", 3, -1, "c"), IssueFullRecord::Blank()});
  SetTitles({Title(1, "X", 0, 0)});
  Load(1);
  for (IssueEntry& e : inv_.issues) {
    e.type = kDeletedMark;
    e.quantity = 0;
  }
  Write(1);
  // Both heads have to become -1. A head left at 0 would start the next walk at a record the title
  // no longer owns.
  EXPECT_EQ(TitleNode(1).firstShort, -1);
  EXPECT_EQ(TitleNode(1).firstFull, -1);
  for (const auto& r : Main1()) EXPECT_EQ(r.titleNumber, 0);
  for (const auto& r : Main2()) EXPECT_EQ(r.titleNumber, 0);
  EXPECT_EQ(GetRecords<TitleTotalsRecord>("title2.nrv")[1].copies, 0);
}

TEST_F(ChainTest, LoadReadsTheChainNotTheFileAndWriteIsOneSweep) {
  const uint32_t n = 200000;
  std::vector<IssueShortRecord> big(n, Short(2, "", 1, -1));
  // Title 1's two records sit near the end of 200,000, so a load that searched the file would need
  // far more than the four reads allowed, while following the head needs just the blocks around
  // them.
  big[n - 3] = Short(1, "", 1, static_cast<int32_t>(n - 2));
  big[n - 2] = Short(1, "", 2, -1);
  big[n - 1] = IssueShortRecord::Blank();
  PutRecords<IssueShortRecord>("MAIN_1.NRV", big);
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(1, "X", static_cast<int32_t>(n - 3), -1), Title(2, "Y", -1, -1)});
  fault_.ResetCounts();
  Load(1);
  EXPECT_EQ(inv_.issues.size(), 2u);
  EXPECT_LE(fault_.Calls(FsCall::kRead), 4u);
  fault_.ResetCounts();
  InsertIssue(inv_.issues, Entry("", 3), false, false);
  Write(1);
  // The write does pass over the whole file, but in blocks: fewer than 200 reads for 200,000
  // records is over 1,000 records per read.
  EXPECT_LT(fault_.Calls(FsCall::kRead), 200u);
  EXPECT_LT(fault_.Calls(FsCall::kWrite), 20u);
  // The third entry uses the blank last record, so the file grows by one new blank.
  EXPECT_EQ(Main1().size(), n + 1);
}

TEST_F(ChainTest, AFullDiskEndsWithTheRuntimeError) {
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {IssueShortRecord::Blank()});
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  SetTitles({Title(1, "X", -1, -1)});
  inv_.current.number = 1;
  InsertIssue(inv_.issues, Entry("", 1), false, false);
  fault_.FailFrom(FsCall::kWrite, 1, kErrWriteFailed);
  try {
    Write(1);
    FAIL();
  } catch (const RuntimeError& e) {
    // The first write that reaches the disk is the journal's, made when
    // the save creates the missing TITLE2.NRV.
    EXPECT_EQ(std::string(e.what()), "Runtime error 101 at create C:\\NORVA\\title2.nrv");
  }
  fault_.FailFrom(FsCall::kWrite, 0, 0);
  // The failed save must leave the main file as it was: still one record, and that one free.
  auto m = Main1();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].titleNumber, 0);
}

TEST_F(ChainTest, RoundTripThroughTheFiles) {
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {IssueShortRecord::Blank()});
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  PutRecords<TitleRecord>("TITLE1.NRV", {TitleRecord::Blank()});
  // Inserted out of order on purpose; the names read back at the end must be sorted.
  inv_.directory.InsertTitle(Title(2, "SECOND"));
  inv_.directory.InsertTitle(Title(1, "FIRST"));
  inv_.directory.InsertTitle(Title(3, "THIRD"));
  std::vector<std::vector<IssueEntry>> added(4);
  for (uint16_t round = 0; round < 3; ++round) {
    for (uint16_t t = 1; t <= 3; ++t) {
      // The numbers fall with each round, for title 3 from 10 to 7 to 4, so a new entry has to be
      // placed before the older ones. The quantity is round + t, from 1 up to 5.
      IssueEntry e = Entry(t == 2 ? "2ND" : "", static_cast<uint16_t>(10 - round * t), 1 + t,
                           static_cast<uint8_t>(round + t), 0.25 * (round + 1));
      // Half or so of the additions get a comment, so that chains in both main files are rewritten
      // along the way.
      if ((round + t) % 2 == 0) e.comment = "c" + std::to_string(round);
      if (t == 3) e.creators[2] = static_cast<uint16_t>(1000 + round);
      Add(t, e);
    }
  }
  // The heads changed with the writes and so far have been followed in memory. This stores the
  // directory, from which the second inventory must find the chains.
  RewriteDirectory(files_, inv_);
  std::vector<std::vector<std::string>> written;
  std::vector<uint32_t> copies;
  for (uint16_t t = 1; t <= 3; ++t) {
    Load(t);
    written.push_back(Describe(inv_.issues));
    copies.push_back(inv_.current.copies);
  }
  DatabaseTotals before = inv_.totals;

  // Starts from an empty inventory, so what it shows can come only from the files.
  Inventory fresh;
  LoadDirectory(files_, fresh);
  EXPECT_EQ(fresh.totals.copies, before.copies);
  EXPECT_EQ(fresh.totals.totalCost, before.totalCost);
  EXPECT_EQ(fresh.totals.totalValue, before.totalValue);
  EXPECT_EQ(fresh.totals.titleCount, 3u);
  std::vector<std::string> names;
  for (const TitleRecord& t : fresh.directory) names.push_back(t.name.str());
  EXPECT_EQ(names, (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
  for (uint16_t t = 1; t <= 3; ++t) {
    fresh.current.number = t;
    LoadTitleIssues(files_, fresh);
    EXPECT_EQ(Describe(fresh.issues), written[t - 1]);
    EXPECT_EQ(fresh.current.copies, copies[t - 1]);
    EXPECT_EQ(fresh.issues.size(), 3u);
  }
  EXPECT_EQ(before.copies, 1u + 2 + 3 + 2 + 3 + 4 + 3 + 4 + 5);
}

}  // namespace
}  // namespace norva

namespace norva {
namespace {

// Every checked call of an add-issues step, failed in turn, ends in the
// runtime error with the failed call's code: no crash, no silent success.
TEST_F(ChainTest, EveryFailedCallEndsInTheRuntimeError) {
  const std::vector<IssueShortRecord> m1 = {Short(1, "", 1, 1), Short(1, "", 2, -1),
                                            Short(2, "", 3, -1), IssueShortRecord::Blank()};
  const std::vector<IssueFullRecord> m2 = {Full(1, "", 4, -1, "c"), IssueFullRecord::Blank()};
  for (FsCall kind : {FsCall::kOpen, FsCall::kCreate, FsCall::kRead, FsCall::kWrite, FsCall::kSize,
                      FsCall::kSync, FsCall::kClose, FsCall::kRename}) {
    uint64_t failures = 0;
    // Has no upper limit. The loop ends at the first k for which the whole step succeeds, meaning
    // that it makes fewer than k calls of this kind.
    for (uint64_t k = 1;; ++k) {
      // The files are put back for every k, so a step that failed partway cannot influence the
      // next one.
      PutRecords<IssueShortRecord>("MAIN_1.NRV", m1);
      PutRecords<IssueFullRecord>("MAIN_2.NRV", m2);
      PutRecords<TitleRecord>("TITLE1.NRV", {Title(1, "X", 0, 0), Title(2, "Y", 2, -1)});
      // Goes straight to the memory file system and so past the fault counters. Without the file,
      // each pass also has to create it, which brings that path under test.
      mem_->Remove(Data("title2.nrv"));
      fault_.ResetCounts();
      // Set after the files are prepared and the counters are cleared, so k counts calls of the
      // step itself.
      fault_.FailNth(kind, k, kErrAccessDenied);
      try {
        LoadDirectory(files_, inv_);
        Add(1, Entry("", 9));
        RewriteDirectory(files_, inv_);
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), kErrAccessDenied);
        ++failures;
        continue;
      }
      break;  // k passed the number of such calls
    }
    fault_.ResetCounts();
    // Guards against an empty pass: if the step made no call of this kind, the loop would end at
    // once without having tested anything.
    EXPECT_GT(failures, 0u) << static_cast<int>(kind);
    Load(1);
    // The last pass went through without an error, so the two short issues, the commented one and
    // the added 9 must be there.
    EXPECT_EQ(inv_.issues.size(), 4u);
  }
}

}  // namespace
}  // namespace norva
