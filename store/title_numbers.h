// Title numbers that the files still use although TITLE1.NRV may lack the
// title: totals with copies in TITLE2.NRV and records in MAIN_1.NRV and
// MAIN_2.NRV. A TITLE1.NRV cut short or prepared anew loses titles whose
// entries and totals remain; a new title given such a number would take
// them over.
#pragma once

#include <vector>

#include "store/dos_path.h"

namespace norva {

// used[n] is true when title n has totals with copies or any record in a
// MAIN file ("*DELETE" ones too: writers never take them from their owner).
// One sequential read of each file.
std::vector<bool> TitleNumbersInFiles(const DataFiles& files);

}  // namespace norva
