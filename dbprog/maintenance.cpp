/*
 * Carries out the maintenance choices of the main menu. The respelling, password and option
 * dialogues gather and check their input before anything stored is changed, so leaving them with
 * Esc keeps the old state. A title is renamed in the directory in memory, which is then written
 * out; pointer-file settings are read again from disk, changed, written back and then taken over
 * into prog.pointer. The rules for names and factors come from CheckNewTitleName and
 * ParseFactorField, which need no screen.
 */
#include "dbprog/maintenance.h"

#include <optional>

#include "dbprog/dialog_look.h"
#include "dbprog/program.h"
#include "dbprog/title_description.h"
#include "dbprog/title_input.h"
#include "help/topics.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/prompt.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "startup/password.h"
#include "startup/printer.h"

namespace norva {
namespace {

constexpr size_t kTitleNameLength = 40;
const Attr kField(kYellow, kBlack);

struct PickedTitle {
  uint16_t number = 0;  // 0: Esc, or a name that is no title
  CountedString<40> name;
};

// The marker stands for no title at all and returns quietly with number 0; an unknown name also
// gives 0, but after a notice. Callers therefore need to test only the number and can leave
// without a message of their own.
PickedTitle PickExistingTitle(DbProgram& prog, std::string_view header) {
  PickedTitle picked{0, TitleNameInput(prog, header)};
  if (picked.name == kNewTitleMarker) return picked;
  picked.number = prog.directory().FindTitleByName(picked.name.view());
  if (picked.number == 0) Notice(prog.screen, " No title of that name ", true);
  return picked;
}

bool Confirm(DbProgram& prog, int col, int row, const std::string& question, Attr attr) {
  if (prog.noConfirmMode == 'Y') return true;
  return AskYesNo(prog.screen, col, row, question, attr, false);
}

// The pointer file's settings as it holds them, to be written back with one
// change. A file gone since the start-up is made again from the settings in
// memory, not from the defaults, which would switch the password off.
PointerSettings SettingsToRewrite(DbProgram& prog) {
  PointerReadResult read = ReadPointerFile(prog.files());
  return read.created ? prog.pointer : read.settings;
}

}  // namespace

// Loops until a name passes CheckNewTitleName and is confirmed. Esc or an unchanged name leaves
// before the directory is touched.
void RespellTitleName(DbProgram& prog) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, kTopicRespellTitle);
  const PickedTitle picked = PickExistingTitle(prog, "RESPELL TITLE NAME");
  const uint16_t number = picked.number;
  if (number == 0) return;
  const std::string oldName = picked.name.str();

  const Attr panel = DialogPanelAttr(screen);
  Window win(screen, 3, 8, 78, 16, 9, panel);
  screen.WriteCentred(9, "RESPELL TITLE NAME", panel);
  screen.Write(6, 11, "Title:    " + oldName, panel);
  screen.Write(6, 13, "New name: ", panel);
  // Declared outside the loop so that a refused or unconfirmed name is offered again for
  // correction; only an empty entry brings the old name back.
  std::string typed = oldName;
  for (;;) {
    InputRequest req;
    req.field.col = 16;
    req.field.row = 13;
    req.field.width = static_cast<int>(kTitleNameLength);
    req.field.kind = FieldKind::kUpper;
    req.field.value = typed;
    req.attr = kField;
    screen.SetCursorShape(CursorShape::kNormal);
    const InputResult in = Input(screen, req);
    screen.SetCursorShape(CursorShape::kHidden);
    if (in.endKey == key::kEsc) return;
    typed = in.text.substr(0, kTitleNameLength);
    // The field capitalises what is typed; a name kept from older data may
    // still hold small letters.
    for (char& c : typed) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // Inside this switch, continue starts the next round of the for loop, while break leaves only
    // the switch and goes on to the confirmation.
    switch (CheckNewTitleName(prog.directory(), number, typed)) {
      case NewNameCheck::kUnchanged:
        return;
      case NewNameCheck::kEmpty:
        Notice(screen, " A title needs a name ", true);
        typed = oldName;
        continue;
      case NewNameCheck::kReserved:
        Notice(screen, " That name marks deleted titles ", true);
        continue;
      case NewNameCheck::kTaken:
        Notice(screen, " A title of that name exists already ", true);
        continue;
      case NewNameCheck::kOk:
        break;
    }
    // This break leaves the for loop. After a no, the question's row is cleared and the field
    // opens again.
    if (Confirm(prog, 6, 15, "Change the title name (y/n)? ", panel)) break;
    screen.Fill(4, 15, 77, 15, ' ', panel);
  }

  screen.Fill(4, 15, 77, 15, ' ', panel);
  screen.WriteCentred(15, "Updating title information...", panel);
  // The directory in memory must be renamed first, because RewriteDirectory works from prog.inv.
  RenameTitle(prog.directory(), number, typed);
  RewriteDirectory(prog.files(), prog.inv);
  // lastTitleName is offered as the first choice of the title input, so it has to follow the new
  // spelling or it would name a title that is gone.
  if (prog.lastTitleName == oldName) prog.lastTitleName = CountedString<40>(typed);
}

