// The database program's state: everything its screens and flows share for
// one run, held in one object that main builds after the start-up and that
// every operation receives. Tests build their own on an in-memory file
// system and a headless screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "help/help.h"
#include "screen/window.h"
#include "startup/data_access.h"
#include "startup/free_memory.h"
#include "startup/pointer_file.h"
#include "startup/printer.h"
#include "store/creator_names.h"
#include "store/description.h"
#include "store/dos_path.h"
#include "store/issue_list.h"
#include "store/records.h"

namespace norva {

class Screen;

// The text that stands for "no title at all"; never displayed.
inline constexpr std::string_view kNewTitleMarker = "- - - new title name - - -";

// The title input's choice slots. They keep only their reset state between
// calls (slots 2 to 14 the marker, short slots empty); slot 1 is refilled
// from lastTitleName on every call.
struct TitleChoices {
  static constexpr int kFullSlots = 14;
  static constexpr int kShortSlots = 28;
  std::array<CountedString<40>, kFullSlots> full;         // slot i at index i - 1
  std::array<CountedString<10>, kShortSlots> shortNames;  // slot i at index i - 1

  CountedString<40>& Full(int slot) { return full.at(static_cast<size_t>(slot - 1)); }
  const CountedString<40>& Full(int slot) const { return full.at(static_cast<size_t>(slot - 1)); }
  CountedString<10>& Short(int slot) { return shortNames.at(static_cast<size_t>(slot - 1)); }
  const CountedString<10>& Short(int slot) const {
    return shortNames.at(static_cast<size_t>(slot - 1));
  }
  // Slots 2 to 14 to the marker, every short slot empty.
  void Reset();
};

// What the issue entry form edits and hands back (its callers prepare it
// and read it after the form returns).
struct IssueFormState {
  IssueEntry workEntry;
  double nearMintValue = 0;  // exists only on the form
  uint16_t rangeEnd = 0;     // add mode: last issue of a run, 0 = one issue
  // Add mode: the last entry taken that is not "*DELETE" (source of F9).
  IssueEntry lastEntry;
  // Edit mode: the stored entry as it was before editing (source of F2).
  IssueEntry editedEntry;
};

struct DbProgram {
  DbProgram(Screen& screen, Help& help, DosPaths& paths, PrinterPorts& printer);
  DbProgram(const DbProgram&) = delete;
  DbProgram& operator=(const DbProgram&) = delete;

  Screen& screen;
  Help& help;             // HelpTopic lives here: help.HelpTopic
  DosPaths& paths;        // current directory = the program directory
  FileSystem& fs;         // = paths.fs()
  PrinterPorts& printer;  // printer.printerPort is the chosen port

  // DataPath as the user chose it (DOS form or a Linux path).
  std::string dataPath;
  // The lock that keeps other programs out of the data directory.
  DataDirectoryHold dataHold;
  // The data directory's files; valid while dataPath and paths live.
  DataFiles files() const { return DataFiles(paths, dataPath); }

  // NVX_PNTR.NRV of the data directory: conditionFactors, KeepEqualEntriesApart,
  // extendedScreen, password and the option values.
  PointerSettings pointer;

  // TitleDirectory, DatabaseTotals (copies 32-bit), CurrentTitle, the
  // description lines and the IssueList of the title worked on.
  Inventory inv;
  TitleDirectory& directory() { return inv.directory; }
  DatabaseTotals& totals() { return inv.totals; }
  CurrentTitle& current() { return inv.current; }
  IssueList& issues() { return inv.issues; }

  // The creators: master file + personal file, capacity 1700.
  CreatorNameList creators;

  // 'Y': every yes/no confirmation is answered yes without asking.
  char noConfirmMode = 'N';

  // Command-line arguments as given (args[0] the program name, args[1] the
  // first argument).
  std::vector<std::string> args;
  // The second argument is exactly "TEST": no low-memory warning.
  bool TestSwitch() const { return args.size() > 2 && args[2] == "TEST"; }

  // The title a flow that opens the issue form works on (the form shows it);
  // flows that only pick a title keep the title input's result themselves.
  CountedString<40> currentTitleName;
  // Title name input, kept between inputs: the title last worked on (its
  // first choice) and the choice slots.
  CountedString<40> lastTitleName;  // empty at program start
  TitleChoices titleChoices;

  // Issue entry form.
  IssueFormState form;
  // The descriptions typed for the titles an add creates, written in the
  // save that stores the add.
  HeldDescriptions newDescriptions;

  // The report functions' one-character mode; the edit routine sets it to 'S'.
  char reportMode = ' ';

  // Free memory of the program in bytes, as the platform can tell it
  // (tests replace it).
  std::function<uint64_t()> freeMemory;
};

// The start-up layer's measure, under the name the database program knew it by.
inline uint64_t PlatformFreeMemory() { return ProgramFreeMemory(); }

}  // namespace norva
