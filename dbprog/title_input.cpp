/*
 * Lets the user name a title by typing it or by taking a listed one with a hot key. Each typed
 * character or Backspace runs MatchTitle, which finds the first title with that beginning and has
 * FillTitleChoices list the titles from there on. The lists live in prog.titleChoices, shared by
 * matching, drawing and the hot keys. The loop in TitleNameInput redraws for each further key and
 * ends with a non-empty name, which is the new-title marker after Esc.
 */
#include "dbprog/title_input.h"

#include "dbprog/looks.h"
#include "help/help.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace norva {
namespace {

constexpr int kFirstListRow = 7;  // slot 1; slot i on row 6 + i
constexpr int kInputRow = 22;
constexpr int kInputCol = 24;

bool IsMarker(const CountedString<40>& s) { return s == kNewTitleMarker; }

struct TitleInputColours {
  Attr window{kWhite, kBlue};
  Attr fullName;
  Attr shortName;
  Attr typed;
  Attr inputLine{kYellow, kBlue};
};

TitleInputColours PickColours(const Screen& screen) {
  TitleInputColours c;
  c.fullName = kDbLooks.For(screen).titleFullName;
  c.shortName = kDbLooks.For(screen).titleShortName;
  c.typed = c.fullName;
  return c;
}

void DrawChoices(Screen& screen, const TitleChoices& choices, const TitleInputColours& c) {
  screen.Fill(11, 6, 76, 20, ' ', c.window);
  for (int slot = 1; slot <= TitleChoices::kFullSlots; ++slot) {
    const CountedString<40>& name = choices.Full(slot);
    if (name.empty() || IsMarker(name)) continue;
    screen.Write(11, 6 + slot, name.view(), c.fullName);
  }
  for (int slot = 1; slot <= TitleChoices::kShortSlots; ++slot) {
    const CountedString<10>& name = choices.Short(slot);
    if (name.empty()) continue;
    // Slots 1 to 14 fill the column at 54, later ones that at 67: slot 15 gives 14 % 14 = 0 and so
    // row 7 again.
    int col = slot <= 14 ? 54 : 67;
    int row = kFirstListRow + (slot - 1) % 14;
    screen.Write(col, row, name.view(), c.shortName);
  }
}

void DrawInputLine(Screen& screen, const CountedString<40>& typed, const TitleInputColours& c) {
  // 41 blanks cover 40 characters and the cursor cell after them.
  screen.WriteRepeated(kInputCol, kInputRow, ' ', 41, c.inputLine);
  screen.Write(17, kInputRow, "TITLE: ", c.window);
  screen.Write(kInputCol, kInputRow, typed.view(), c.typed);
  screen.PlaceCursor(kInputCol + static_cast<int>(typed.size()), kInputRow);
}

// The slot a hot key takes (F2 = 1 ... F10 = 9, Ctrl-A = 10 ... Ctrl-E = 14);
// 0 for any other key.
int HotKeySlot(int k) {
  if (k >= key::kF2 && k <= key::kF10) return k - key::kF2 + 1;
  if (k >= key::kCtrlA && k <= key::kCtrlE) return k - key::kCtrlA + 10;
  return 0;
}

int UpperAscii(int k) { return (k >= 'a' && k <= 'z') ? k - 'a' + 'A' : k; }

}  // namespace

// Full slots from 2 on take the titles from name onward, and the short slots take those that
// follow, as CountedString<10>. When name is not in the directory, nothing is added after the
// reset.
void FillTitleChoices(DbProgram& prog, const CountedString<40>& name) {
  TitleChoices& choices = prog.titleChoices;
  choices.Reset();
  const TitleDirectory& dir = prog.directory();
  auto it = dir.begin();
  while (it != dir.end() && !(it->name == name)) ++it;
  int taken = 0;
  for (; it != dir.end() && taken < TitleChoices::kFullSlots - 1 + TitleChoices::kShortSlots;
       ++it) {
    // A title deleted in this run stays as a nameless node; it is no choice.
    if (it->name.empty()) continue;
    if (taken < TitleChoices::kFullSlots - 1) {
      choices.Full(2 + taken) = it->name;
    } else {
      choices.Short(1 + taken - (TitleChoices::kFullSlots - 1)) =
          CountedString<10>(it->name.view());
    }
    ++taken;
  }
}

