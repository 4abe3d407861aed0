// The database statistics window: totals, averages, gain or loss, free room
// on the data drive and in memory. It changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbprog/program.h"

namespace norva {

struct StatisticsLine {
  int row = 0;
  std::string text;
  bool money = false;  // money lines and count lines have their own colours
};

// The figures the window shows.
struct StatisticsInput {
  double totalValue = 0;
  double totalCost = 0;
  uint32_t copies = 0;
  uint32_t titles = 0;
  int64_t freeDiskBytes = -1;  // -1: the drive is invalid
  uint64_t freeMemory = 0;
};

// The lines of the window, in row order, each centred on the screen by the
// caller. The averages, the investment lines and the disk line appear only
// when copies and totalCost are above 0.
std::vector<StatisticsLine> StatisticsLines(const StatisticsInput& in);

// floor((freeBytes + 1) / 75); 0 for an invalid drive (-1).
int64_t FreeRecords(int64_t freeBytes);

// Free bytes of the file system holding the data directory; -1 when it
// cannot be told.
int64_t DataDriveFreeBytes(DbProgram& prog);

// Shows the window, waits for one key and removes it. HelpTopic stays 27.
void ShowStatistics(DbProgram& prog);

}  // namespace norva
