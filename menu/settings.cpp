/*
 * Keeps the menu's settings as two text lines, load path first and backup date second. Loading
 * parses an existing file or creates one with defaults, and saving replaces the whole file.
 */
#include "menu/settings.h"

#include <vector>

#include "startup/text_file.h"

namespace norva {

std::string FormatMenuSettings(const MenuSettings& settings) {
  return JoinDosLines({settings.loadPath, settings.backupDate});
}

MenuSettings ParseMenuSettings(const std::string& text) {
  std::vector<std::string> lines = SplitTextLines(text);
  // Ensures that both lines exist before they are indexed; lines after the second are ignored.
  lines.resize(std::max<size_t>(lines.size(), 2));
  MenuSettings settings;
  settings.loadPath = lines[0];
  // Cuts a longer line to eight characters; an empty one stays empty.
  settings.backupDate = lines[1].substr(0, kBackupDateLength);
  return settings;
}

MenuSettings LoadMenuSettings(const DosPaths& paths) {
  std::string text;
  if (ReadWholeFile(paths.fs(), paths.Resolve(kMenuSettingsFile), &text, kMenuSettingsFile)) {
    return ParseMenuSettings(text);
  }
  MenuSettings settings;
  settings.loadPath = paths.currentDirectory();
  SaveMenuSettings(paths, settings);
  return settings;
}

void SaveMenuSettings(const DosPaths& paths, const MenuSettings& settings) {
  ReplaceWholeFile(paths.fs(), paths.Resolve(kMenuSettingsFile), FormatMenuSettings(settings),
                   kMenuSettingsFile);
}

}  // namespace norva
