// CONFIG.NRV: the recently used data directories, kept in the program
// directory (never in a data directory), so that one installation serves
// several inventories.
//
// Two layouts share the name; each program writes its own and reads both.
// DOS text, CR LF line ends (LF alone is accepted when reading):
//
//   current layout (4 lines)        converter layout (5 lines)
//   1 date last written, YYYYMMDD   1 run counter, decimal digits
//   2 recent path 1 (most recent)   2 date last written, YYYYMMDD
//   3 recent path 2                 3..5 recent paths 1 to 3
//   4 recent path 3
//
// A file is taken as the converter layout when it has a fifth line and its
// first two lines are both plain decimal numbers; a date that is empty or
// not a number reads as 0, a path is cut to 40 characters, and lines
// missing at the end read as empty. Files are replaced through a temporary
// file and a rename, so an interrupted write never leaves half a file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/dos_path.h"

namespace norva {

inline constexpr char kConfigFileName[] = "CONFIG.nrv";
inline constexpr size_t kPathCapacity = 40;  // DataPath and each recent path
inline constexpr size_t kDateTextCapacity = 20;
inline constexpr size_t kConverterDateTextCapacity = 40;
// Below every real date: a fresh file never trips the converter's clock check.
inline constexpr int32_t kNoRunDate = 9999999;
inline constexpr char kDefaultDataPath[] = "C:\\NORVA";
inline constexpr char kConverterDefaultDataPath[] = "C:\\";

enum class ConfigLayout { kCurrent, kConverter };

struct ConfigFile {
  int32_t lastRunDate = kNoRunDate;
  std::array<std::string, 3> recentPaths;  // most recent first
  int32_t runCounter = 0;                  // the converter layout only
  bool operator==(const ConfigFile&) const = default;
};

// YYYYMMDD as a number: 13 June 1994 gives 19940613.
int32_t DateNumber(int year, int month, int day);
// Today's date number from the local system clock.
int32_t TodayDateNumber();

// The date text of line 1 (or 2): digits only, else 0.
int32_t ParseDateText(std::string_view text);

ConfigLayout DetectConfigLayout(std::string_view text);
// Reads either layout into a ConfigFile (runCounter 0 for the current one).
ConfigFile ParseConfig(std::string_view text);
// The file text in the given layout, with `today` as its date line.
std::string FormatConfig(const ConfigFile& config, ConfigLayout layout, int32_t today);

// CONFIG.NRV is "CONFIG.nrv" in the current directory of `paths` (the
// program directory), found whatever its case on disk.
std::string ConfigFilePath(const DosPaths& paths);

// LoadConfig: reads the file; when it does not exist, sets the three
// recent paths to the layout's default ("C:\NORVA", or "C:\" for the
// converter), lastRunDate to kNoRunDate, and writes the file at once.
// Any other I/O error raises RuntimeError.
ConfigFile LoadConfig(const DosPaths& paths, ConfigLayout layout, int32_t today);

// SaveConfig: replaces the file with `today` on the date line. In the
// converter layout the run counter is increased first (in *config too).
void SaveConfig(const DosPaths& paths, ConfigLayout layout, ConfigFile* config, int32_t today);

}  // namespace norva
