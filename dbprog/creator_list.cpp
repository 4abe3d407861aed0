/*
 * Lets the user pick a creator for a credit and, where allowed, add a new one. PickCreator shows
 * the list; its first entry can lead to NewNameDialog, which reads and checks a name and passes it
 * to AddCreatorName, where the list is extended, sorted and saved. Entries 1 and 2 are fixed lines
 * and names start at 3. Sorting moves names about, so credits hold a creator's number and not its
 * position.
 */
#include "dbprog/creator_list.h"

#include <vector>

#include "help/help.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace norva {
namespace {

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void Refuse(DbProgram& prog, HelpTopicNumber topic) {
  prog.screen.WarningBeep();
  prog.help.ShowTopic(topic);
}

// Reads the new name at column 54 of `row`: up to 23 characters, starting
// empty; a name without a capital letter is asked again.
std::string ReadNewName(DbProgram& prog, int row) {
  for (;;) {
    InputRequest req;
    req.field.col = 54;
    req.field.row = row;
    req.field.width = 23;
    req.field.kind = FieldKind::kText;
    InputResult in = Input(prog.screen, req);
    // Esc becomes an empty name, which is accepted at once and makes the dialog return 1, "nothing
    // to change".
    std::string name(TrimRight(in.endKey == key::kEsc ? std::string_view() : in.text));
    if (name.empty() || CreatorNameHasCapital(name)) return name;
    Refuse(prog, kTopicNewCreatorName);
  }
}

void ShowListFull(DbProgram& prog, int row) {
  prog.screen.WarningBeep();
  // The box goes two rows below the field, or three above when it would pass row Rows() - 2. With
  // 25 rows, a field on row 21 puts it on 23, one on row 22 puts it on 19.
  int boxRow = row + 2 <= prog.screen.Rows() - 2 ? row + 2 : row - 3;
  MessageBoxWait(prog.screen, 20, boxRow, " The creator list is full: name not added ",
                 Attr(kYellow, kRed), 4);
}

// The new-name dialog behind entry 1: the credited number, 1 when nothing
// is to change.
uint16_t NewNameDialog(DbProgram& prog, int row) {
  Screen& screen = prog.screen;
  const int r = screen.Rows();
  for (;;) {
    std::string name = ReadNewName(prog, row);
    Window window(screen, 50, r - 17, 80, r - 13, 9, Attr(kYellow, kBlack));
    screen.WriteCentredBetween(50, 80, r - 17, " Verify New Name ", Attr(kWhite, kBlack));
    screen.WriteCentredBetween(50, 80, r - 15, name, Attr(kLightGrey, kBlack));
    if (name.empty()) {
      window.Close();
      return 1;
    }
    bool correct = AskYesNo(screen, 59, r - 13, "Correct? ", Attr(kYellow, kBlack), true);
    window.Close();
    if (!correct) continue;
    // The capital was checked while reading; the comma is checked only after the user has
    // confirmed. "Lee, Stan" passes, "Lee,Stan" is asked for again from an empty field.
    if (!CreatorNameHasSurnameComma(name)) {
      Refuse(prog, kTopicNewCreatorName);
      continue;
    }
    NewNameOutcome outcome = AddCreatorName(prog, name);
    // An added and an already listed name both yield a number to credit.
    if (outcome.result != NewNameResult::kFull) return outcome.number;
    ShowListFull(prog, row);
    return 1;
  }
}

}  // namespace

