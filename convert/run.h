// The converter as a program after its start-up: the intro screen, the
// confirmation, the conversion with one line per step and per title, the
// pointer file rewrite and the closing report.
#pragma once

#include "startup/pointer_file.h"
#include "store/dos_path.h"

namespace norva {

class Screen;

// Runs from the title load to the report; returns the exit code (0). The
// lines written at the cursor are also queued for standard output, so the
// report stays readable once the terminal is given back.
int RunConversion(Screen& screen, const DosPaths& paths, PointerSettings* pointer);

}  // namespace norva
