// The program menu: ten entries that start the system's programs and
// command files from the load path, set the load path, or end.
#pragma once

#include <string>

#include "menu/host.h"
#include "menu/settings.h"
#include "screen/screen.h"
#include "store/dos_path.h"

namespace norva {

// Program-wide state of the menu: the screen, the host it starts commands
// through, the DOS-style names resolved against the current directory, and
// the settings of NVXMENU.NRV.
struct MenuProgram {
  Screen& screen;
  MenuHost& host;
  DosPaths& paths;
  MenuSettings settings;
};

inline constexpr int kMenuEntries = 10;
enum MenuEntry {
  kEntryDatabase = 1,
  kEntryAuthors = 2,
  kEntryDocumentation = 3,
  kEntryChanges = 4,
  kEntryConfig = 5,
  kEntryConvert = 6,
  kEntryExport = 7,
  kEntryBackup = 8,
  kEntryLoadPath = 9,
  kEntryExit = 10,
};

// The entry's text as the menu shows it (without its function-key label).
std::string MenuEntryText(int entry, const MenuSettings& settings);
// The DOS command of entries 1 to 8; empty for the others.
std::string MenuEntryCommand(int entry);

// One pass: draws the menu, takes a choice and carries it out. Returns the
// entry chosen.
int MenuPass(MenuProgram& prog);
// Passes until "Exit/Quit program", then the closing screen.
void RunProgramMenu(MenuProgram& prog);

// Changes the current directory to a DOS-style or host path; false (nothing
// changed) when it is not a directory that can be entered.
bool EnterDirectory(MenuProgram& prog, const std::string& path);

// The closing line written on leaving.
inline constexpr char kMenuClosingLine[] = "NORVA INVENTORY SYSTEM ~ see you again soon";

}  // namespace norva
