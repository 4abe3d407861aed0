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

// Shows a small form of six 60-character lines for the title and takes what
// the user accepts (F10); Esc takes nothing, and neither does an empty
// description of a new title or an unchanged one. In update mode the lines
// go to TITLE3.NRV and the title's firstLine to the directory (and to
// CurrentTitle when it is that title) at once, TITLE1.NRV rewritten. A new
// title's lines are held in prog.newDescriptions for the save that stores
// the title with its entries. Room is looked for at once either way ("No
// room" message). Returns true when something was stored or held.
bool EnterTitleDescription(DbProgram& prog, uint16_t titleNumber, int mode);

}  // namespace norva
