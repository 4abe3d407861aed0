#include "startup/path_dialog.h"

#include "screen/form.h"
#include "screen/menu.h"
#include "screen/program.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace norva {

namespace {

// The list lies inside the window from column 21 to 59: texts from column
// 23 may use up to column 57.
constexpr size_t kListTextWidth = 35;
const Attr kWhiteOnBlack{kWhite, kBlack};

}  // namespace

std::string PathListText(const std::string& path) {
  std::string text = path.substr(0, kListTextWidth);
  const size_t width = sizeof kAddNewPathEntry - 1;
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string ChoosePath(StartupContext& ctx, const PathDialog& dialog, ConfigFile* config,
                       bool skipList, int* lastChoice) {
  Screen& screen = ctx.screen;
  int choice = 1;
  if (!skipList) {
    Window window(screen, 21, 19, 59, 25, 2, kWhiteOnBlack);
    screen.WriteCentred(19, "NORVA drive letter/directory path", kWhiteOnBlack);
    ChoiceList list;
    for (const std::string& path : config->recentPaths) list.items.push_back(PathListText(path));
    list.items.push_back(kAddNewPathEntry);
    list.col = 23;
    list.row = 21;
    list.start = *lastChoice;
    list.escCancels = dialog.canCancel;
    list.normal = kWhiteOnBlack;
    do {
      choice = RunChoiceList(screen, list);
    } while (choice == 0 && !dialog.canCancel);
    window.Close();
    if (choice == 0) {
      screen.Clear();
      throw ProgramExit(kExitCancelled, std::string(kSystemName) + " cancelled...\a\n");
    }
    *lastChoice = choice;
  }
  if (choice <= 3) return config->recentPaths[static_cast<size_t>(choice - 1)];

  const ScreenImage beneath = screen.SaveScreen();
  screen.WriteCentred(19, dialog.prompt, kWhiteOnBlack);
  InputRequest input;
  input.field.col = 22;
  input.field.row = 21;
  input.field.width = 37;
  input.field.kind = FieldKind::kUpper;
  InputResult typed = Input(screen, input);
  screen.RestoreScreen(beneath);
  // Esc leaves the field empty, and an empty field means the default.
  std::string path = typed.endKey == key::kEsc ? std::string() : typed.text;
  if (path.empty()) path = dialog.defaultPath;
  path = path.substr(0, kPathCapacity);
  config->recentPaths[2] = config->recentPaths[1];
  config->recentPaths[1] = config->recentPaths[0];
  config->recentPaths[0] = path;
  SaveConfig(ctx.paths, dialog.layout, config, ctx.today);
  return path;
}

std::string ExistingHostPath(const DosPaths& paths, const std::string& path, bool directoryOnly) {
  if (path.find_first_not_of(' ') == std::string::npos) return std::string();
  const std::string host = paths.Resolve(path);
  if (host.empty()) return host;
  FileSystem& fs = paths.fs();
  const bool found = directoryOnly ? fs.IsDirectory(host) : fs.Exists(host);
  return found ? host : std::string();
}

void ShowPathNotFound(Screen& screen) {
  // What is waiting to be drawn goes out first: a redraw between the two
  // tones (at start-up, the whole first screen) would stretch or swallow the
  // pause that makes them a double tone.
  screen.Refresh();
  screen.WarningBeep();
  MessageBoxWait(screen, 28, 23, " Drive/path not found ", Attr(kLightGrey, kBlack), 3);
}

}  // namespace norva
