// Writing a title's description lines to TITLE3.NRV (reading them is
// ReadDescription in title_directory.h).
#pragma once

#include <cstdint>

#include "store/dos_path.h"
#include "store/title_directory.h"

namespace norva {

// The description could not be placed: firstLine (16 bits) reaches no free
// record.
inline constexpr int32_t kDescriptionNoRoom = -2;

// Stores `lines` as title t's description in TITLE3.NRV (created with one
// blank record when missing). Lines up to the last non-empty one are kept,
// in file order, in the title's own records and blank records from the front
// of the file, extending it only for what does not fit; every other record of
// the title becomes blank. Returns the new firstLine: -1 when every line is
// empty, kDescriptionNoRoom (nothing written) when the first line would lie
// beyond record 32767.
int32_t WriteDescription(const DataFiles& files, uint16_t t, const DescriptionLines& lines);

}  // namespace norva
