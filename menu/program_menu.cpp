/*
 * Runs the program menu as a loop of passes over one shared MenuProgram. Each pass repaints the
 * desktop, builds the menu afresh from the settings, and either starts a command or asks for a new
 * load path. Commands are started only after the load path has become the current directory,
 * because they are named relative to it. The loop ends when a pass returns the exit entry.
 */
#include "menu/program_menu.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "screen/form.h"
#include "screen/menu.h"
#include "screen/menu_look.h"
#include "screen/prompt.h"
#include "screen/window.h"
#include "store/runtime_error.h"

namespace norva {
namespace {

struct EntryDef {
  const char* text;
  const char* command;
};
// Indexed by entry number minus one, so the order must match MenuEntry. The backup text ends in an
// open parenthesis that MenuEntryText closes after adding the date. An empty command marks an
// entry that starts no program.
constexpr EntryDef kEntries[kMenuEntries] = {
    {"  Database system", "norvaprg.exe"},
    {"  Authors editor", "nvx_edit.exe"},
    {"  View documentation", "nvx_doc.bat"},
    {"  View latest changes ", "nvx_cdoc.bat"},
    {"  Config. options - UNAVAILABLE", "nvx_cfg.exe"},
    {"  Convert v2 files to v3 format ", "nvxconv3.exe"},
    {"  Export data to ASCII file ", "nvx_expo.exe"},
    {"  Backup database (", "nvx_back.bat"},
    {"  Set load path", ""},
    {"  Exit/Quit program", ""},
};

constexpr int kLastRow = 25;

// Built again for every pass, so a backup date changed by the previous pass shows at once.
FramedMenu BuildMenu(const MenuProgram& prog) {
  FramedMenu menu;
  menu.headings = {"NORVA INVENTORY SYSTEM", "PROGRAM MENU"};
  for (int entry = 1; entry <= kMenuEntries; ++entry) {
    menu.items.push_back(MenuEntryText(entry, prog.settings));
  }
  menu.columns = 1;
  menu.hot = FramedMenu::Hot::kFunctionKeys;
  menu.indent = 4;
  menu.markerChar = 16;
  menu.start = 1;
  menu.escToLast = true;
  menu.escReturns = false;
  menu.colours = SystemMenuColours(prog.screen);
  return menu;
}

void PaintDesktop(MenuProgram& prog) {
  Screen& screen = prog.screen;
  screen.Fill(1, 1, Screen::Cols(), kLastRow, 176, Attr(kWhite, kBlue));
  std::string line = "Norva Inventory System's load path: \"" + prog.settings.loadPath + "\"";
  // A long Linux path keeps its end, where the directory's own name is.
  if (line.size() > static_cast<size_t>(Screen::Cols())) {
    // Keeps the tail: on an 80-column screen a line of 100 characters loses its first 20.
    line = line.substr(line.size() - static_cast<size_t>(Screen::Cols()));
  }
  screen.WriteCentred(kLastRow, line, Attr(kYellow, kBlack));
}

void ShowAndWait(Screen& screen, const std::string& text) {
  screen.Clear();
  screen.Write(1, 1, text, Attr(kLightGrey, kBlack));
  screen.ReadKey();
}

// Runs one entry's command with the terminal handed over; the exit status,
// or nothing when the command interpreter could not be started.
std::optional<int> RunCommand(MenuProgram& prog, const std::string& command) {
  // Read once, because it decides both how the command line is built and whether statuses 126 and
  // 127 are taken as the POSIX shell's own.
  const std::optional<std::string> comspec = prog.host.Environment("COMSPEC");
  const std::vector<std::string> argv = CommandLine(comspec, command);
  std::optional<int> status;
  prog.screen.RunOutside([&] {
    status = prog.host.Run(argv);
    // The pause belongs inside RunOutside, while the shell's message is still on the terminal. The
    // notice below is drawn on the menu's screen and so waits until the terminal is back.
    if (status && !comspec && ShellCouldNotRun(*status)) prog.host.PauseAfterMessage();
  });
  if (!status) ShowAndWait(prog.screen, "Could not execute COMMAND.COM");
  return status;
}

void StartEntry(MenuProgram& prog, int entry) {
  prog.screen.Clear();
  // A failure is thrown and not caught in this file, so it ends the menu loop instead of running a
  // command in the wrong directory.
  if (!EnterDirectory(prog, prog.settings.loadPath)) {
    throw RuntimeError(kErrPathNotFound, "load path " + prog.settings.loadPath);
  }
  if (entry == kEntryConfig) {
    // Its program was never made; the entry's text says so and so does this.
    ShowAndWait(prog.screen, "Config. options are not available in this version. Press any key.");
    return;
  }
  const std::string command = MenuEntryCommand(entry);
  if (command.empty()) return;
  std::optional<int> status = RunCommand(prog, command);
  // The date shown is that of the last backup that was written.
  if (entry == kEntryBackup && status == 0) {
    prog.settings.backupDate = prog.host.Today();
    SaveMenuSettings(prog.paths, prog.settings);
  }
}

// Esc, an empty answer or a directory that cannot be entered keeps the old load path. The settings
// are saved in each of these cases too.
void SetLoadPath(MenuProgram& prog) {
  Screen& screen = prog.screen;
  const Attr boxAttr(kWhite, kBlue);
  Window box(screen, 2, 14, 79, 16, 1, boxAttr);
  screen.Write(3, 15, "Enter path where programs are located: ", boxAttr);
  InputRequest request;
  // The prompt's 39 characters start at column 3 and end at 41. The field then covers columns 42
  // to 78, just inside the box's edge at 79.
  request.field.col = 42;
  request.field.row = 15;
  request.field.width = 37;
  // The field scrolls, so that a Linux path longer than it shows fits.
  request.field.maxLength = 255;
  request.field.kind = FieldKind::kUpper;
  request.field.value = prog.settings.loadPath;
  InputResult answer = Input(screen, request);
  box.Close();
  if (answer.endKey != key::kEsc && !answer.text.empty() && EnterDirectory(prog, answer.text)) {
    prog.settings.loadPath = answer.text;
  }
  SaveMenuSettings(prog.paths, prog.settings);
}

}  // namespace

std::string MenuEntryText(int entry, const MenuSettings& settings) {
  if (entry < 1 || entry > kMenuEntries) return {};
  std::string text = kEntries[entry - 1].text;
  if (entry == kEntryBackup) text += settings.backupDate + ")";
  return text;
}

std::string MenuEntryCommand(int entry) {
  if (entry < 1 || entry > kMenuEntries) return {};
  return kEntries[entry - 1].command;
}

// Moves the process's directory and the one DosPaths resolves against together. Both checks come
// before either changes, so a false return leaves the two in step.
bool EnterDirectory(MenuProgram& prog, const std::string& path) {
  std::string host = prog.paths.Resolve(path);
  if (host.empty() || !prog.paths.fs().IsDirectory(host)) return false;
  if (!prog.host.ChangeDirectory(host)) return false;
  // Normalising and then trimming slashes turns "/a/b/../c/" into "/a/c", while the root "/" keeps
  // its only character.
  host = std::filesystem::path(host).lexically_normal().string();
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  prog.paths.SetCurrentDirectory(host);
  return true;
}

int MenuPass(MenuProgram& prog) {
  Screen& screen = prog.screen;
  // Drops keys typed before the menu appears, which could otherwise choose an entry unseen.
  screen.FlushTypeAhead();
  PaintDesktop(prog);
  screen.SetCursorShape(CursorShape::kHidden);
  const int entry = RunFramedMenu(screen, BuildMenu(prog));
  screen.SetCursorShape(CursorShape::kNormal);
  // Relies on entries 1 to 8 being numbered without gaps. The exit entry matches neither branch
  // and acts only through the return value.
  if (entry >= kEntryDatabase && entry <= kEntryBackup) {
    StartEntry(prog, entry);
  } else if (entry == kEntryLoadPath) {
    SetLoadPath(prog);
  }
  return entry;
}

void RunProgramMenu(MenuProgram& prog) {
  while (MenuPass(prog) != kEntryExit) {
  }
  prog.screen.Clear();
  prog.screen.QueueOutput(std::string(kMenuClosingLine) + "\n\n");
}

}  // namespace norva
