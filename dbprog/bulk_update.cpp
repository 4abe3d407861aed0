/*
 * Runs the dialogs of a bulk change and hands the work to WalkBulkUpdate. BulkUpdate gathers the
 * kind of change, the range of issue numbers and the new value in one BulkUpdateParams, then
 * starts the walk, which reaches the screen only through three hooks: show an entry, ask for it,
 * settle its comment. Esc while the kind, range, amount, comment text or credit field is being
 * chosen ends the update before an entry is touched. The boxes share one vector, and the session
 * carries the last answers and the changed flag back to the edit routine.
 */
#include "dbprog/bulk_update.h"

#include <string>
#include <utility>
#include <vector>

#include "dbprog/creator_list.h"
#include "dbprog/edit_routine.h"
#include "dbprog/entry_display.h"
#include "dbprog/program.h"
#include "help/help.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace norva {
namespace {

const Attr kPanel(kWhite, kBlack);

// The boxes of one bulk update; they stay up until the walk is over.
using Boxes = std::vector<Window>;

// A prompt at (col,row) with its field framed by a single line just behind
// it. Returns the input's result. The box goes into `keep` when given, and
// is taken down at once otherwise.
InputResult BoxedInput(Screen& screen, int col, int row, const std::string& prompt, FieldDef field,
                       Boxes* keep = nullptr) {
  screen.Write(col, row, prompt, kPanel);
  // One column is left between prompt and field for the frame's left edge. "Update? " at column 1
  // fills columns 1 to 8, so the frame starts at 9, the field is at 10 and, with width 1, the
  // frame ends at 11.
  field.col = col + static_cast<int>(prompt.size()) + 1;
  field.row = row;
  Window box(screen, field.col - 1, row - 1, field.col + field.width, row + 1, 1, kPanel);
  InputRequest req;
  req.field = field;
  req.attr = Attr(kBlack, kLightGrey);
  screen.SetCursorShape(CursorShape::kNormal);
  InputResult in = Input(screen, req);
  screen.SetCursorShape(CursorShape::kHidden);
  if (keep != nullptr) keep->push_back(std::move(box));
  return in;
}

bool BoxedYesNo(Screen& screen, int col, int row, const std::string& prompt, bool startYes,
                Boxes* keep = nullptr) {
  FieldDef f;
  f.width = 1;
  f.kind = FieldKind::kYesNo;
  f.value = startYes ? "Y" : "N";
  InputResult in = BoxedInput(screen, col, row, prompt, f, keep);
  // Esc counts as no even when the field still holds the "Y" it started with.
  return in.endKey != key::kEsc && in.text == "Y";
}

// Start and end of the range; false after Esc.
bool ReadRange(Screen& screen, int r, BulkUpdateParams& p, Boxes& boxes) {
  boxes.emplace_back(screen, 1, r - 5, 25, r - 3, 1, kPanel);
  screen.Write(3, r - 4, "Start: ", kPanel);
  InputRequest req;
  req.field.col = 10;
  req.field.row = r - 4;
  req.field.width = 4;
  req.field.kind = FieldKind::kInteger;
  req.field.min = 0;
  // With four digits and this maximum the result fits the uint16_t fields of the parameters.
  req.field.max = 9999;
  req.field.value = "0";
  req.attr = Attr(kBlack, kLightGrey);
  screen.SetCursorShape(CursorShape::kNormal);
  InputResult start = Input(screen, req);
  if (start.endKey == key::kEsc) return false;
  p.start = static_cast<uint16_t>(start.number);
  screen.Write(16, r - 4, "End: ", kPanel);
  req.field.col = 21;
  // The request is used again for the end, with its minimum raised to the start. After a start of
  // 12 the field offers 12 with the limits 12 to 9999, so accepting it as it stands gives a range
  // of one issue number.
  req.field.min = p.start;
  req.field.value = std::to_string(p.start);
  InputResult end = Input(screen, req);
  screen.SetCursorShape(CursorShape::kHidden);
  if (end.endKey == key::kEsc) return false;
  p.end = static_cast<uint16_t>(end.number);
  return true;
}

// The new value of the kind chosen; false after Esc.
bool ReadNewValue(DbProgram& prog, int r, BulkUpdateParams& p, Boxes& boxes) {
  Screen& screen = prog.screen;
  switch (p.kind) {
    case UpdateKind::kValues: {
      FieldDef f;
      f.width = 8;
      f.kind = FieldKind::kAmount;
      f.min = 0;
      f.max = 99999.99;
      InputResult in = BoxedInput(screen, 1, r - 1, "New N/MINT value: ", f, &boxes);
      if (in.endKey == key::kEsc) return false;
      p.newNearMint = in.number;
      return true;
    }
    case UpdateKind::kComments: {
      FieldDef f;
      f.width = 60;
      f.kind = FieldKind::kText;
      InputResult in = BoxedInput(screen, 1, r - 1, "New Comments: ", f, &boxes);
      if (in.endKey == key::kEsc) return false;
      p.newComment.Assign(in.text);
      return true;
    }
    case UpdateKind::kCreators: {
      boxes.emplace_back(screen, 1, r - 2, 57, r, 1, kPanel);
      screen.Write(3, r - 1, "FIELD: ", kPanel);
      ChoiceList fields;
      // The order of these words is the numbering of the credits: the choice is 1 for Writer up to
      // 7 for Ink2, and the walk uses it less one as the index into an entry's creators.
      // Reordering the words would change the wrong credit.
      fields.items = {"Writer", "Cover1", "Cover2", "Pencil1", "Pencil2", "Ink1", "Ink2"};
      fields.col = 10;
      fields.row = r - 1;
      fields.vertical = false;
      fields.normal = kPanel;
      int chosen = RunChoiceList(screen, fields);
      if (chosen == 0) return false;
      p.creatorField = chosen;
      const CreatorPick pick = PickCreator(prog, 1, false);
      // Esc or a fixed entry does not cancel the bulk update, it only decides the kind of change.
      // The number is passed on for kSet alone, so the fixed entries 1 and 2 cannot end up as
      // credits.
      p.creatorChange = CreatorChangeFor(pick.endKey, pick.creator);
      p.newCreator = p.creatorChange == CreatorChange::kSet ? pick.creator : 0;
      return true;
    }
    case UpdateKind::kNone:
      break;
  }
  return false;
}

}  // namespace

