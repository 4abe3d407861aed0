#include "dbprog/add_issues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dbprog/inventory_fixture.h"

namespace norva {
namespace {

using test::MakeEntry;
using test::MemInventory;

std::vector<std::string> Keys(const NewIssueList& list) {
  std::vector<std::string> out;
  for (const IssueEntry& e : list) {
    out.push_back(std::to_string(e.titleNumber) + ":" + std::to_string(e.issueNumber));
  }
  return out;
}

TEST(NewIssueListTest, OrdersByTitleNewestFirstWithinATitle) {
  NewIssueList list;
  struct Step {
    uint16_t title, issue;
  };
  for (Step s : {Step{5, 1}, Step{2, 1}, Step{5, 2}, Step{9, 1}, Step{2, 2}, Step{5, 3}}) {
    IssueEntry e = MakeEntry("", s.issue);
    e.titleNumber = s.title;
    list.Insert(e);
  }
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"2:2", "2:1", "5:3", "5:2", "5:1", "9:1"}));
}

TEST(ExpandIssueRangeTest, Ranges) {
  struct Case {
    uint16_t issue, rangeEnd;
    size_t count;
    uint16_t last;
  };
  for (Case c : {Case{5, 9, 5, 9}, Case{5, 5, 1, 5}, Case{5, 3, 1, 5}, Case{5, 0, 1, 5},
                 Case{5, 104, 100, 104}, Case{1, 9999, 100, 100}, Case{9990, 9999, 10, 9999},
                 Case{0, 1, 2, 1}}) {
    SCOPED_TRACE(std::to_string(c.issue) + " to " + std::to_string(c.rangeEnd));
    IssueEntry e = MakeEntry("REG", c.issue, 4, 2, 1.5, 3.0, "x");
    std::vector<IssueEntry> out = ExpandIssueRange(e, c.rangeEnd);
    ASSERT_EQ(out.size(), c.count);
    EXPECT_EQ(out.back().issueNumber, c.last);
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].issueNumber, c.issue + i);
      IssueEntry same = out[i];
      same.issueNumber = e.issueNumber;
      EXPECT_EQ(same.type, e.type);
      EXPECT_EQ(same.condition, e.condition);
      EXPECT_EQ(same.quantity, e.quantity);
      EXPECT_EQ(same.cost, e.cost);
      EXPECT_EQ(same.comment, e.comment);
    }
  }
}

TEST(NewTitleNumberTest, SmallestFreeNumber) {
  struct Case {
    std::vector<uint16_t> present;
    uint16_t expected;
  };
  for (const Case& c :
       {Case{{}, 1}, Case{{1, 2, 4}, 3}, Case{{1, 2, 3, 4}, 5}, Case{{4, 2, 3}, 1}, Case{{2}, 1}}) {
    MemInventory m;
    for (uint16_t n : c.present) m.AddTitle(n, "T" + std::to_string(n));
    EXPECT_EQ(NewTitleNumber(m.inv.directory), c.expected);
  }
}

TEST(NewTitleNumberTest, NumberOfADeletedTitleIsReused) {
  MemInventory m;
  for (uint16_t n : {1, 2, 3}) m.AddTitle(n, "T" + std::to_string(n));
  // The edit routine blanks a deleted title's node: number 0, empty name.
  *m.inv.directory.FindByNumber(2) = TitleRecord::Blank();
  EXPECT_EQ(NewTitleNumber(m.inv.directory), 2);
}

