// The title description entry: up to six lines of 60 characters, kept in
// TITLE3.NRV, found from the title's firstLine.
#pragma once

#include <cstdint>

namespace norva {

struct DbProgram;

// Modes of the description entry.
inline constexpr int kDescriptionNew = 0;     // a title just created: starts empty
inline constexpr int kDescriptionUpdate = 1;  // an existing title: starts with its lines

// Shows a small form of six 60-character lines for the title and stores what
// the user accepts (F10) in TITLE3.NRV; Esc stores nothing. An empty
// description of a new title writes nothing. Sets the title's firstLine in
// the directory (and CurrentTitle when it is that title).
void EnterTitleDescription(DbProgram& prog, uint16_t titleNumber, int mode);

}  // namespace norva
