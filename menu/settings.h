// NVXMENU.NRV: the program menu's two settings, the load path and the date
// of the last backup, a DOS text file in the current directory.
#pragma once

#include <string>

#include "store/dos_path.h"

namespace norva {

struct MenuSettings {
  std::string loadPath;
  std::string backupDate = " ";  // MM/DD/YY once a backup has run
  bool operator==(const MenuSettings&) const = default;
};

inline constexpr char kMenuSettingsFile[] = "nvxmenu.nrv";
inline constexpr size_t kBackupDateLength = 8;

// The file's text: two lines ending in CR LF.
std::string FormatMenuSettings(const MenuSettings& settings);
// The settings a text holds; missing lines read as empty. The load path is
// kept whole: Linux paths outgrow the 55 characters a DOS path needed.
MenuSettings ParseMenuSettings(const std::string& text);

// Reads the file of the current directory of `paths`; a missing file gives
// the current directory as load path and a blank backup date, and is written
// at once. Any other failure raises RuntimeError.
MenuSettings LoadMenuSettings(const DosPaths& paths);
// Creates or replaces the file in the current directory of `paths`.
void SaveMenuSettings(const DosPaths& paths, const MenuSettings& settings);

}  // namespace norva
