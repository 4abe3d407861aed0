/*
 * Gathers the database figures, turns them into lines of text and shows them in a window until a
 * key is pressed. ShowStatistics fills a StatisticsInput from the program's totals, directory,
 * data drive and memory. StatisticsLines works from that input alone and returns each text with
 * its screen row, so the wording and the arithmetic need no screen.
 */
#include "dbprog/statistics.h"

#include <cmath>
#include <cstdio>

#include "dbprog/looks.h"
#include "help/help.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace norva {
namespace {

// Halves of a cent round away from zero (50.125 shows as 50.13), as money is
// rounded everywhere else in the program; printf would round an exact half to
// even.
std::string TwoDecimals(double v) {
  char buf[64];
  // Below 1e15 the cents stay under 1e17, well inside a long long. Larger values, and NaN, take
  // the printf way.
  if (std::fabs(v) < 1e15) {
    const long long cents = std::llround(v * 100.0);
    const long long whole = cents / 100;
    const long long part = cents % 100;
    // The sign comes from cents, because whole loses it for small amounts: -0.50 gives cents -50,
    // whole 0 and part -50, printed as -0.50.
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "",
                  whole < 0 ? -whole : whole, part < 0 ? -part : part);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", v);
  }
  return buf;
}

}  // namespace

int64_t FreeRecords(int64_t freeBytes) {
  if (freeBytes < 0) return 0;
  // A remainder is dropped: 74 bytes give 75 / 75 = 1 record, 73 bytes give none.
  return (freeBytes + 1) / 75;
}

std::vector<StatisticsLine> StatisticsLines(const StatisticsInput& in) {
  std::vector<StatisticsLine> lines;
  lines.push_back({7, "Total value of database = $" + TwoDecimals(in.totalValue), true});
  lines.push_back({8, " Total cost of database = $" + TwoDecimals(in.totalCost), true});
  lines.push_back({10, "Total number of titles = " + std::to_string(in.titles), false});
  lines.push_back({11, "Total number of issues = " + std::to_string(in.copies), false});
  // Both figures are divisors below. With 10 copies, a value of 150 and a cost of 100, the
  // averages are 15.00 and 10.00, the change is + 50.00% and the profit + $50.00.
  const bool onlyWhen = in.copies > 0 && in.totalCost > 0;
  if (onlyWhen) {
    const double copies = in.copies;
    lines.push_back(
        {13, "Average value per issue = $" + TwoDecimals(in.totalValue / copies), true});
    lines.push_back({14, " Average cost per issue = $" + TwoDecimals(in.totalCost / copies), true});
    const double difference = std::fabs(in.totalValue - in.totalCost);
    const bool gain = in.totalCost < in.totalValue;
    lines.push_back({16,
                     " Investment Change = " + std::string(gain ? "+ " : "- ") +
                         TwoDecimals(difference / in.totalCost * 100) + "%",
                     true});
    lines.push_back(
        {17, " Total Net Profit = " + std::string(gain ? "+ $" : "- $") + TwoDecimals(difference),
         true});
    lines.push_back(
        {20, "Available disk space = " + std::to_string(FreeRecords(in.freeDiskBytes)) + " records",
         false});
  }
  lines.push_back(
      {21, "Free memory available = " + std::to_string(in.freeMemory) + " bytes", false});
  return lines;
}

int64_t DataDriveFreeBytes(DbProgram& prog) {
  // The drive of DataPath: its directory resolved to the host (an unmapped
  // drive letter resolves to nothing and counts as invalid).
  std::string host = prog.paths.Resolve(prog.dataPath);
  // This and a failed FreeSpace both give -1, which FreeRecords turns into 0 records.
  if (host.empty()) return -1;
  uint64_t bytes = 0;
  if (prog.fs.FreeSpace(host, &bytes) != 0) return -1;
  return bytes > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

void ShowStatistics(DbProgram& prog) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, kTopicStatistics);
  screen.SetCursorShape(CursorShape::kHidden);
  const Attr frame(kWhite, kBlue);
  const Attr money(kYellow, kBlue);
  const Attr count = kDbLooks.For(screen).statisticsCount;

  StatisticsInput in;
  const DatabaseTotals& totals = prog.totals();
  in.totalValue = totals.totalValue.ToDouble();
  in.totalCost = totals.totalCost.ToDouble();
  in.copies = totals.copies;
  in.titles = prog.directory().titleCount;
  in.freeDiskBytes = DataDriveFreeBytes(prog);
  // freeMemory is a callback that may be unset; the line then shows 0.
  in.freeMemory = prog.freeMemory ? prog.freeMemory() : 0;

  Window window(screen, 17, 3, 63, 22, 9, frame);
  screen.WriteCentred(4, "DATABASE STATISTICS", frame);
  screen.HLine(18, 62, 5, true, frame);
  screen.HLine(18, 62, 19, true, frame);
  // Rows 7 to 17 fall between the rules at rows 5 and 19, and rows 20 and 21 below the second.
  for (const StatisticsLine& line : StatisticsLines(in)) {
    screen.WriteCentred(line.row, line.text, line.money ? money : count);
  }
  screen.ReadKey();
  screen.SetCursorShape(CursorShape::kNormal);
  window.Close();
}

}  // namespace norva
