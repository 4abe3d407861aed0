// The authors editor: its state for one run and the steps of a run. main
// builds an Editor and calls the steps in order; tests build their own on an
// in-memory file system and a headless screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "authors/settings.h"
#include "startup/data_access.h"
#include "store/creator_names.h"
#include "store/dos_path.h"

namespace norva {

class Screen;

inline constexpr std::string_view kEditorTitle =
    "NORVA INVENTORY SYSTEM : AUTHORS File Editor v1.86 - 4/4/94";
inline constexpr std::string_view kMasterMissingLine =
    "MST_AUTH.NRV file is missing. Must be in same director as NVX_EDIT";
inline constexpr std::string_view kDefaultDataPath = "c:\\norva";
inline constexpr std::string_view kDefaultMergePath = "c:\\";
// A typed path holds at most this many characters (field of 30).
inline constexpr size_t kPathCapacity = 23;
inline constexpr int kPathFieldWidth = 30;
inline constexpr size_t kMasterPasswordLength = 10;
inline constexpr size_t kNameLength = 23;

struct Editor {
  Editor(Screen& screenIn, DosPaths& pathsIn, EditorSettings settingsIn)
      : screen(screenIn), paths(pathsIn), settings(std::move(settingsIn)) {}
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Screen& screen;
  DosPaths& paths;  // current directory = the program directory
  EditorSettings settings;

  std::string dataPath{kDefaultDataPath};
  // The data directory's lock, held from the path question to the end.
  DataDirectoryHold hold;
  CreatorNameList list{EditorCreatorSetup()};
  bool masterChanged = false;
  bool bigModeAvailable = false;
  int bigRows = 0;  // 43 or 50 when available
  bool bigScreen = false;
  bool mergeAsked = false;
  int lastPick = 1;  // the pick list opens where the last pick was

  DataFiles files() const { return DataFiles(paths, dataPath); }
  int Rows() const;
};

// Start-up: the tall-mode check, the title, "Path?? ", the merge question,
// loading (ProgramExit 1 without the master file), the merge when asked,
// the tall-mode question.
void RunEditorStartup(Editor& ed);

// Centres the title on row 1 of a cleared screen.
void ShowEditorTitle(Editor& ed);

// The editing loop until entry 1 is chosen.
void RunMainLoop(Editor& ed);
// Entry 2's text with the free room.
std::string NewEntryText(const CreatorNameList& list);
// One chosen creator entry (3..count): the password for a master record,
// then "Edit: ".
void EditEntry(Editor& ed, uint16_t entry);

// The new-entry dialog, from its blank area to the bottom line.
void RunNewEntryDialog(Editor& ed);

// Asks for the merge file and merges it into the personal list.
void RunMerge(Editor& ed);

// Writes the personal file and, when the user agrees after a master change,
// the master file, both as one change.
void SaveCreatorFiles(Editor& ed);
// The listing question, the listing, the total and the Esc prompt.
void RunListing(Editor& ed);

}  // namespace norva
