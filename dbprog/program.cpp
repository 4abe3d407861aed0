/*
 * Sets up the shared program state; DbProgram stores references to the caller's screen, help,
 * paths and printer, which must therefore outlive it.
 */
#include "dbprog/program.h"

namespace norva {

void TitleChoices::Reset() {
  for (int slot = 2; slot <= kFullSlots; ++slot) Full(slot) = CountedString<40>(kNewTitleMarker);
  for (auto& s : shortNames) s = CountedString<10>();
}

DbProgram::DbProgram(Screen& screen_, Help& help_, DosPaths& paths_, PrinterPorts& printer_)
    : screen(screen_),
      help(help_),
      paths(paths_),
      fs(paths_.fs()),
      printer(printer_),
      creators(DatabaseCreatorSetup()),
      freeMemory(PlatformFreeMemory) {}

}  // namespace norva
