// Lists one data directory's titles, totals and entries, and checks the
// files, the chains and the totals without changing anything.
#pragma once

#include <cstdint>
#include <ostream>

#include "store/dos_path.h"

namespace norva {

struct CheckOptions {
  bool listEntries = true;  // false: TITLE lines, notes, errors and the result only
  // The titles are checked on two to eight threads (`threads`; 0: as the
  // collection's size, the machine and listing or not suggest), in runs of titlesPerRun
  // (0: as the collection's size suggests), once the MAIN files hold
  // twoThreadsFrom records; the output is the same.
  uint64_t twoThreadsFrom = 50000;
  uint32_t titlesPerRun = 0;
  uint32_t threads = 0;
};

// The text printed by nvx_check --help; it documents the output format.
extern const char* const kCheckUsage;

// Writes the report to out and returns the number of errors found. Throws
// RuntimeError when a file cannot be read at all.
int CheckDataDirectory(const DataFiles& files, std::ostream& out, const CheckOptions& options);

}  // namespace norva
