// A large synthetic inventory written straight into the five files.
#pragma once

#include <cstdint>
#include <string>

#include "store/fs.h"

namespace norva {

struct InventoryShape {
  uint32_t titles = 20000;
  uint32_t entriesPerTitle = 50;
  // Every n-th entry has a comment, every m-th creators (so lives in MAIN_2).
  uint32_t commentEvery = 7;
  uint32_t creatorsEvery = 11;
  // Entries are added in this many rounds over all titles, so that each
  // title's chain runs through several parts of the files, as a collection
  // that grew over the years.
  uint32_t rounds = 5;
};

// Writes title1..3.nrv, main_1.nrv and main_2.nrv into the host directory
// dir, with consistent chains and totals.
void GenerateInventory(FileSystem& fs, const std::string& dir, const InventoryShape& shape);

}  // namespace norva