CountedString<60> CommentUpdate(DbProgram& prog, const CountedString<60>& old,
                                const CountedString<60>& add) {
  if (!CommentNeedsChoice(old, add)) return old;
  Screen& screen = prog.screen;
  const int r = screen.Rows();
  const Attr grey(kLightGrey, kBlack);
  Window win(screen, 1, r - 3, 80, r, 2, kPanel);
  screen.WriteCentred(r - 3, " * Comment Update * ", kPanel);
  screen.Write(3, r - 2, "OLD: " + old.str(), grey);
  screen.Write(3, r - 1, "NEW: " + add.str(), grey);
  screen.Write(24, r, "[R]eplace, [A]ppend, [I]gnore? ", kPanel);
  CommentChoice choice = CommentChoice::kIgnore;
  // Only R, A and I, in either case, end the loop; other keys, Esc included, are ignored.
  for (;;) {
    int k = screen.ReadKey();
    if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
    if (k == 'R') choice = CommentChoice::kReplace;
    if (k == 'A') choice = CommentChoice::kAppend;
    if (k == 'I') choice = CommentChoice::kIgnore;
    if (k == 'R' || k == 'A' || k == 'I') break;
  }
  win.Close();
  return ApplyCommentChoice(old, add, choice);
}

void BulkUpdate(DbProgram& prog, EditSession& session) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, kTopicBulkUpdate);
  // Makes Browse draw its list again, since the boxes and entry displays go over it.
  session.lastDrawn = 0;
  BulkUpdateParams p;
  const int r = screen.Rows();

  Boxes boxes;
  // At most five boxes are kept (back panel, range, value, the automatic question's panel and its
  // field), so the vector never has to reallocate and move open windows.
  boxes.reserve(8);
  boxes.emplace_back(screen, 1, r - 4, 80, r, 0, kPanel);
  Window small(screen, 1, r - 4, 22, r, 1, kPanel);
  screen.Write(3, r - 3, "UPDATE", kPanel);
  ChoiceList kinds;
  kinds.items = {"Values", "Comments", "Creators"};
  kinds.col = 10;
  kinds.row = r - 3;
  kinds.vertical = false;  // one line: the user moves along the words
  kinds.normal = kPanel;
  const int kind = RunChoiceList(screen, kinds);
  small.Close();
  // The order in which a vector destroys its elements is not promised, so these overlapping boxes
  // are popped one by one from the back.
  auto closeAll = [&boxes] {
    while (!boxes.empty()) boxes.pop_back();  // the last opened first
  };
  if (kind == 0) {
    closeAll();
    return;
  }
  // The position in the list is the enum value: Values 1, Comments 2, Creators 3. Both must be
  // kept in the same order.
  p.kind = static_cast<UpdateKind>(kind);

  if (!ReadRange(screen, r, p, boxes) || !ReadNewValue(prog, r, p, boxes)) {
    closeAll();
    return;
  }

  boxes.emplace_back(screen, 1, r - 5, 80, r - 3, 0, kPanel);
  // The last setting is offered as the default. Esc here means no, and the update goes on with a
  // question for each entry.
  session.automatic =
      BoxedYesNo(screen, 27, r - 4, "Automatic Update? ", session.automatic, &boxes);

  BulkWalkHooks hooks;
  hooks.show = [&](const IssueEntry& e) {
    // Clears down to row r - 6 only, because the boxes that stay up begin at r - 5.
    screen.Fill(1, 2, Screen::Cols(), r - 6, ' ', kPanel);
    ShowEntryDisplay(prog, e, "");
  };
  hooks.ask = [&] {
    // The previous answer is the default for the next entry. No box list is passed, so this box is
    // gone before the next entry is drawn.
    session.lastAnswer = BoxedYesNo(screen, 1, r - 12, "Update? ", session.lastAnswer);
    return session.lastAnswer;
  };
  // Called in automatic mode too: that mode skips "Update? " but not the choice between old and
  // new comment.
  hooks.commentUpdate = [&](const CountedString<60>& old, const CountedString<60>& add) {
    return CommentUpdate(prog, old, add);
  };
  // The flag is only raised, never cleared, so a walk without updates does not hide earlier edits.
  if (WalkBulkUpdate(prog.issues(), p, prog.pointer.conditionFactors, session.automatic, hooks)) {
    session.changes = true;
  }

  closeAll();
  screen.WarningBeep();
  MessageBoxWait(screen, 34, r - 5, " Finished ", Attr(kLightGrey, kBlack), 2);
}

}  // namespace norva
