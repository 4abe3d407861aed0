// The title description entry: up to six lines of 60 characters, kept in
// TITLE3.NRV, found from the title's firstLine.
#pragma once

#include <cstdint>

#include "store/description.h"
#include "store/dos_path.h"
#include "store/title_directory.h"

namespace norva {

struct DbProgram;

// Modes of the description entry.
inline constexpr int kDescriptionNew = 0;     // a title just created: starts empty
inline constexpr int kDescriptionUpdate = 1;  // an existing title: starts with its lines

// Shows a small form of six 60-character lines for the title and stores what
// the user accepts (F10) in TITLE3.NRV; Esc stores nothing, and so does an
// empty description of a new title or an unchanged one. Sets the title's
// firstLine in the directory (and in CurrentTitle when it is that title).
// In update mode TITLE1.NRV is rewritten at once; a new title reaches it when
// the add flow stores its entries. Returns true when something was stored.
bool EnterTitleDescription(DbProgram& prog, uint16_t titleNumber, int mode);

}  // namespace norva
