/*
 * The stored line is either a hash or readable text, and PasswordMatches gets it as it stands.
 * Loading starts from the default and lets the first line of the file replace it.
 */
#include "authors/settings.h"

#include <vector>

#include "startup/password.h"
#include "startup/text_file.h"

namespace norva {
namespace {

// The one place the default lives: a fresh installation has no settings file.
constexpr std::string_view kDefaultMasterPassword = "plank";

}  // namespace

EditorSettings LoadEditorSettings(const DosPaths& paths) {
  EditorSettings s;
  s.masterPasswordLine = kDefaultMasterPassword;
  std::string text;
  if (!ReadWholeFile(paths.fs(), paths.Resolve(kEditorSettingsFile), &text,
                     std::string(kEditorSettingsFile)))
    return s;
  std::vector<std::string> lines = SplitTextLines(text);
  if (!lines.empty() && !lines[0].empty()) s.masterPasswordLine = lines[0];
  WipePassword(&text);
  return s;
}

bool IsMasterPassword(const EditorSettings& settings, std::string_view typed) {
  return PasswordMatches(settings.masterPasswordLine, typed);
}

void WriteMasterPassword(const DosPaths& paths, EditorSettings& settings, std::string_view typed) {
  std::string line = HashPassword(typed);
  // The whole file is replaced by this one line, so further lines in it are not kept.
  ReplaceWholeFile(paths.fs(), paths.Resolve(kEditorSettingsFile), JoinDosLines({line}),
                   std::string(kEditorSettingsFile));
  // Updated after the write, so an exception there leaves the old password in force for this run.
  settings.masterPasswordLine = std::move(line);
}

}  // namespace norva
