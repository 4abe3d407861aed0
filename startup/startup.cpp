/*
 * Takes a program from a cleared screen to loaded settings. RunStartup reads the configuration,
 * then repeats choosing a directory, locking it and checking its files until one is accepted; the
 * version test, password and loading window follow, using the settings read from it. A refusal
 * leaves by an exception, while a declined directory leads back to the choice. The steps share the
 * StartupContext, whose help may be null, and the skip flag, which a refused path clears.
 */
#include "startup/startup.h"

#include <chrono>
#include <random>

#include "help/topics.h"
#include "screen/form.h"
#include "screen/help_key_line.h"
#include "screen/menu.h"
#include "screen/program.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "startup/data_disk.h"
#include "startup/password.h"
#include "startup/path_dialog.h"

namespace norva {

namespace {

constexpr unsigned char kLightShade = 176;

const Attr kWhiteOnBlue{kWhite, kBlue};
const Attr kWhiteOnBlack{kWhite, kBlack};
const Attr kGreyOnBlack{kLightGrey, kBlack};

void SetHelpTopic(Help* help, HelpTopicNumber topic) {
  if (help != nullptr) help->HelpTopic = topic;
}

void ShowHelpTopic(Help* help, HelpTopicNumber topic) {
  if (help != nullptr) help->ShowTopic(topic);
}

}  // namespace

// The engine is held by a shared pointer so that copies of the returned function draw on one
// sequence instead of each repeating it. A bound of 1 or less gives 0, as the distribution needs a
// range that is not empty.
RandomBelow DefaultRandom() {
  auto engine = std::make_shared<std::minstd_rand>(
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return [engine](int below) {
    return below <= 1 ? 0 : std::uniform_int_distribution<int>(0, below - 1)(*engine);
  };
}

bool SkipListRequested(int argc, const char* const* argv) {
  // Only the exact text: a longer one such as "/SKIPPY" is not the switch.
  return argc >= 3 && argv[2] != nullptr && std::string_view(argv[2]) == kSkipSwitch;
}

void PaintBackground(Screen& screen) { screen.Fill(1, 1, 80, 25, kLightShade, kWhiteOnBlue); }

void DrawBannerPattern(Screen& screen, const RandomBelow& random, int times) {
  for (int i = 0; i < times; ++i) {
    // Drawn in this order: x, y, colours, width, height, character.
    const int x = 1 + random(80);
    const int y = 1 + random(25);
    // Separate statements fix the order of the draws; as arguments of one call C++ would leave it
    // open, and the same numbers could give another picture. Colours run from 2 + 0 to 2 + 4.
    const int fg = 2 + random(5);
    const int bg = 2 + random(5);
    const int width = random(5);
    const int height = random(10);
    const unsigned char ch = random(2) == 0 ? 176 : 177;
    screen.Fill(x, y, x + width, y + height, ch, Attr(fg, bg));
  }
}

std::string SelectDataPath(StartupContext& ctx, ConfigFile* config, bool* skipList,
                           int* lastChoice) {
  Screen& screen = ctx.screen;
  const PathDialog dialog{" Enter drive letter/directory path (DEFAULT = c:\\norva) ",
                          kDefaultDataPath, true, ConfigLayout::kCurrent};
  for (;;) {
    WriteHelpKeyLine(screen, kWhiteOnBlue);
    SetHelpTopic(ctx.help, kTopicDataPath);
    screen.SetCursorShape(CursorShape::kHidden);
    // Keys typed before the dialog appears must not answer it.
    screen.FlushTypeAhead();
    std::string path = ChoosePath(ctx, dialog, config, *skipList, lastChoice);
    // Any kind of entry will do, as the programs only look for their files
    // inside it; a drive letter without a mapping reaches nothing.
    if (!ExistingHostPath(ctx.paths, path, false).empty()) return path;
    // The skip flag is cleared after this, or the next round would take the same remembered path
    // again without asking.
    ShowPathNotFound(screen);
    *skipList = false;
  }
}

bool CheckDataFiles(StartupContext& ctx, const DataFiles& data) {
  if (DataFilesPresent(data)) return true;
  Screen& screen = ctx.screen;
  int answer = 0;
  {
    // The inner scope closes the question box before another message appears.
    Window box =
        ShowMessageBox(screen, 22, 23, " Prepare disk for data use(y/n)? ", kGreyOnBlack, 1);
    do {
      answer = screen.ReadKey();
    } while (answer != 'Y' && answer != 'y' && answer != 'N' && answer != 'n');
  }
  if (answer == 'N' || answer == 'n') {
    screen.WarningBeep();
    MessageBoxWait(screen, 20, 23, " Must create data disk to run program ", Attr(kRed, kBlack), 1);
    return false;
  }
  screen.WriteCentred(21, "**** Creating data files, Hold on... ****", Attr(kWhite, kBlack, true));
  // Brings the message to the terminal before the preparation starts, as nothing is drawn here
  // until that is done.
  screen.Refresh();
  PrepareDataDisk(data);
  return true;
}

void CheckDataVersion(StartupContext& ctx, const PointerSettings& pointer) {
  if (pointer.dataVersion >= kMinimumDataVersion) return;
  ctx.screen.WarningBeep();
  ShowHelpTopic(ctx.help, kTopicWrongVersion);
  ctx.screen.Clear();
  // RunStartup hid the cursor; it is given back before the program ends.
  ctx.screen.SetCursorShape(CursorShape::kNormal);
  throw ProgramExit(kExitRefused, "INCORRECT VERSION: data files\n");
}

void CheckExtendedScreen(const Screen& screen, PointerSettings* pointer) {
  if (pointer->extendedScreen == 'Y' && !screen.CanShowRows(43)) pointer->extendedScreen = 'N';
}

Window ShowLoadingWindow(Screen& screen) {
  PaintBackground(screen);
  Window window(screen, 15, 11, 65, 15, 9, kGreyOnBlack);
  screen.WriteCentred(13, "Loading data base information files...", Attr(kYellow, kBlack));
  screen.PlaceCursor(59, 13);
  screen.SetCursorShape(CursorShape::kNormal);
  screen.Refresh();
  return window;
}

StartupResult RunStartup(StartupContext& ctx, const StartupOptions& options) {
  Screen& screen = ctx.screen;
  StartupResult result;  // its condition factors start at their defaults
  screen.Clear();
  screen.SetCursorShape(CursorShape::kHidden);

  result.config = LoadConfig(ctx.paths, ConfigLayout::kCurrent, ctx.today);
  PaintBackground(screen);
  if (ctx.help != nullptr) ctx.help->HelpStartup();
  if (options.showBanner) options.showBanner(ctx);

  bool skipList = options.skipList;
  int lastChoice = 1;
  for (;;) {
    result.dataPath = SelectDataPath(ctx, &result.config, &skipList, &lastChoice);
    // Before anything of the directory is read, even whether its files exist.
    result.hold = OpenDataDirectory(DataFiles(ctx.paths, result.dataPath), options.access);
    if (CheckDataFiles(ctx, DataFiles(ctx.paths, result.dataPath))) break;
    // Gives up the lock on the declined directory before the user chooses again.
    result.hold = DataDirectoryHold{};
    skipList = false;
  }

  const DataFiles data(ctx.paths, result.dataPath);
  result.pointer = ReadPointerFile(data).settings;
  CheckDataVersion(ctx, result.pointer);
  CheckPassword(screen, ctx.help, result.pointer.password, PasswordFailureMode::kProgram);
  // A readable password left by an earlier version is accepted once and
  // then stored as its hash at once, not left readable until some later
  // write of the file.
  if (!IsPasswordOff(result.pointer.password) && !IsPasswordHash(result.pointer.password)) {
    // Comes before CheckExtendedScreen, so that an 'N' set for a small terminal is not stored in
    // the file.
    WritePointerFile(data, &result.pointer);
  }
  CheckExtendedScreen(screen, &result.pointer);
  result.loadingWindow.emplace(ShowLoadingWindow(screen));
  // Must follow the loading window, whose background painting would cover the notice.
  ShowRollBackNotice(screen, result.hold.notice);
  return result;
}

void ShowRollBackNotice(Screen& screen, const std::string& notice) {
  if (notice.empty()) return;
  // Row 14 is the last one inside the window's frame, which spans rows 11 to 15; the loading text
  // is on row 13.
  screen.WriteCentred(14, notice, Attr(kWhite, kBlack));
  screen.Refresh();
}

}  // namespace norva
