// The start-up of the programs that work on an inventory: data directory,
// data-file check and new data disk, pointer file, version test, password,
// loading window. RunStartup is the sequence of the database program and
// the export utility; RunConverterStartup is the converter's older variant.
//
// A start-up that cannot go on throws ProgramExit (screen/program.h) with the
// exit code and the line for standard output; the program's main restores
// the terminal, writes the line and exits. File errors throw RuntimeError.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "help/help.h"
#include "screen/window.h"
#include "startup/config_file.h"
#include "startup/data_access.h"
#include "startup/pointer_file.h"
#include "store/dos_path.h"

namespace norva {

class Screen;

inline constexpr char kSystemName[] = "NORVA INVENTORY SYSTEM";
inline constexpr char kSkipSwitch[] = "/SKIP";

// Exit codes of a start-up that ends the program.
inline constexpr int kExitOrderly = 0;
inline constexpr int kExitRefused = 1;  // old data, wrong passwords
inline constexpr int kExitCancelled = 4;

// A random number in 0..below-1 (the banner patterns).
using RandomBelow = std::function<int(int below)>;
// rand()-like numbers from a seed taken from the clock.
RandomBelow DefaultRandom();

// What every start-up works with. paths' current directory is the program
// directory (CONFIG.NRV, the help files, darlo.nrv); the converter moves it
// into the data directory. help is null for the converter, which has none.
struct StartupContext {
  Screen& screen;
  Help* help;
  DosPaths& paths;
  int32_t today = 0;  // TodayDateNumber() unless a test fixes it
  RandomBelow random;
};

// skipList: the second command-line argument is exactly "/SKIP" (capitals,
// nothing behind it). argv as given to main.
bool SkipListRequested(int argc, const char* const* argv);

struct StartupOptions {
  bool skipList = false;
  // Draws the program's banner (step 5); may be empty.
  std::function<void(StartupContext&)> showBanner;
  // The export reads only: it shares the data directory with other readers.
  DataAccess access = DataAccess::kWrite;
};

struct StartupResult {
  std::string dataPath;     // DataPath as chosen (DOS form or Linux path)
  PointerSettings pointer;  // extendedScreen already 'N' when the screen lacks the rows
  ConfigFile config;        // as last read or written
  // The loading window, open until the program has loaded its data.
  std::optional<Window> loadingWindow;
  // The lock on the data directory: keep it until the program ends.
  DataDirectoryHold hold;
};

// The sequence: reset condition factors, clear the screen and hide the
// cursor, LoadConfig, paint the background, help start-up, banner,
// SelectDataPath with the data-file check (and new data disk), pointer file,
// version test, password (a readable password line is replaced by its hash
// once accepted), tall-screen check, loading window. It returns with
// the loading window shown; the program loads its data next.
// The caller sets up its printer ports beforehand (and hands them to help).
StartupResult RunStartup(StartupContext& ctx, const StartupOptions& options);

// The steps one by one, for programs and tests that need them apart.

// Fills the whole 80 x 25 screen with character 176, white on blue.
void PaintBackground(Screen& screen);

// One drawing of the banner pattern (random rectangles of shade
// characters in colours 2..6), repeated `times` times.
void DrawBannerPattern(Screen& screen, const RandomBelow& random, int times);

// SelectDataPath: returns an existing DataPath; Esc in the pick list throws
// ProgramExit(4, "NORVA INVENTORY SYSTEM cancelled...\a\n"). Reads and may
// write *config (a typed path). *skipList is cleared when a path is refused.
// *lastChoice is the entry highlighted first, and receives the one chosen.
std::string SelectDataPath(StartupContext& ctx, ConfigFile* config, bool* skipList,
                           int* lastChoice);

// The data-file check: true when the directory is ready (possibly after
// preparing it); false when the user declined, after the red box.
bool CheckDataFiles(StartupContext& ctx, const DataFiles& data);

// Version test: data below 3.0 shows help topic 9 and throws
// ProgramExit(1, "INCORRECT VERSION: data files\n").
void CheckDataVersion(StartupContext& ctx, const PointerSettings& pointer);

// The loading window over a fresh background: "Loading data base
// information files...", the cursor shown at its end.
Window ShowLoadingWindow(Screen& screen);

// The one line of OpenDataDirectory's roll-back, inside the loading window.
void ShowRollBackNotice(Screen& screen, const std::string& notice);

// Keeps extendedScreen 'Y' only when the terminal can hold a tall mode
// (43 or 50 rows); the edit routine switches to it itself. The file is not
// rewritten.
void CheckExtendedScreen(const Screen& screen, PointerSettings* pointer);

// The converter's variant: beep, its CONFIG.NRV layout, the date check
// (a clock behind the stored date ends with exit code 0), its banner, the
// pick list without cancel, the change into the data directory and its
// "norva" subdirectory, its pointer file with the reverse version test
// ("Files already in correct format", exit code 0), its password loop,
// the loading window and the short wait. It returns with ctx.paths'
// current directory in the data directory.
struct ConverterStartupResult {
  std::string dataDirectory;  // host path of the directory converted
  PointerSettings pointer;
  ConfigFile config;
  std::optional<Window> loadingWindow;
  DataDirectoryHold hold;  // keep until the program ends
};
ConverterStartupResult RunConverterStartup(StartupContext& ctx);

}  // namespace norva
