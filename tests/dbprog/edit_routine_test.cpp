#include "dbprog/edit_routine.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/keys.h"
#include "tests/dbprog/inventory_fixture.h"

namespace norva {
namespace {

using test::MakeEntry;

TEST(EditRoutineGeometryTest, HalfHeightPerScreenRows) {
  EXPECT_EQ(HalfHeight(25), 10);
  EXPECT_EQ(HalfHeight(43), 20);
  EXPECT_EQ(HalfHeight(50), 23);
}

TEST(MovePositionTest, BrowseKeys) {
  struct Case {
    int key, position, count, d, expected;
  };
  const Case cases[] = {
      {key::kPgDn, 5, 12, 10, 12},
      {key::kPgUp, 12, 12, 10, 1},
      {key::kPgDn, 1, 50, 10, 12},
      {key::kPgUp, 30, 50, 10, 19},
      {key::kPgDn, 1, 700, 23, 25},
      {key::kDown, 12, 12, 10, 12},
      {key::kDown, 3, 12, 10, 4},
      {key::kMouseDown, 3, 12, 10, 4},
      {key::kUp, 1, 12, 10, 1},
      {key::kMouseUp, 4, 12, 10, 3},
      {key::kHome, 9, 12, 10, 1},
      {key::kEnd, 2, 12, 10, 12},
      {'Q', 5, 12, 10, 5},
      {key::kLeft, 5, 12, 10, 5},
      // An empty title has no current entry: nothing moves.
      {key::kEnd, 0, 0, 10, 0},
      {key::kDown, 0, 0, 10, 0},
      {key::kUp, 0, 0, 23, 0},
      {key::kPgDn, 0, 0, 23, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + " from " + std::to_string(c.position) + " of " +
                 std::to_string(c.count));
    EXPECT_EQ(MovePosition(c.key, c.position, c.count, c.d), c.expected);
  }
}

TEST(EntryTableTest, TakesTheLast700AndAnswersEveryReachableSlot) {
  IssueList list;
  for (int i = 1; i <= 705; ++i) {
    IssueEntry e = MakeEntry("REG", static_cast<uint16_t>(i));
    e.titleNumber = 1;
    list.entries().push_back(e);
  }
  EntryTable table;
  table.Fill(list);
  EXPECT_TRUE(table.truncated());
  ASSERT_EQ(table.count(), 700);
  EXPECT_EQ(table.position, 1);
  ASSERT_NE(table.At(1), nullptr);
  EXPECT_EQ(table.At(1)->issueNumber, 6);
  EXPECT_EQ(table.At(700)->issueNumber, 705);
  // Drawing reaches position +- d on the tallest screen.
  for (int n : {0, -23, 701, 723}) EXPECT_EQ(table.At(n), nullptr) << n;
  // The table refers to the list's own entries: an edit reaches the list.
  table.At(700)->quantity = 9;
  EXPECT_EQ(list.back().quantity, 9);
}

TEST(EntryTableTest, EmptyTitleHasNoCurrentEntry) {
  IssueList list;
  EntryTable table;
  table.Fill(list);
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.position, 0);
  EXPECT_FALSE(table.truncated());
  EXPECT_EQ(table.At(table.position), nullptr);
}

TEST(SummaryLineTest, Layout) {
  struct Case {
    IssueEntry e;
    std::string expected;
  };
  IssueEntry plain = MakeEntry("REG", 12, 2, 3, 1.5, 20.0, "signed");
  IssueEntry single = MakeEntry("2ND PRT", 9999, 14, 1, 99999.99, 0.05);
  IssueEntry longType = MakeEntry("ANNUAL", 0, 1, 255, 0, 12345.6);
  IssueEntry deleted = MakeEntry("*DELETE", 0, 0, 0, 0, 0);
  IssueEntry longComment = MakeEntry("A", 1, 4, 1, 0, 0, std::string(60, 'c'));
  for (IssueEntry* e : {&plain, &single, &longType, &deleted, &longComment}) e->titleNumber = 7;
  Case cases[] = {
      {plain, "    REG    12     $1.50/   $20.00  NM (x3)  signed"},
      {single, "2ND PRT  9999 $99999.99/    $0.05  CL       "},
      {longType, " ANNUAL     0     $0.00/$12345.60  MNT(x255)"},
      {deleted, "*DELETE     0     $0.00/    $0.00  ERR      "},
      {longComment, "      A     1     $0.00/    $0.00  VF       " + std::string(36, 'c')},
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    expected.resize(80, ' ');
    EXPECT_EQ(SummaryLine(&c.e), expected);
  }
}

TEST(SummaryLineTest, EmptySlotAndTitleZeroAreBlank) {
  IssueEntry blank = MakeEntry("REG", 1);
  blank.titleNumber = 0;
  EXPECT_EQ(SummaryLine(nullptr), std::string(80, ' '));
  EXPECT_EQ(SummaryLine(&blank), std::string(80, ' '));
}

}  // namespace
}  // namespace norva