void UpdateTitleDescription(DbProgram& prog) {
  HelpTopicScope topic(prog.help, kTopicTitleDescription);
  const uint16_t number = PickExistingTitle(prog, "UPDATE TITLE DESCRIPTION").number;
  if (number == 0) return;
  EnterTitleDescription(prog, number, kDescriptionUpdate);
}

namespace {

// A hidden 20-character field in the start-up's password box, widened for
// the longer prompts. Esc gives nothing.
std::optional<std::string> ReadNewPassword(Screen& screen, const std::string& prompt) {
  Window box(screen, 18, 21, 62, 23, 1, Attr(kWhite, kBlack));
  screen.Write(19, 22, prompt, Attr(kWhite, kBlack));
  InputRequest req;
  req.field.col = 40;
  req.field.row = 22;
  req.field.width = static_cast<int>(kPasswordFieldLength);
  req.field.kind = FieldKind::kHidden;
  req.field.hiddenChar = 15;
  req.attr = Attr(kWhite, kBlack);
  screen.SetCursorShape(CursorShape::kNormal);
  InputResult in = Input(screen, req);
  screen.SetCursorShape(CursorShape::kHidden);
  if (in.endKey == key::kEsc) return std::nullopt;
  return in.text;
}

}  // namespace

// Asks for the current password unless none is set, then reads the new one twice and stores only
// the line PasswordLineFor makes of it. The typed texts are wiped as soon as they have served,
// before the results are acted on.
void ChangePassword(DbProgram& prog) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, kTopicChangePassword);
  if (!IsPasswordOff(prog.pointer.password)) {
    std::string typed = ReadPasswordInBox(screen);
    if (typed.empty()) return;  // Esc (or nothing typed): leave quietly
    const bool right = PasswordMatches(prog.pointer.password, typed);
    // Wiped before the result is looked at, so that the right and the wrong password both leave no
    // typed text here.
    WipePassword(&typed);
    if (!right) {
      ShowPasswordIncorrect(screen);
      return;
    }
  }
  std::optional<std::string> first = ReadNewPassword(screen, "New Password");
  if (!first) return;
  std::optional<std::string> second = ReadNewPassword(screen, "Repeat New Password");
  // After Esc at the second prompt the left side is false, which keeps the empty optional from
  // being dereferenced.
  const bool same = second && *first == *second;
  // This and the password line must be taken before the wipe below, which destroys the text they
  // come from. Two empty entries count as equal and switch the password off.
  const bool off = first->empty();
  std::string line;
  if (same) line = PasswordLineFor(*first);
  WipePassword(&*first);
  if (second) WipePassword(&*second);
  // Esc at the second prompt is acted on only now, so that the first entry has been wiped by then.
  if (!second) return;
  if (!same) {
    Notice(screen, " The two entries differ: password not changed ", true);
    return;
  }
  // Only this line changes; everything else is written back as the file holds it.
  const DataFiles files = prog.files();
  PointerSettings onDisk = SettingsToRewrite(prog);
  onDisk.password = line;
  WritePointerFile(files, &onDisk);
  // Memory follows the file, so the next change in this run asks for the new password.
  prog.pointer.password = onDisk.password;
  Notice(screen, off ? " Password switched off " : " Password changed ", false);
}

