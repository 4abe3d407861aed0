/*
 * Lets the user browse one title's entries, edit, bulk-update or delete them, and save.
 * EditRoutine asks for the title, loads its issues into prog.inv and fills the session's table,
 * then EditRun::Browse handles keys until a command says to leave. Edits change the loaded entries
 * in memory; Save and DeleteTitle write them to disk. The session's changed flag decides whether
 * leaving asks first and whether the directory is rewritten at the end.
 */
#include "dbprog/edit_routine.h"

#include <string>

#include "dbprog/bulk_update.h"
#include "dbprog/issue_form.h"
#include "dbprog/looks.h"
#include "dbprog/program.h"
#include "dbprog/title_delete.h"
#include "dbprog/title_input.h"
#include "help/help.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "store/save.h"

namespace norva {
namespace {

const Attr kList(kLightGrey, kBlack);

const std::string& CommandLine() {
  static const std::string line = [] {
    std::string s = "\x11\xd9,(E)dit   (D)elete title   (S)ave   (U)pdate   (X)it edit   (";
    s += "\x18\x19) for movement ";
    return s;
  }();
  return line;
}

// Works on the caller's program and session by reference, so both must outlive it. DeleteTitle,
// Save and Leave return true when the browse loop is to end.
class EditRun {
 public:
  EditRun(DbProgram& prog, EditSession& s) : prog_(prog), screen_(prog.screen), s_(s) {}

  // The browse loop; returns when the routine is to be left.
  void Browse() {
    for (;;) {
      const int r = s_.rows;
      prog_.help.HelpTopic = kTopicEditRoutine;
      screen_.Write(1, r, CommandLine(), Attr(kBlack, kGreen));
      // Blanks the old counter first: "9/120" written over "10/120" would leave a stray digit.
      screen_.Write(70, 1, "       ", RowOneAttr());
      screen_.Write(70, 1,
                    std::to_string(s_.table.position) + "/" + std::to_string(s_.table.count()),
                    RowOneAttr());
      screen_.Recolour(1, 1, Screen::Cols(), 1, RowOneAttr());
      screen_.Fill(1, r - 3, Screen::Cols(), r - 1, ' ', kList);
      // The list is drawn only when the position has moved or lastDrawn was reset to 0. It takes
      // 2d + 1 rows with the current entry in the middle: for d = 8, rows 2 to 18 with the current
      // one on row 10.
      if (s_.table.position != s_.lastDrawn) {
        for (int i = -s_.d; i <= s_.d; ++i) {
          screen_.Write(1, s_.d + 2 + i, SummaryLine(s_.table.At(s_.table.position + i)), kList);
        }
        s_.lastDrawn = s_.table.position;
      }
      screen_.Recolour(1, s_.d + 2, Screen::Cols(), s_.d + 2, kDbLooks.For(screen_).listCurrent);
      screen_.SetCursorShape(CursorShape::kHidden);
      int k = screen_.ReadKey();
      if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
      switch (k) {
        case 'E':
        case key::kEnter:
        case key::kMouseLeftButton:
          Edit();
          break;
        case 'D':
          if (DeleteTitle()) return;
          break;
        case 'S':
          if (Save()) return;
          break;
        case 'U':
          BulkUpdate(prog_, s_);
          s_.lastDrawn = 0;
          break;
        case 'X':
          if (Leave()) return;
          break;
        default:
          // Any key that is not a command is tried as a movement.
          s_.table.position = MovePosition(k, s_.table.position, s_.table.count(), s_.d);
          break;
      }
    }
  }

 private:
  Attr RowOneAttr() const { return kDbLooks.For(screen_).listRowOne; }

  // The answer is kept as the default of the next question, and BulkUpdate's "Update? " shares it.
  bool Ask(int col, int row, const std::string& question) {
    s_.lastAnswer = AskYesNo(screen_, col, row, question, kList, s_.lastAnswer);
    return s_.lastAnswer;
  }

