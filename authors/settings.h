// The editor's installation settings: NVX_EDIT.NRV in the program directory
// (format in authors/formats.md). It holds the master password that guards
// the master creator list, as a hash line (startup/password.h); without the
// file the master password is "plank".
#pragma once

#include <string>
#include <string_view>

#include "store/dos_path.h"

namespace norva {

inline constexpr std::string_view kEditorSettingsFile = "NVX_EDIT.NRV";

struct EditorSettings {
  // A hash line, or a readable password when the line was written by hand.
  std::string masterPasswordLine;
};

// Reads the settings of the program directory; a missing file, or one whose
// first line is empty, gives the defaults. Other failures: RuntimeError.
EditorSettings LoadEditorSettings(const DosPaths& paths);

// Exact, case-sensitive comparison with the master password.
bool IsMasterPassword(const EditorSettings& settings, std::string_view typed);

// Stores a new master password as its hash line (temporary file and rename).
void WriteMasterPassword(const DosPaths& paths, EditorSettings& settings, std::string_view typed);

}  // namespace norva
