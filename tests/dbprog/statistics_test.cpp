/*
 * Checks the statistics window from its figures to its looks. StatisticsLines turns plain totals
 * into texts with a row each, so most of the arithmetic and wording is tested without a screen.
 * ShowStatistics is then run on a headless screen with one key queued, and a read hook looks at
 * the window while it waits, since it is gone once the call returns. The free disk space and free
 * memory figures have tests of their own.
 */
#include "dbprog/statistics.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tests/dbprog/program_fixture.h"

namespace norva {
namespace {

// Makes the lines reachable by screen row. Asking the result for a row that was not produced gives
// an empty text, so a missing line fails the comparison.
std::map<int, std::string> ByRow(const std::vector<StatisticsLine>& lines) {
  std::map<int, std::string> rows;
  for (const StatisticsLine& l : lines) rows[l.row] = l.text;
  return rows;
}

TEST(StatisticsLinesTest, GainLossAndAverages) {
  struct Case {
    double value, cost;
    uint32_t copies;
    std::string avgValue, avgCost, change, profit;
  };
  // The change is the gain divided by the cost: (1500 - 1000) / 1000 gives 50%. A gain of exactly
  // zero takes the minus sign. In the last case the cost is 99.625, so the change is 0.625 /
  // 99.625, or 0.627%, shown as 0.63%, and the average cost 49.8125 is shown as 49.81.
  const Case cases[] = {
      {1500, 1000, 10, "Average value per issue = $150.00", " Average cost per issue = $100.00",
       " Investment Change = + 50.00%", " Total Net Profit = + $500.00"},
      {800, 1000, 10, "Average value per issue = $80.00", " Average cost per issue = $100.00",
       " Investment Change = - 20.00%", " Total Net Profit = - $200.00"},
      {1000, 1000, 3, "Average value per issue = $333.33", " Average cost per issue = $333.33",
       " Investment Change = - 0.00%", " Total Net Profit = - $0.00"},
      // Exact halves of a cent round away from zero: 50.125 and 0.625.
      {100.25, 100.25 - 0.625, 2, "Average value per issue = $50.13",
       " Average cost per issue = $49.81", " Investment Change = + 0.63%",
       " Total Net Profit = + $0.63"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    StatisticsInput in;
    in.totalValue = c.value;
    in.totalCost = c.cost;
    in.copies = c.copies;
    in.titles = 4;
    in.freeDiskBytes = 7499;
    in.freeMemory = 123456;
    auto rows = ByRow(StatisticsLines(in));
    EXPECT_EQ(rows[13], c.avgValue);
    EXPECT_EQ(rows[14], c.avgCost);
    EXPECT_EQ(rows[16], c.change);
    EXPECT_EQ(rows[17], c.profit);
    EXPECT_EQ(rows[10], "Total number of titles = 4");
    EXPECT_EQ(rows[11], "Total number of issues = " + std::to_string(c.copies));
    EXPECT_EQ(rows[20], "Available disk space = 100 records");
    EXPECT_EQ(rows[21], "Free memory available = 123456 bytes");
  }
}

TEST(StatisticsLinesTest, NoCostOrNoCopiesShowsOnlyTheAlwaysLines) {
  // Either zero would be a divisor: the cost for the change, the copies for the averages. One of
  // them is enough to drop all four of those lines.
  for (auto [cost, copies] : {std::pair{0.0, 10u}, std::pair{1000.0, 0u}}) {
    StatisticsInput in;
    in.totalValue = 1500;
    in.totalCost = cost;
    in.copies = copies;
    in.freeDiskBytes = 1 << 20;
    std::vector<int> rows;
    for (const StatisticsLine& l : StatisticsLines(in)) rows.push_back(l.row);
    // Row 20, the disk space, is missing as well although free bytes are given: it comes and goes
    // with the averages. The comparison also fixes the order of the lines, from the top down.
    EXPECT_EQ(rows, (std::vector<int>{7, 8, 10, 11, 21}));
    auto text = ByRow(StatisticsLines(in));
    EXPECT_EQ(text[7], "Total value of database = $1500.00");
  }
}

TEST(StatisticsLinesTest, CopiesBeyondSixteenBits) {
  StatisticsInput in;
  in.totalValue = 2;
  in.totalCost = 1;
  // One more than 16 bits can hold; a count cut to that width would show 0.
  in.copies = 65536;
  EXPECT_EQ(ByRow(StatisticsLines(in))[11], "Total number of issues = 65536");
}

TEST(FreeRecordsTest, BytesPerRecord) {
  struct Case {
    int64_t bytes, records;
  };
  // The results fit one byte added before dividing by 75: 7499 + 1 gives 100 records, 74 + 1 gives
  // one and 73 + 1 none. The -1 is what DataDriveFreeBytes returns for a drive that is not mapped,
  // and it counts as no space.
  for (Case c : {Case{7499, 100}, Case{74, 1}, Case{73, 0}, Case{0, 0}, Case{-1, 0},
                 Case{int64_t{75} * 1000000 - 1, 1000000}}) {
    EXPECT_EQ(FreeRecords(c.bytes), c.records) << c.bytes;
  }
}

TEST(ShowStatisticsTest, CountLinesOnAMonochromeDisplay) {
  test::HeadlessOptions options;
  options.mono = true;
  test::ProgramFixture f(options);
  Attr countAttr, moneyAttr;
  // The hook runs while ShowStatistics waits for its key. Column 30 lies inside the centred text
  // of both rows.
  f.h.script().OnRead([&](Screen& screen, int) {
    countAttr = screen.CellAt(30, 10).attr;
    moneyAttr = screen.CellAt(30, 7).attr;
  });
  f.h.Key('x');
  ShowStatistics(f.prog);
  // A monochrome display shows looks only: the count lines are bright, not
  // the normal look light grey would give.
  EXPECT_EQ(countAttr, MonoCanonical(Attr(kWhite, kBlue)));
  EXPECT_NE(countAttr, MonoCanonical(Attr(kLightGrey, kBlue)));
  EXPECT_EQ(moneyAttr, MonoCanonical(Attr(kYellow, kBlue)));
}

TEST(ShowStatisticsTest, WindowShowsTheLoadedTotalsCentredAndGoesAway) {
  test::ProgramFixture f;
  f.AddTitles({"A", "B"});
  DatabaseTotals& t = f.prog.totals();
  t.totalValue = Real48::FromDouble(1500);
  t.totalCost = Real48::FromDouble(1000);
  t.copies = 10;
  // The program asks for free memory through a function that can be replaced, so the window shows
  // a known figure here.
  f.prog.freeMemory = [] { return uint64_t{65536}; };
  std::vector<std::string> shown;
  Attr moneyAttr, countAttr;
  ScreenImage image;
  CursorShape cursor = CursorShape::kNormal;
  HelpTopicNumber topic = kTopicNone;
  // A topic other than the window's own, so that the last checks can tell whether it was put back.
  f.help.HelpTopic = kTopicMainMenu;
  f.h.script().OnRead([&](Screen& screen, int) {
    topic = f.help.HelpTopic;
    image = screen.Image();
    for (int row = 1; row <= 25; ++row) shown.push_back(image.RowText(row));
    moneyAttr = image.At(30, 7).attr;
    countAttr = image.At(30, 10).attr;
    cursor = screen.GetCursorShape();
  });
  f.h.Key('x');
  ShowStatistics(f.prog);

  // The hook adds 25 rows each time it runs, so this also proves that the window waited for
  // exactly one key.
  ASSERT_EQ(shown.size(), 25u);
  auto centredAt = [&](int row, const std::string& text) {
    // The column counts from 0: the heading has 19 characters and starts at (80 - 19) / 2 = 30.
    size_t col = (80 - text.size()) / 2;
    return shown[static_cast<size_t>(row - 1)].compare(col, text.size(), text) == 0;
  };
  EXPECT_TRUE(centredAt(4, "DATABASE STATISTICS"));
  EXPECT_TRUE(centredAt(7, "Total value of database = $1500.00"));
  EXPECT_TRUE(centredAt(8, " Total cost of database = $1000.00"));
  EXPECT_TRUE(centredAt(10, "Total number of titles = 2"));
  EXPECT_TRUE(centredAt(16, " Investment Change = + 50.00%"));
  EXPECT_TRUE(centredAt(21, "Free memory available = 65536 bytes"));
  EXPECT_EQ(moneyAttr, Attr(kYellow, kBlue));
  EXPECT_EQ(countAttr, Attr(kLightGrey, kBlue));
  // The window, its shadow and its two double lines; no cursor meanwhile.
  EXPECT_EQ(image.At(17, 3).ch, 0xD5);
  EXPECT_EQ(image.At(63, 22).ch, 0xBE);
  EXPECT_EQ(image.At(64, 12).ch, 219);
  for (int row : {5, 19}) {
    // RowText counts from 0 and At from 1, so this is columns 18 to 62, the whole width between
    // the borders at 17 and 63.
    EXPECT_EQ(image.RowText(row).substr(17, 45), std::string(45, '\xCD')) << row;
    EXPECT_EQ(image.At(18, row).attr, Attr(kWhite, kBlue));
  }
  EXPECT_EQ(image.At(40, 4).attr, Attr(kWhite, kBlue));
  EXPECT_EQ(cursor, CursorShape::kHidden);
  EXPECT_EQ(f.h.screen().GetCursorShape(), CursorShape::kNormal);
  // The window's topic while it waits, the caller's again afterwards.
  EXPECT_EQ(topic, kTopicStatistics);
  EXPECT_EQ(f.help.HelpTopic, kTopicMainMenu);
  EXPECT_FALSE(f.h.Contains("DATABASE STATISTICS"));
}

TEST(DataDriveFreeBytesTest, FileSystemOfTheDataDirectoryOrInvalid) {
  test::ProgramFixture f;
  uint64_t expected = 0;
  ASSERT_EQ(f.mem.fs->FreeSpace("/data", &expected), 0);
  EXPECT_EQ(DataDriveFreeBytes(f.prog), static_cast<int64_t>(expected));
  f.prog.dataPath = "Q:\\NORVA";  // no drive Q: is mapped
  EXPECT_EQ(DataDriveFreeBytes(f.prog), -1);
}

// The data-size limit of the process bounds what it may still allocate.
TEST(PlatformFreeMemoryDeathTest, BoundedByTheDataLimit) {
  EXPECT_GT(PlatformFreeMemory(), 32768u);
  // The limit is lowered in a child process, so the other tests keep theirs. It is set to the heap
  // in use (arena and mapped blocks less the free part) plus 16384 bytes. What can still be
  // allocated must then come out below 32768, and the child reports that by exit code 0.
  EXPECT_EXIT(
      {
        struct rlimit limit {};
        getrlimit(RLIMIT_DATA, &limit);
        struct mallinfo2 heap = mallinfo2();
        limit.rlim_cur = heap.arena + heap.hblkhd - heap.fordblks + 16384;
        setrlimit(RLIMIT_DATA, &limit);
        std::_Exit(PlatformFreeMemory() < 32768 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace norva