  void Edit() {
    IssueEntry* e = s_.table.At(s_.table.position);
    if (e == nullptr) return;
    s_.lastDrawn = 0;
    IssueFormState& form = prog_.form;
    // The form works on copies, so leaving it by anything but F10 keeps the loaded entry as it
    // was.
    form.workEntry = *e;
    form.editedEntry = *e;
    form.nearMintValue = 0;
    const int end = IssueEntryForm(prog_, FormMode::kEdit, [&] {
      // With noConfirmMode 'Y' the entered data is accepted without the question, which otherwise
      // starts at no.
      if (prog_.noConfirmMode == 'Y') return true;
      const int r = s_.rows;
      Window box(screen_, 1, r - 2, 80, r, 3, Attr(kWhite, kBlue));
      return AskYesNo(screen_, 26, r - 1, "Data above correct (y/n)? ", Attr(kWhite, kBlue), false);
    });
    if (end != key::kF10) return;
    const IssueEntry& w = form.workEntry;
    // Copied field by field, so whatever else the entry holds keeps its value. A negative cost is
    // stored as zero.
    e->type = w.type;
    e->issueNumber = w.issueNumber;
    e->cost = w.cost.ToDouble() < 0 ? Real48() : w.cost;
    e->value = w.value;
    e->condition = w.condition;
    e->quantity = w.quantity;
    e->comment = w.comment;
    e->creators = w.creators;
    s_.changes = true;
  }

  // Asks twice before deleting: a yes/no question and then the word YES typed out. With
  // noConfirmMode 'Y' only the first is asked; Esc or any other text at the second keeps the
  // title.
  bool DeleteTitle() {
    const int r = s_.rows;
    HelpTopicScope topic(prog_.help, kTopicDeleteTitle);
    if (!Ask(21, r - 3, "Delete the entire title from your database? ")) return false;
    if (prog_.noConfirmMode != 'Y') {
      screen_.Fill(21, r - 3, Screen::Cols(), r - 3, ' ', kList);
      const std::string prompt = "Positive you want to delete title/issue info? ";
      screen_.Write(21, r - 3, prompt, kList);
      InputRequest req;
      req.field.col = 21 + static_cast<int>(prompt.size());
      req.field.row = r - 3;
      req.field.width = 3;
      req.field.kind = FieldKind::kText;
      screen_.SetCursorShape(CursorShape::kNormal);
      InputResult in = Input(screen_, req);
      screen_.SetCursorShape(CursorShape::kHidden);
      if (in.endKey == key::kEsc || in.text != "YES") return false;
    }
    screen_.Fill(21, r - 3, Screen::Cols(), r - 3, ' ', kList);
    screen_.Write(21, r - 3, "Deleting this title from comic database...", kList);
    for (int i = 0; i < 3; ++i) screen_.WarningBeep();

    const uint16_t number = prog_.current().number;
    // The entries stay in the list, blanked and marked as deleted, and it is this list that
    // WriteTitleIssues is given below.
    for (IssueEntry& e : prog_.issues()) {
      e = IssueEntry();
      e.type = CountedString<7>(kDeletedMark);
    }
    // Only this title's nodes: another title may carry the same name.
    for (TitleRecord& t : prog_.directory()) {
      if (t.titleNumber == number) t = TitleRecord::Blank();
    }
    prog_.inv.description = DescriptionLines{};
    const DataFiles files = prog_.files();
    {
      // Description, entries and directory node go together: never a
      // half-deleted title.
      norva::Save save(files);
      DeleteTitleExtras(prog_, number);
      WriteTitleIssues(files, prog_.inv);
      RewriteDirectory(files, prog_.inv);
      save.Commit();
    }
    s_.changes = true;
    // The title is read back only after the block above has ended the save.
    LoadTitleIssues(files, prog_.inv);
    prog_.lastTitleName = CountedString<40>();
    return true;
  }

