// The data-path pick list and the typed-path field, shared by the common
// start-up and the converter's variant (which differ in texts, default and
// whether Esc cancels).
#pragma once

#include <string>

#include "startup/config_file.h"
#include "startup/startup.h"

namespace norva {

struct PathDialog {
  const char* prompt;       // over the typed-path field, centred on row 19
  const char* defaultPath;  // taken for an empty answer
  bool canCancel;           // Esc in the list ends the program (exit code 4)
  ConfigLayout layout;      // how a typed path is remembered
};

inline constexpr char kAddNewPathEntry[] = "**_Add_new_drive/directory_path_**";

// A remembered path as the list shows it: cut to the window, and at least as
// wide as the last entry so that the highlight has one width. A blank in a
// path shows as itself; an empty path shows as a blank bar.
std::string PathListText(const std::string& path);

// One attempt's choice: the list (or entry 1 when skipList), then, for the
// last entry, the typed path, which enters *config at the top and is saved.
// *lastChoice is highlighted first and receives the entry chosen.
std::string ChoosePath(StartupContext& ctx, const PathDialog& dialog, ConfigFile* config,
                       bool skipList, int* lastChoice);

// The host path a chosen DataPath reaches when it exists (any kind of
// entry, or only a directory), else "". An empty or blank path reaches
// nothing: it would name the current directory, not a data directory.
std::string ExistingHostPath(const DosPaths& paths, const std::string& path, bool directoryOnly);

// The beep and " Drive/path not found " until a key.
void ShowPathNotFound(Screen& screen);

}  // namespace norva
