// The data converter's start-up: an older variant of the common one, with
// its own configuration layout, a clock check, no help and no cancel.
#include "screen/console.h"
#include "screen/form.h"
#include "screen/menu.h"
#include "screen/program.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "startup/looks.h"
#include "startup/password.h"
#include "startup/path_dialog.h"
#include "startup/startup.h"

namespace norva {

namespace {

constexpr char kDataSubdirectory[] = "norva";
const Attr kWhiteOnBlack{kWhite, kBlack};

[[noreturn]] void RefuseClock(Screen& screen) {
  screen.Clear();
  Console console(screen, Attr(kLightGrey, kBlack));
  console.GoTo(1, 11);
  console.Write("Computer TIME/DATE must be set properly for this program's");
  console.Write(" sort routines to work.");
  console.WriteLine();
  console.WriteLine("Please set TIME/DATE correctly, and re-load.");
  screen.WarningBeep();
  const Attr box = kStartupLooks.For(screen).converterBox;
  // After a wrong key the box stays up through a plain pause; keys typed
  // meanwhile wait their turn.
  KeyPrompt prompt = SpacePrompt(26, 23, box);
  prompt.pauseMs = 1234;
  prompt.hideDuringPause = false;
  prompt.keyEndsPause = false;
  RunKeyPrompt(screen, prompt);
  throw ProgramExit(kExitOrderly, "");
}

void ShowConverterBanner(StartupContext& ctx) {
  Screen& screen = ctx.screen;
  screen.SetCursorShape(CursorShape::kHidden);
  screen.Clear(Attr(kWhite, kBlue));
  DrawBannerPattern(screen, ctx.random, 256);
  screen.Fill(13, 9, 67, 17, ' ', Attr(kYellow, kBlack));
  screen.Box(13, 9, 67, 17, 3, Attr(kYellow, kBlack));
  screen.WriteCentred(11, "NORVA INVENTORY SYSTEM File Converter to v3.19", kWhiteOnBlack);
  screen.SetCursorShape(CursorShape::kNormal);
}

// The pick list without cancel; returns the host directory changed into.
std::string SelectConverterPath(StartupContext& ctx, ConfigFile* config) {
  const PathDialog dialog{"Enter drive letter/directory path (DEFAULT=C:\\)",
                          kConverterDefaultDataPath, false, ConfigLayout::kConverter};
  int lastChoice = 1;
  for (;;) {
    const std::string path = ChoosePath(ctx, dialog, config, false, &lastChoice);
    // The test is a change of directory: only a directory will do.
    const std::string host = ExistingHostPath(ctx.paths, path, true);
    if (!host.empty()) return host;
    ShowPathNotFound(ctx.screen);
  }
}

}  // namespace

ConverterStartupResult RunConverterStartup(StartupContext& ctx) {
  Screen& screen = ctx.screen;
  ConverterStartupResult result;
  screen.WarningBeep();
  // The lock keys belong to the terminal here; there is nothing to switch off.
  result.config = LoadConfig(ctx.paths, ConfigLayout::kConverter, ctx.today);
  if (result.config.lastRunDate > ctx.today) RefuseClock(screen);
  SaveConfig(ctx.paths, ConfigLayout::kConverter, &result.config, ctx.today);

  ShowConverterBanner(ctx);
  const std::string chosen = SelectConverterPath(ctx, &result.config);
  ctx.paths.SetCurrentDirectory(chosen);
  const std::string data = ctx.paths.Resolve(kDataSubdirectory);
  if (data.empty() || !ctx.paths.fs().IsDirectory(data)) {
    screen.Clear();
    throw ProgramExit(kExitOrderly, "No data files found.\n");
  }
  ctx.paths.SetCurrentDirectory(data);
  result.dataDirectory = data;
  result.hold = OpenDataDirectory(DataFiles(ctx.paths, data), DataAccess::kWrite);

  ConverterPointerResult pointer = ReadConverterPointerFile(ctx.paths);
  if (pointer.status == ConverterPointerStatus::kAlreadyCurrent) {
    screen.Clear();
    screen.WarningBeep();
    throw ProgramExit(kExitOrderly, "Files already in correct format\n");
  }
  result.pointer = pointer.settings;
  CheckPassword(screen, nullptr, result.pointer.password, PasswordFailureMode::kConverter);

  result.loadingWindow.emplace(ShowLoadingWindow(screen));
  ShowRollBackNotice(screen, result.hold.notice);
  for (int step = 0; step < 5; ++step) {
    if (screen.ReadKeyWithin(100) != key::kNone) break;
  }
  return result;
}

}  // namespace norva
