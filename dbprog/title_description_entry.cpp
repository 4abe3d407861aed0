/*
 * Runs the description form and stores what was accepted. The old lines are read, or left empty
 * for a new title, and shown in the form; the typed lines are then compared with them. A changed
 * description of a new title is held in memory, while that of an existing title is written to the
 * files along with the directory's pointer to it.
 */
#include <string>

#include "dbprog/looks.h"
#include "dbprog/program.h"
#include "dbprog/title_description.h"
#include "help/help.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "store/issue_list.h"
#include "store/save.h"

namespace norva {

namespace {

// The box leaves rows 10 to 15 for six fields and row 16 for the key hints. A field of 60 starts
// at column 12 and ends at 71.
constexpr int kLeft = 7;
constexpr int kRight = 74;
constexpr int kTop = 7;
constexpr int kBottom = 17;
constexpr int kFirstFieldRow = 10;

void TellNoRoom(Screen& screen) {
  screen.WarningBeep();
  Window box(screen, 20, 12, 60, 14, 3, Attr(kWhite, kRed));
  screen.WriteCentred(13, "No room for another description", Attr(kWhite, kRed));
  screen.ReadKey();
}

}  // namespace

bool EnterTitleDescription(DbProgram& prog, uint16_t titleNumber, int mode) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, kTopicTitleDescription);
  const DbLooks& looks = kDbLooks.For(screen);
  const Attr frame = looks.descriptionFrame;
  const Attr label = looks.descriptionLabel;
  const Attr active = looks.descriptionActive;
  const Attr inactive = looks.descriptionIdle;

  DescriptionLines old{};
  if (mode != kDescriptionNew) {
    // Reading goes through a scratch title, so the program's current title is not handed over.
    CurrentTitle scratch;
    ReadDescription(prog.files(), prog.directory(), titleNumber, scratch, old);
  }

  const CursorShape shape = screen.GetCursorShape();
  Window win(screen, kLeft, kTop, kRight, kBottom, 9, frame);
  screen.WriteCentred(kTop, " TITLE DESCRIPTION ", label);
  screen.WriteCentred(kTop + 1, "\"" + prog.directory().TitleNameOf(titleNumber) + "\"", label);
  screen.WriteCentred(kBottom - 1, "ESC=Abort            F10=Accept", label);
  Form form(screen);
  form.SetColours(active, inactive);
  for (size_t i = 0; i < kDescriptionLines; ++i) {
    const int row = kFirstFieldRow + static_cast<int>(i);
    screen.Write(kLeft + 2, row, std::to_string(i + 1) + ":", label);
    FieldDef def;
    def.col = kLeft + 5;
    def.row = row;
    def.width = 60;
    def.kind = FieldKind::kText;
    def.value = old[i].str();
    form.Add(def);
  }
  screen.SetCursorShape(CursorShape::kNormal);
  const int end = form.Run(0);
  screen.SetCursorShape(shape);
  DescriptionLines typed{};
  for (size_t i = 0; i < kDescriptionLines; ++i) {
    typed[i].Assign(form.Text(static_cast<int>(i)));
  }
  win.Close();
  if (end != key::kF10) return false;

  // For a new title old is empty, so this also drops a description left blank.
  bool same = true;
  for (size_t i = 0; i < kDescriptionLines; ++i) same = same && typed[i] == old[i];
  if (same) return false;

  if (mode == kDescriptionNew) {
    // The title is in memory only: its lines go to the files with it.
    if (prog.newDescriptions.Hold(prog.files(), titleNumber, typed)) return true;
    TellNoRoom(screen);
    return false;
  }

  // The lines and the directory's pointer to them are one save.
  Save save(prog.files());
  // The lines go first because the directory needs the record number they got, or -1 when they are
  // all empty.
  const int32_t first = WriteDescription(prog.files(), titleNumber, typed);
  if (first == kDescriptionNoRoom) {
    // Ends the save before the message waits for a key.
    save.Commit();
    TellNoRoom(screen);
    return false;
  }
  // The cast loses nothing: WriteDescription refuses a first record above 32767.
  StoreFirstLine(prog.directory(), prog.current(), titleNumber, static_cast<int16_t>(first));
  if (prog.current().number == titleNumber) prog.inv.description = typed;
  RewriteDirectory(prog.files(), prog.inv);
  save.Commit();
  return true;
}

}  // namespace norva
