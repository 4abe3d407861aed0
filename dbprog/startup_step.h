// The database program's start-up step (data directory, password, loading
// the directory, the creators and the settings) and its shut-down step.
#pragma once

#include "dbprog/program.h"

namespace norva {

// Runs the shared start-up, then loads the title directory and the database
// totals, the creator list (capacity 1700) and keeps the pointer settings.
// A missing master creator file is shown as help topic 13; the program goes
// on with the personal names only. Sets NoConfirmMode to 'N'.
void DatabaseStartup(DbProgram& prog);

// Loads what the start-up leaves behind once prog.dataPath is set: the
// directory and totals, the creators; returns false when MST_AUTH.NRV was
// missing.
bool LoadDatabase(DbProgram& prog);

// Leaves nothing behind: the screen is painted once more and the terminal
// is handed back by main.
void DatabaseShutdown(DbProgram& prog);

}  // namespace norva
