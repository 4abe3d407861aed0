// The export utility's program-wide state: what the start-up settled, the
// creators and the title directory it loaded, and its switches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "help/help.h"
#include "screen/pacer.h"
#include "screen/screen.h"
#include "startup/data_access.h"
#include "startup/pointer_file.h"
#include "store/creator_names.h"
#include "store/dos_path.h"
#include "store/issue_list.h"

namespace norva {

inline constexpr char kExportBannerText[] = "NORVA INVENTORY SYSTEM -- EXPORT UTILITY v1.05";

struct ExportProgram {
  ExportProgram(Screen& screen_, Help& help_, DosPaths& paths_)
      : screen(screen_), help(help_), paths(paths_) {}

  Screen& screen;
  Help& help;
  DosPaths& paths;
  std::vector<std::string> args;  // as given to main, the program name first

  std::string dataPath;
  // The shared lock on the data directory, held until the program ends.
  DataDirectoryHold dataHold;
  PointerSettings pointer;
  CreatorNameList creators{ExportCreatorSetup()};
  Inventory inv;

  // Free memory in bytes (tests replace it).
  std::function<uint64_t()> freeMemory;
  // The clock that paces drawing and keyboard checks during the run (tests
  // play one on which every check is due).
  Pacer::Clock clock;

  DataFiles files() const { return DataFiles(paths, dataPath); }
  // The first argument is exactly "DARLO": stored title numbers are kept.
  bool DarloSwitch() const { return args.size() > 1 && args[1] == "DARLO"; }
  // The second argument is exactly "TEST": no low-memory warning.
  bool TestSwitch() const { return args.size() > 2 && args[2] == "TEST"; }
  // The title number as the successor gets it.
  uint32_t ExportedTitleNumber(uint16_t titleNumber) const {
    return DarloSwitch() ? titleNumber : titleNumber + 2000u;
  }
};

}  // namespace norva