// Shows the settings in a form and repeats it until collect accepts all fields. Nothing in prog is
// assigned here until the form has ended with something other than Esc and every value has passed.
void PrinterOptionsSetup(DbProgram& prog) {
  Screen& screen = prog.screen;
  HelpTopicScope topic(prog.help, kTopicOptionsSetup);
  // The port is taken with the other settings: Esc on the form keeps the old one.
  const auto port = static_cast<uint8_t>(SelectPrinter(screen, prog.help, prog.printer));

  const Attr panel = DialogPanelAttr(screen);
  Window win(screen, 8, 3, 73, 23, 9, panel);
  screen.WriteCentred(4, "PRINTER / OPTIONS SETUP", panel);
  screen.HLine(9, 72, 5, true, panel);
  screen.Write(11, 6, "Printer port:  LPT" + std::to_string(port), panel);
  screen.Write(11, 8, "Skip every confirmation (Y/N)", panel);
  screen.Write(11, 9, "Equal entries: A = add up, S = keep apart", panel);
  screen.Write(11, 10, "Tall screen in the edit routine (Y/N)", panel);
  screen.Write(11, 12, "Condition factors (0 to 9.99):", panel);

  Form form(screen);
  form.SetColours(Attr(kBlack, kLightGrey), Attr(kYellow, panel.bg));
  form.SetMessageRow(22, panel);
  // Returns what form.Add gives for the field, which later serves to read its text and to put the
  // user back on it.
  auto flagField = [&](int row, char value, FieldKind kind, const char* message) {
    FieldDef f;
    f.col = 62;
    f.row = row;
    f.width = 1;
    f.kind = kind;
    f.value = std::string(1, value);
    f.message = message;
    return form.Add(f);
  };
  const int noConfirm =
      flagField(8, prog.noConfirmMode, FieldKind::kYesNo, "Y: questions are answered yes");
  // Whatever is not S is shown as A. The change is later judged against this shown letter, not the
  // stored one: a stored X appears as A, and if left alone it is still X in the file.
  const char equalShown = prog.pointer.KeepEqualEntriesApart == 'S' ? 'S' : 'A';
  const int equal =
      flagField(9, equalShown, FieldKind::kUpper, "A: equal entries add up, S: kept apart by cost");
  const char tallShown = prog.pointer.extendedScreen == 'Y' ? 'Y' : 'N';
  const int tall = flagField(10, tallShown, FieldKind::kYesNo, "Y: 43 or 50 rows where they fit");
  // Both arrays are indexed by the grade number itself, hence the extra element.
  int factorField[kGradeCount + 1] = {};
  std::string shown[kGradeCount + 1];
  for (int g = kFirstGrade; g <= kLastGrade; ++g) {
    // Two columns of seven: grade 7 lands at column 13, row 19, and grade 8 at column 43, row 13.
    const int col = g <= 7 ? 13 : 43;
    const int row = 13 + (g - 1) % 7;
    screen.Write(col, row, ConditionCode(g) + " " + ConditionName(g), panel);
    FieldDef f;
    f.col = col + 18;
    f.row = row;
    f.width = 5;
    f.kind = FieldKind::kText;
    // The text is kept so that collect can tell an untouched factor from an edited one.
    shown[g] = FactorFieldText(prog.pointer.conditionFactors[g]);
    f.value = shown[g];
    f.message = "Factor of the near-mint value for " + ConditionName(g);
    factorField[g] = form.Add(f);
  }
  screen.WriteCentred(21, "F10 = save    Esc = leave unchanged", panel);

  // A field's value, or the grade whose factor text is wrong.
  auto collect = [&](OptionEdits* edits) -> int {
    const std::string e = form.Text(equal);
    if (e != "A" && e != "S") return equal;
    edits->keepEqualEntriesApart = e[0];
    edits->keepEqualChanged = e[0] != equalShown;
    edits->extendedScreen = form.Text(tall) == "Y" ? 'Y' : 'N';
    edits->extendedScreenChanged = edits->extendedScreen != tallShown;
    for (int g = kFirstGrade; g <= kLastGrade; ++g) {
      const std::string text = form.Text(factorField[g]);
      double v = 0;
      // Parsing the shown text would round the value: a stored 0.3333 appears as 0.333 and must
      // remain 0.3333 when nobody edits it.
      if (text == shown[g]) {
        v = prog.pointer.conditionFactors[g];  // untouched: keep every digit
      } else if (!ParseFactorField(text, &v) || (g == kFirstGrade && v == 0)) {
        // Gives back the form field, not the grade, since the caller hands the result to refuse
        // and then to form.Run.
        return factorField[g];
      }
      edits->factors[g] = v;
    }
    return -1;
  };
  auto refuse = [&](int field) {
    screen.WarningBeep();
    Notice(screen,
           field == equal ? " Type A or S "
           : field == factorField[kFirstGrade]
               ? " A factor from 0.001 to 9.99 for Mint (0 would reset all factors) "
               : " A factor from 0 to 9.99, at most three decimals ",
           false);
  };

  int start = 0;
  OptionEdits edits;
  for (;;) {
    screen.SetCursorShape(CursorShape::kNormal);
    const int end = form.Run(start);
    screen.SetCursorShape(CursorShape::kHidden);
    if (end == key::kEsc) return;
    // A negative result means that every field was accepted. A refused pass may leave edits partly
    // filled, which does no harm because an accepted pass sets all its members again.
    const int bad = collect(&edits);
    if (bad < 0) break;
    refuse(bad);
    start = bad;
  }

  // The port and the confirmation mode go into the program state only; OptionEdits has no members
  // for them.
  prog.printer.printerPort = port;
  prog.noConfirmMode = form.Text(noConfirm) == "Y" ? 'Y' : 'N';
  const DataFiles files = prog.files();
  // Starting from the file's own settings keeps the password and whatever else this form does not
  // edit.
  PointerSettings settings = ApplyOptionEdits(SettingsToRewrite(prog), edits);
  WritePointerFile(files, &settings);
  // The same conditions as in ApplyOptionEdits, so that an unedited letter stays as it was in
  // memory as well as on disk.
  if (edits.keepEqualChanged) prog.pointer.KeepEqualEntriesApart = edits.keepEqualEntriesApart;
  prog.pointer.conditionFactors = edits.factors;
  if (edits.extendedScreenChanged) prog.pointer.extendedScreen = edits.extendedScreen;
  // The inventory holds its own flag for this mode, which must be set again whenever the letter
  // may have changed.
  prog.inv.keepEqualEntriesApart = prog.pointer.KeepEqualEntriesApart == 'S';
}

}  // namespace norva