bool CreatorNameHasCapital(std::string_view name) {
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

bool CreatorNameHasSurnameComma(std::string_view name) {
  return name.find(", ") != std::string_view::npos;
}

std::string FirstEntryText(const CreatorNameList& list, bool allowNew) {
  if (!allowNew) return std::string(kSelectOnlyEntry);
  const int room = list.Room();
  return "<<< NEW NAME (" + std::to_string(room < 0 ? 0 : room) + ") >>>";
}

CountedString<23> CreatorDisplayName(const CreatorNameList& list, uint16_t number) {
  if (number == 0) return {};
  // Starts behind the two fixed entries, whose texts are not names.
  for (uint16_t i = 3; i <= list.Count(); ++i) {
    const CreatorEntry& e = list.entry(i);
    if (e.number != number) continue;
    std::string_view name = e.name.view();
    size_t comma = name.find(',');
    if (comma == std::string_view::npos) return e.name;
    std::string_view surname = name.substr(0, comma);
    std::string_view given = name.substr(comma + 1);
    // The blank behind the comma belongs to the separator; a name written
    // without it keeps its first given-name letter.
    if (!given.empty() && given.front() == ' ') given.remove_prefix(1);
    // The result is never longer than the stored name: "Lee, Stan" has 9 characters, "Stan Lee" 8,
    // and "Lee,Stan" keeps its 8. So nothing is cut at 23.
    return CountedString<23>(std::string(given) + " " + std::string(surname));
  }
  return {};
}

NewNameOutcome AddCreatorName(DbProgram& prog, std::string_view name) {
  CreatorNameList& list = prog.creators;
  // Keeps new numbers at 1000 or above: a highest number below 999 counts as 999, while 1234 leads
  // to 1235.
  list.NoteNumber(kFirstNewCreatorNumber - 1);
  // Past 65535 the number would wrap to 0, which IsNewCreatorName refuses as
  // no number at all; that is a full list too.
  uint16_t candidate = static_cast<uint16_t>(list.HighestNumber() + 1);
  // Cut before the search, so that the name compared is the name that would be stored.
  CountedString<23> cut(TrimRight(name));
  // Comes before the test for room, so a listed name can be credited even when the list is full.
  if (const uint16_t listed = FindCreatorName(list, cut.view()); listed != 0) {
    return {NewNameResult::kExisting, list.entry(listed).number};
  }
  if (!IsNewCreatorName(list, candidate, cut.view()) || list.Room() <= 0) {
    return {NewNameResult::kFull, 0};
  }
  if (!list.Add(candidate, cut.view())) return {NewNameResult::kFull, 0};
  list.NoteNumber(candidate);
  // Sorting from 3 leaves the fixed entries on top.
  SortCreators(list, 3, list.Count());
  SaveCreatorFile(prog);
  return {NewNameResult::kAdded, candidate};
}

void SaveCreatorFile(DbProgram& prog) { SaveCreatorFile(prog.files(), prog.creators); }

CreatorPick PickCreator(DbProgram& prog, int row, bool allowNew) {
  Screen& screen = prog.screen;
  const int r = screen.Rows();
  ScreenImage saved = screen.SaveScreen();

  CreatorNameList& list = prog.creators;
  // Written anew for each pick, because the text depends on allowNew and on the room left. "<<<
  // NEW NAME () >>>" takes 19 characters, leaving four digits within the 23.
  list.entry(1).name = CountedString<23>(FirstEntryText(list, allowNew));
  std::vector<std::string> names;
  names.reserve(list.Count());
  for (uint16_t i = 1; i <= list.Count(); ++i) names.push_back(list.entry(i).name.str());

  if (allowNew && prog.pointer.extendedScreen == 'Y') {
    screen.Recolour(1, r - 14, 80, r, Attr(kLightGrey, kBlack));
  }
  screen.Recolour(45, row, 78, row, Attr(kYellow, kBlack));

  PickList pick;
  pick.names = &names;
  pick.col = 52;
  pick.row = 1;
  pick.width = 23;
  pick.visible = r - 14;
  pick.start = 1;
  pick.escAllowed = allowNew;
  PickResult result;
  {
    // The block ends the list's help topic before the new-name dialog can open.
    HelpTopicScope topic(prog.help, kTopicCreatorList);
    result = RunPickList(screen, pick);
  }
  screen.RestoreScreen(saved);

  if (result.endKey == key::kEsc) return {key::kEsc, 0};
  if (result.index == 1 && allowNew) return {key::kEnter, NewNameDialog(prog, row)};
  // The picked index is the entry's position, as names was filled from entry 1 on; it is turned
  // into the creator's number here.
  return {key::kEnter, list.entry(static_cast<uint16_t>(result.index)).number};
}

}  // namespace norva