  bool Save() {
    const int r = s_.rows;
    if (!s_.changes) {
      screen_.WarningBeep();
      MessageBoxWait(screen_, 25, r - 3, " No changes have been made ", kList, 3);
      return false;
    }
    // With noConfirmMode 'Y' the question is skipped and the save starts at once.
    if (prog_.noConfirmMode != 'Y' && !Ask(24, r - 2, "Save new changes back to disk? ")) {
      return false;
    }
    screen_.Fill(1, r - 2, Screen::Cols(), r - 2, ' ', kList);
    screen_.WriteCentred(r - 2, "Saving data...", kList);
    screen_.Refresh();
    const DataFiles files = prog_.files();
    {
      // The directory's chain heads change with the chains.
      norva::Save save(files);
      WriteTitleIssues(files, prog_.inv);
      RewriteDirectory(files, prog_.inv);
      save.Commit();
    }
    // Stays true after a successful save, because EditRoutine reads it to rewrite the directory
    // once more. Leave cannot ask about it, as returning true ends the browse loop directly.
    s_.changes = true;
    LoadTitleIssues(files, prog_.inv);
    return true;
  }

  bool Leave() {
    if (!s_.changes) return true;
    screen_.WarningBeep();
    if (!Ask(21, s_.rows - 2, "Changes have been made, exit anyway? ")) return false;
    // The user gives up the changes, so the flag is cleared to keep EditRoutine from rewriting the
    // directory.
    s_.changes = false;
    return true;
  }

  DbProgram& prog_;
  Screen& screen_;
  EditSession& s_;
};

// The tall text mode the pointer file asks for, when the terminal holds it.
int TallRows(const Screen& screen) {
  // Prefers 50 rows to 43; 0 means that the current mode stays.
  if (screen.CanShowRows(50)) return 50;
  if (screen.CanShowRows(43)) return 43;
  return 0;
}

}  // namespace

void EditRoutine(DbProgram& prog) {
  Screen& screen = prog.screen;
  // Between its dialogs, which set their own topics, the routine has none.
  HelpTopicScope topic(prog.help, kTopicNone);
  prog.reportMode = 'S';
  EditSession session;
  const int rowsBefore = screen.Rows();
  bool tall = false;

  prog.currentTitleName = TitleNameInput(prog, "EDIT ROUTINE");
  prog.current().number = prog.directory().FindTitleByName(prog.currentTitleName.view());
  // Number 0 means that no title was found; browsing is skipped and only the directory is loaded
  // again.
  if (prog.current().number != 0) {
    const std::string name = prog.currentTitleName.str();
    screen.Clear();
    screen.WriteCentred(13, "Loading: " + name, Attr(kWhite, kBlack));
    screen.Refresh();
    // Has to be set before LoadTitleIssues, which is handed prog.inv with this setting in it.
    prog.inv.keepEqualEntriesApart = prog.pointer.KeepEqualEntriesApart == 'S';
    LoadTitleIssues(prog.files(), prog.inv);
    session.table.Fill(prog.issues());
    // A title with too many entries for the table is still opened, after a warning and the help
    // topic on it.
    if (session.table.truncated()) {
      screen.WarningBeep();
      prog.help.ShowTopic(kTopicOver700Entries);
    }
    session.lastDrawn = 0;
    if (prog.pointer.extendedScreen == 'Y') {
      const int rows = TallRows(screen);
      // tall is set only when the switch worked, so the old row count is restored only then.
      if (rows != 0 && screen.SetRows(rows)) tall = true;
    }
    // Read after the mode switch, since Browse and the dialogs place everything by these two
    // values.
    session.rows = screen.Rows();
    session.d = HalfHeight(session.rows);
    screen.Clear();
    screen.Write(1, 1, "EDIT: " + name, Attr(kLightGrey, kBlack));
    screen.Write(60, 1, "POSITION:", Attr(kLightGrey, kBlack));
    EditRun(prog, session).Browse();
  }

  if (session.changes) {
    const int r = screen.Rows();
    screen.Fill(1, r - 2, Screen::Cols(), r - 2, ' ', kList);
    screen.WriteCentred(r - 2, "Updating title information...", kList);
    screen.SetCursorShape(CursorShape::kHidden);
    screen.Refresh();
    RewriteDirectory(prog.files(), prog.inv);
  }
  // Done on every way out, so the directory in memory again matches the one on disk, also after
  // changes were given up.
  LoadDirectory(prog.files(), prog.inv);
  // Comes last because the message above was placed by the tall screen's row count.
  if (tall) screen.SetRows(rowsBefore);
}

}  // namespace norva
