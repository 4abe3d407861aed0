// The export utility's start and data loading: the shared start-up with its
// banner, then the low-memory warning, the creators and the title directory.
#pragma once

#include "export/program.h"
#include "startup/startup.h"

namespace norva {

// Step 5 of the start-up: the banner pattern and the boxed program name.
void ShowExportBanner(StartupContext& ctx);

// The low-memory warning (skipped with "TEST"), LoadCreatorNames (a missing
// MST_AUTH.NRV: two beeps, help topic 13, ProgramExit(1)) and LoadDirectory.
void LoadExportData(ExportProgram& prog);

// The whole start-up; returns with the data loaded and the loading window
// taken down.
void ExportStartup(ExportProgram& prog);

}  // namespace norva
