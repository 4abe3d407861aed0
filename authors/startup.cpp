// The editor's start-up: it asks for its data directory itself and loads
// both creator files with a running count.
#include <string>

#include "authors/editor.h"
#include "authors/looks.h"
#include "authors/prompts.h"
#include "screen/program.h"
#include "screen/screen.h"

namespace norva {

int Editor::Rows() const { return screen.Rows(); }

void ShowEditorTitle(Editor& ed) {
  ed.screen.Clear(LooksOf(ed.screen).text);
  ed.screen.WriteCentred(1, kEditorTitle, LooksOf(ed.screen).title);
}

namespace {

// The tall mode is offered only where the terminal has the rows for it.
void CheckBigMode(Editor& ed) {
  ed.bigRows = ed.screen.CanShowRows(50) ? 50 : ed.screen.CanShowRows(43) ? 43 : 0;
  ed.bigModeAvailable = ed.bigRows != 0;
}

void LoadWithCount(Editor& ed) {
  ed.screen.Write(1, 7, "Loading both \"MST_AUTH.NRV\" and \"AUTHORS.NRV\"...",
                  LooksOf(ed.screen).text);
  auto show = [&](CreatorFile file, const CreatorNameList& list) {
    int n = file == CreatorFile::kMaster ? list.Count() : list.Count() - 2;
    ed.screen.Write(49, 7, std::to_string(n) + " ", LooksOf(ed.screen).bright);
  };
  CreatorLoadResult r = LoadCreatorNames(ed.files(), ed.list, show);
  if (r.masterMissing) {
    ed.screen.WarningBeep();
    ed.screen.WarningBeep();
    throw ProgramExit(1, std::string(kMasterMissingLine) + "\n");
  }
}

}  // namespace

void RunEditorStartup(Editor& ed) {
  CheckBigMode(ed);
  ShowEditorTitle(ed);
  ed.dataPath = AskPath(ed.screen, 10, "Path?? ", kDefaultDataPath);
  // Before anything there is read: no other program may write the personal
  // file meanwhile, and a save an earlier run left unfinished is undone.
  ed.hold = {};
  ed.hold = OpenDataDirectory(ed.files(), DataAccess::kWrite);
  if (!ed.hold.notice.empty()) ed.screen.Write(1, 12, ed.hold.notice, LooksOf(ed.screen).bright);
  ed.mergeAsked =
      AskYesNoLine(ed.screen, 1, 15, "Merge an auxillary file into your personal file? ", false);
  ShowEditorTitle(ed);
  LoadWithCount(ed);
  ed.masterChanged = false;
  if (ed.mergeAsked) RunMerge(ed);
  if (ed.bigModeAvailable &&
      AskYesNoLine(ed.screen, 1, 20, "Do you wish to edit in EGA/VGA 43/50 line mode? ", false)) {
    ed.screen.SetRows(ed.bigRows);
    ed.bigScreen = true;
  }
  ed.screen.Clear(LooksOf(ed.screen).text);
}

}  // namespace norva
