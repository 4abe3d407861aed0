// The main menu of the database program: loops until the user quits.
#pragma once

#include "dbprog/looks.h"
#include "dbprog/program.h"

namespace norva {

inline const std::string kBannerLine = SystemTitle() + "  -  comic book inventory";
// Below this many free bytes the menu warns (help topic 11).
inline constexpr uint64_t kLowMemoryBytes = 32768;

// Runs passes of the main menu until "  Quit program" is chosen and
// confirmed (or NoConfirmMode is 'Y').
void MainMenu(DbProgram& prog);

}  // namespace norva
