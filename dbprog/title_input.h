// The title name input: the user types a title name while the screen shows
// the part of the title directory that begins with what has been typed; each
// of the first fourteen names can be taken with a hot key (F2-F10, Ctrl-A to
// Ctrl-E).
#pragma once

#include <string_view>

#include "dbprog/program.h"

namespace norva {

inline constexpr std::string_view kDefaultTitleHeader = "TITLE NAME INPUT";

// Runs the screen and returns the title chosen: a typed name (upper case), a
// name taken from a choice slot, or kNewTitleMarker (Esc, or a hot key on a
// slot holding the marker); never empty. Sets prog.lastTitleName to it (the
// first choice of the next input). An empty header shows "TITLE NAME
// INPUT"; a longer one is cut to 40 characters.
[[nodiscard]] CountedString<40> TitleNameInput(DbProgram& prog, std::string_view header);

// The full name of the first title, in directory order, that begins with
// prefix (byte-wise, case counts); then FillTitleChoices with that name.
// kNewTitleMarker when the prefix is empty or nothing matches.
CountedString<40> MatchTitle(DbProgram& prog, const CountedString<40>& prefix);

// Resets slots 2-14 and the short slots, then from the first title whose name
// equals `name` fills slots 2-14 with thirteen full names and the short slots
// with the first ten characters of the next 28. Slot 1 is never touched.
void FillTitleChoices(DbProgram& prog, const CountedString<40>& name);

}  // namespace norva
