// What a deleted title leaves behind besides its entries.
#pragma once

#include <cstdint>

#include "store/dos_path.h"

namespace norva {

struct DbProgram;

// Every TITLE3.NRV line of title t becomes a blank record, free for the
// next description. The title's entries and totals are left to
// WriteTitleIssues, which rewrites them as deleted and zero.
void RemoveTitleDescription(const DataFiles& files, uint16_t t);

// Called by the edit routine with the title's number before its entries are
// rewritten as deleted.
void DeleteTitleExtras(DbProgram& prog, uint16_t titleNumber);

}  // namespace norva