TEST(CreateTitleTest, InsertsInNameOrderAtOnce) {
  MemInventory m;
  m.AddTitle(1, "BATMAN");
  m.AddTitle(2, "SUPERMAN");
  m.AddTitle(4, "ZORRO");
  EXPECT_EQ(CreateTitle(m.inv, "FLASH"), 3);
  EXPECT_EQ(m.inv.directory.FindTitleByName("FLASH"), 3);
  std::vector<std::string> names;
  for (const TitleRecord& t : m.inv.directory) names.push_back(t.name.str());
  EXPECT_EQ(names, (std::vector<std::string>{"BATMAN", "FLASH", "SUPERMAN", "ZORRO"}));
  const TitleRecord* t = m.inv.directory.FindByNumber(3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->firstShort, -1);
  EXPECT_EQ(t->firstFull, -1);
  EXPECT_EQ(t->firstLine, -1);
  EXPECT_EQ(CreateTitle(m.inv, "HULK"), 5);
  EXPECT_EQ(m.inv.directory.highestTitleNumber, 5);
}

TEST(StoreNewIssuesTest, TitleByTitleInAscendingNumberThenDirectory) {
  MemInventory m;
  m.AddTitle(1, "B TITLE");
  m.AddTitle(2, "A TITLE");
  NewIssueList list;
  auto add = [&](uint16_t title, IssueEntry e) {
    e.titleNumber = title;
    list.Insert(e);
  };
  add(2, MakeEntry("REG", 7));
  add(1, MakeEntry("REG", 3, 2, 2, 1.0, 5.0));
  add(2, MakeEntry("ANN", 1, 3, 1, 2.0, 4.0, "signed"));
  std::vector<uint16_t> seen;
  StoreNewIssues(m.files, m.inv, list, [&](uint16_t t) { seen.push_back(t); });
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 2}));

  std::vector<IssueEntry> one = m.Load(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].issueNumber, 3);
  EXPECT_EQ(m.inv.current.copies, 2u);
  std::vector<IssueEntry> two = m.Load(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].type, "ANN");
  EXPECT_EQ(two[0].comment, "signed");
  EXPECT_EQ(two[1].type, "REG");
  // The directory was rewritten: it loads again with the chain heads set.
  TitleDirectory dir;
  DatabaseTotals totals;
  LoadDirectory(m.files, dir, totals);
  EXPECT_EQ(totals.copies, 4u);
  ASSERT_NE(dir.FindByNumber(2), nullptr);
  EXPECT_NE(dir.FindByNumber(2)->firstShort, -1);
  EXPECT_NE(dir.FindByNumber(2)->firstFull, -1);
  EXPECT_EQ(dir.titles().front().name, "A TITLE");
}

TEST(StoreNewIssuesTest, EqualEntriesMergeUnlessKeptApart) {
  for (bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "kept apart" : "merged");
    MemInventory m;
    m.inv.keepEqualEntriesApart = apart;
    m.AddTitle(1, "X");
    NewIssueList list;
    IssueEntry a = MakeEntry("REG", 5, 2, 2, 1.0, 3.0);
    IssueEntry b = MakeEntry("REG", 5, 2, 3, 2.0, 4.0);
    a.titleNumber = b.titleNumber = 1;
    list.Insert(a);
    list.Insert(b);
    StoreNewIssues(m.files, m.inv, list, nullptr);
    std::vector<IssueEntry> got = m.Load(1);
    if (apart) {
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0].quantity + got[1].quantity, 5);
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].quantity, 5);
      EXPECT_DOUBLE_EQ(got[0].cost.ToDouble(), Real48::FromDouble(1.6).ToDouble());
    }
    EXPECT_EQ(m.inv.current.copies, 5u);
  }
}

TEST(StoreNewIssuesTest, NewEntriesJoinTheStoredOnes) {
  MemInventory m;
  m.AddTitle(1, "X");
  m.Store(1, {MakeEntry("REG", 1), MakeEntry("REG", 3)});
  NewIssueList list;
  IssueEntry e = MakeEntry("REG", 2);
  e.titleNumber = 1;
  list.Insert(e);
  StoreNewIssues(m.files, m.inv, list, nullptr);
  std::vector<uint16_t> issues;
  for (const IssueEntry& x : m.Load(1)) issues.push_back(x.issueNumber);
  EXPECT_EQ(issues, (std::vector<uint16_t>{1, 2, 3}));
}

}  // namespace
}  // namespace norva
