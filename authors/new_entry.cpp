// The new-entry dialog: a name typed in capitals, turned into capitalised
// words, confirmed, checked against the list, and given to the personal or
// (with the master password) the master file.
#include <optional>
#include <string>

#include "authors/editor.h"
#include "authors/looks.h"
#include "authors/name_case.h"
#include "authors/prompts.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace norva {
namespace {

// A list at its capacity, or without a free creator number, takes no name;
// saying so before the typing wastes nobody's effort.
bool RefuseWhenFull(Editor& ed) {
  if (ed.list.Room() > 0 && NextCreatorNumber(ed.list) != 0) return false;
  Screen& s = ed.screen;
  s.Clear(LooksOf(s).text);
  s.Write(1, 10, "No room for a new name: the list is full.", LooksOf(s).bright);
  s.WarningBeep();
  PauseUpTo(s, 4900);
  return true;  // the message stays beside the next pick list
}

// Steps 1 to 5: the name, or empty when the dialog was left with Esc.
std::string AskNewName(Editor& ed, std::optional<Window>& area) {
  Screen& s = ed.screen;
  for (;;) {
    area.reset();
    s.Clear(LooksOf(s).text);
    area.emplace(s, 1, 1, 50, 20, 0, LooksOf(s).text);
    s.Write(1, 1, "New Name: ", LooksOf(s).text);
    InputRequest request;
    request.field.col = 11;
    request.field.row = 1;
    request.field.width = static_cast<int>(kNameLength);
    request.field.kind = FieldKind::kUpper;
    InputResult r = Input(s, request);
    // An empty name would be stored as an empty record and lost: taken as Esc.
    if (r.endKey == key::kEsc || r.text.empty()) return {};
    std::string name = CapitalisedWords(r.text);
    s.Write(1, 3, "\"" + name + "\"", LooksOf(s).text);
    bool correct = AskYesNoLine(s, 1, 5, "Correct ? ", false);
    bool isNew = IsNewCreatorName(ed.list, static_cast<uint16_t>(ed.list.Count() + 1), name);
    if (!isNew) {
      s.Write(1, 10, "NAME already exists", LooksOf(s).blinking);
      s.WarningBeep();
      s.WarningBeep();
      PauseUpTo(s, 4900);
    }
    if (correct && isNew) return name;
  }
}

}  // namespace

void RunNewEntryDialog(Editor& ed) {
  if (RefuseWhenFull(ed)) return;
  Screen& s = ed.screen;
  std::optional<Window> area;
  std::string name = AskNewName(ed, area);
  if (name.empty()) return;
  CreatorFile file = CreatorFile::kPersonal;
  if (AskYesNoLine(s, 1, 8, "Add this to the MASTER listing? ", false)) {
    if (AskMasterPassword(ed)) {
      file = CreatorFile::kMaster;
      ed.masterChanged = true;
    } else {
      s.Write(1, 22, "Incorrect.  Defaulting to personal file.", LooksOf(s).blinking);
      s.WarningBeep();
    }
  }
  // Unique across both files whichever file it goes to.
  uint16_t number = NextCreatorNumber(ed.list);
  ed.list.Add(number, name, file);
  SortCreators(ed.list, 3, ed.list.Count());
  area.reset();
  std::string line = std::to_string(number) + "=" + name +
                     "   TOTAL entries = " + std::to_string(ed.list.Count() - 2);
  s.Fill(1, ed.Rows(), Screen::Cols(), ed.Rows(), ' ', LooksOf(s).text);
  s.Write(1, ed.Rows(), line, LooksOf(s).bright);
}

}  // namespace norva