// The first match in directory order wins, and the comparison is case-sensitive. An empty prefix
// or no match returns the marker and leaves the choices as they were.
CountedString<40> MatchTitle(DbProgram& prog, const CountedString<40>& prefix) {
  if (prefix.empty()) return CountedString<40>(kNewTitleMarker);
  for (const TitleRecord& title : prog.directory()) {
    if (title.name.view().starts_with(prefix.view())) {
      CountedString<40> found = title.name;
      FillTitleChoices(prog, found);
      return found;
    }
  }
  return CountedString<40>(kNewTitleMarker);
}

CountedString<40> TitleNameInput(DbProgram& prog, std::string_view header) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, kTopicTitleNameInput);
  TitleChoices& choices = prog.titleChoices;
  const TitleInputColours colours = PickColours(screen);

  CountedString<40> chosen;
  CountedString<40> typed;
  CountedString<40> pending;
  choices.Full(1) =
      prog.lastTitleName.empty() ? CountedString<40>(kNewTitleMarker) : prog.lastTitleName;

  CountedString<40> heading(header);
  if (heading.empty()) heading = CountedString<40>(kDefaultTitleHeader);

  Window window(screen, 3, 3, 78, 23, 9, colours.window);
  screen.WriteCentred(4, heading.view(), colours.window);
  screen.HLine(4, 77, 5, true, colours.window);
  // Read across, the five strips label the rows: (F 2) first, (F10) ninth, (^ A) tenth, in the
  // order of HotKeySlot.
  static constexpr std::string_view kLabelStrips[] = {
      "((((((((((((((", "FFFFFFFFF^^^^^", "        1     ", "234567890ABCDE", "))))))))))))))"};
  for (int i = 0; i < 5; ++i) screen.WriteVertical(5 + i, 7, kLabelStrips[i], colours.window);
  screen.SetCursorShape(CursorShape::kNormal);

  bool enter = false;
  // An empty choice, from the hot key of an unused slot or from Enter with nothing typed, does not
  // end the input.
  while (!enter || chosen.empty()) {
    DrawChoices(screen, choices, colours);
    DrawInputLine(screen, typed, colours);

    int k;
    for (;;) {
      k = UpperAscii(key::MouseAsKey(screen.ReadKey()));
      if (HotKeySlot(k) != 0 || k == key::kBackspace || k == key::kEnter || k == key::kEsc ||
          key::IsChar(k)) {
        break;
      }
    }

    enter = false;
    if (int slot = HotKeySlot(k); slot != 0) {
      pending = choices.Full(slot);
      enter = true;
    } else if (k == key::kEsc) {
      pending = CountedString<40>(kNewTitleMarker);
      enter = true;
    } else if (k == key::kBackspace) {
      if (!typed.empty()) typed.Assign(typed.view().substr(0, typed.size() - 1));
      MatchTitle(prog, typed);
    } else if (k == key::kEnter) {
      // Enter returns the text as typed, not the title it matches; the result of MatchTitle is
      // ignored here.
      MatchTitle(prog, typed);
      pending = typed;
      enter = true;
    } else {
      // A character past the 40th is dropped.
      if (typed.size() < 40) typed.Assign(typed.str() + static_cast<char>(key::CharByte(k)));
      MatchTitle(prog, typed);
      pending = typed;
    }
    chosen = pending;
  }

  window.Close();
  choices.Reset();
  // Kept for the next call, which offers it in full slot 1.
  prog.lastTitleName = chosen;
  return chosen;
}

}  // namespace norva
