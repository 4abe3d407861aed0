// The editing loop: the pick list of every entry, entry 2 for a new name,
// a creator to correct its name, entry 1 to end.
#include <string>
#include <vector>

#include "authors/editor.h"
#include "authors/looks.h"
#include "authors/prompts.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/screen.h"

namespace norva {

std::string NewEntryText(const CreatorNameList& list) {
  return "<<< NEW ENTRY (" + std::to_string(list.Room()) + ") >>>";
}

namespace {

uint16_t PickEntry(Editor& ed) {
  std::vector<std::string> names;
  names.reserve(ed.list.Count());
  for (uint16_t i = 1; i <= ed.list.Count(); ++i) names.push_back(ed.list.entry(i).name.str());
  ScreenImage saved = ed.screen.SaveScreen();
  PickList pick;
  pick.names = &names;
  pick.col = 50;
  pick.row = 1;
  pick.width = static_cast<int>(kNameLength);
  pick.visible = ed.Rows() - 2;
  pick.start = ed.lastPick;
  pick.escAllowed = false;
  CursorShape shape = ed.screen.GetCursorShape();
  ed.screen.SetCursorShape(CursorShape::kHidden);
  PickResult r = RunPickList(ed.screen, pick);
  ed.screen.SetCursorShape(shape);
  ed.screen.RestoreScreen(saved);
  ed.lastPick = r.index;
  return static_cast<uint16_t>(r.index);
}

}  // namespace

void EditEntry(Editor& ed, uint16_t n) {
  Screen& s = ed.screen;
  s.Clear(LooksOf(s).text);
  // The file the entry came from decides, not its number.
  if (ed.list.entry(n).file == CreatorFile::kMaster) {
    s.Write(1, 20, "*** This is a MASTER (MST_AUTH.NRV) record ***", LooksOf(s).master);
    if (!AskMasterPassword(ed)) {
      s.Write(1, 22, "Incorrect.", LooksOf(s).bright);
      s.WarningBeep();
      PauseUpTo(s, 900);
      return;
    }
    ed.masterChanged = true;
  }
  CreatorEntry& e = ed.list.entry(n);
  s.Fill(1, 10, Screen::Cols(), 10, ' ', LooksOf(s).text);
  s.Write(1, 10, std::to_string(e.number) + " = " + e.name.str(), LooksOf(s).text);
  s.Write(1, 1, "Edit: ", LooksOf(s).text);
  InputRequest request;
  request.field.col = 7;
  request.field.row = 1;
  request.field.width = static_cast<int>(kNameLength);
  request.field.value = e.name.str();
  InputResult r = Input(s, request);
  // Esc leaves the name as it was; Enter takes the field, empty or not.
  if (r.endKey != key::kEsc) e.name = CountedString<23>(r.text);
  s.Fill(1, 20, Screen::Cols(), 20, ' ', LooksOf(s).text);
}

void RunMainLoop(Editor& ed) {
  for (;;) {
    ed.list.entry(2).name = CountedString<23>(NewEntryText(ed.list));
    uint16_t n = PickEntry(ed);
    if (n == 1) return;
    if (n == 2) {
      RunNewEntryDialog(ed);
    } else if (n > 2) {
      EditEntry(ed, n);
    }
  }
}

}  // namespace norva
