/*
 * Runs the form in which one issue entry is added or edited. IssueEntryForm builds an EntryForm
 * for each round; its Run draws the frame, adds the fields and hands control to the form kit,
 * which calls back into OnKey, OnLeave and the enter hook. The entry itself lives in prog.form,
 * and the field texts are a working copy: Store carries one field into that state, RedrawFields
 * carries the whole state back. A field therefore has to be stored before a redraw if its typed
 * text is to survive.
 */
#include "dbprog/issue_form.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "dbprog/creator_list.h"
#include "dbprog/looks.h"
#include "help/help.h"
#include "screen/form.h"
#include "screen/help_key_line.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "startup/condition_grades.h"

namespace norva {
namespace {

// Limits both what the money fields accept and what NearMintValueFor returns; "99999.99" just
// fills their width of 8.
constexpr double kMoneyMax = 99999.99;

// The order matters: the creator fields come last and follow the order of the entry's creators
// array, and PickCreatorFor uses a Field as an index into kLayout, which must list the same fields
// in the same order.
enum class Field {
  kType,
  kIssue,
  kTo,
  kCondition,
  kNearMint,
  kValue,
  kCost,
  kQuantity,
  kComments,
  kWriter,
  kCover1,
  kCover2,
  kPencil1,
  kPencil2,
  kInker1,
  kInker2,
};

constexpr bool IsCreatorField(Field f) { return f >= Field::kWriter; }
// Valid for creator fields only: kPencil1 is 12 and kWriter 9, so PENCIL1 is slot 3.
constexpr size_t CreatorSlot(Field f) {
  return static_cast<size_t>(static_cast<int>(f) - static_cast<int>(Field::kWriter));
}

// Rows count from the bottom so that the form keeps to the screen's lower edge at any height: 11
// is row 14 of 25 and row 39 of 50.
struct FieldLayout {
  Field field;
  std::string_view label;
  int labelCol;
  int rowFromBottom;  // the row is R minus this
  int fieldCol;
  HelpTopicNumber topic;
  std::string_view message;
};

constexpr std::string_view kConditionMessage = "<<   F4 = Pop-Up Condition List    >>";
constexpr std::string_view kWriterMessage = "<<   F4 = List of writers/authors   >>";
constexpr std::string_view kCoverMessage = "<<   F4 = List of cover artists   >>";
constexpr std::string_view kPencilMessage = "<<   F4 = List of pencilers   >>";
constexpr std::string_view kInkerMessage = "<<   F4 = List of inkers   >>";

// In the order of the cursor; TO only in add mode.
constexpr FieldLayout kLayout[] = {
    {Field::kType, "TYPE:", 3, 11, 9, kTopicFieldType, ""},
    {Field::kIssue, "ISSUE:", 21, 11, 28, kTopicFieldIssue, ""},
    {Field::kTo, "TO:", 34, 11, 38, kTopicFieldTo, ""},
    {Field::kCondition, "CONDITION:                 ", 3, 9, 14, kTopicFieldCondition,
     kConditionMessage},
    {Field::kNearMint, "N/MINT:", 3, 7, 11, kTopicFieldNearMint, ""},
    {Field::kValue, "VALUE:", 21, 7, 28, kTopicFieldValue, ""},
    {Field::kCost, "COST:", 3, 5, 9, kTopicFieldCost, ""},
    {Field::kQuantity, "QUANTITY:", 21, 5, 31, kTopicFieldQuantity, ""},
    {Field::kComments, "COMMENTS:", 3, 3, 13, kTopicFieldComments, ""},
    {Field::kWriter, "WRITER:", 46, 11, 54, kTopicFieldCreators, kWriterMessage},
    {Field::kCover1, "COVER1:", 46, 10, 54, kTopicFieldCreators, kCoverMessage},
    {Field::kCover2, "COVER2:", 46, 9, 54, kTopicFieldCreators, kCoverMessage},
    {Field::kPencil1, "PENCIL1:", 45, 8, 54, kTopicFieldCreators, kPencilMessage},
    {Field::kPencil2, "PENCIL2:", 45, 7, 54, kTopicFieldCreators, kPencilMessage},
    {Field::kInker1, "INKER1:", 46, 6, 54, kTopicFieldCreators, kInkerMessage},
    {Field::kInker2, "INKER2:", 46, 5, 54, kTopicFieldCreators, kInkerMessage},
};

constexpr std::string_view kAddKeyLine = "ESC=Abort            F9=Copy Last            F10=Accept";
constexpr std::string_view kEditKeyLine =
    "ESC=Abort      F1=Help      F2=Restore      F3=Delete      F10=Accept";

// The number limits also protect the casts in Store: 9999 fits the 16-bit issue number, and 255 is
// the most the 8-bit quantity can hold.
FieldDef MakeDef(const FieldLayout& l, int rows) {
  FieldDef d;
  d.col = l.fieldCol;
  d.row = rows - l.rowFromBottom;
  d.message = std::string(l.message);
  // The tag carries the help topic; the enter hook set in Run copies it to HelpTopic when the
  // cursor enters the field.
  d.tag = l.topic;
  switch (l.field) {
    case Field::kType:
      d.width = 7;
      d.kind = FieldKind::kUpper;
      break;
    case Field::kIssue:
    case Field::kTo:
      d.width = 4;
      d.kind = FieldKind::kInteger;
      d.max = 9999;
      break;
    case Field::kCondition:
      d.width = 2;
      d.kind = FieldKind::kInteger;
      d.min = kFirstGrade;
      d.max = kLastGrade;
      d.emptyIsZero = false;
      break;
    case Field::kNearMint:
    case Field::kValue:
    case Field::kCost:
      d.width = 8;
      d.kind = FieldKind::kAmount;
      d.max = kMoneyMax;
      break;
    case Field::kQuantity:
      d.width = 3;
      d.kind = FieldKind::kInteger;
      d.min = 1;
      d.max = 255;
      break;
    case Field::kComments:
      d.width = 60;
      d.kind = FieldKind::kText;
      break;
    default:
      d.width = 23;
      d.kind = FieldKind::kText;
      break;
  }
  return d;
}

// Shows 0 as an empty field. CONDITION does not use this, so a deleted entry shows its grade as
// "0".
std::string IntText(long v) { return v == 0 ? std::string() : std::to_string(v); }

// One run of the form: the field table of the mode and the state it edits.
class EntryForm {
 public:
  // Leaving TO out in edit mode shifts the indexes behind it: CONDITION is index 3 in add mode but
  // 2 in edit mode. Go through FieldAt and IndexOf instead of casting between an index and a
  // Field.
  EntryForm(DbProgram& prog, FormMode mode) : prog_(prog), mode_(mode), form_(prog.screen) {
    for (const FieldLayout& l : kLayout) {
      if (l.field == Field::kTo && mode_ != FormMode::kAdd) continue;
      layout_.push_back(&l);
    }
  }

  int Run();

 private:
  int Rows() const { return prog_.screen.Rows(); }
  Field FieldAt(int index) const { return layout_.at(static_cast<size_t>(index))->field; }
  // Gives -1 for a field the mode does not have, which can only be TO in edit mode.
  int IndexOf(Field f) const {
    for (size_t i = 0; i < layout_.size(); ++i) {
      if (layout_[i]->field == f) return static_cast<int>(i);
    }
    return -1;
  }

  void DrawFrame();
  void DrawConditionName();
  void RebuildCreatorDisplay();
  std::string TextOf(Field f) const;
  void RedrawFields();
  void Store(int index);
  bool TypedDeleteMark(int index) const;
  void RefuseDeleteMark();

  Form::KeyResult OnKey(int key);
  int OnLeave(int from, int to);
  bool CheckRangeOnAccept();
  void PickCreatorFor(Field f);

  DbProgram& prog_;
  FormMode mode_;
  Form form_;
  std::vector<const FieldLayout*> layout_;
  // The credits' names as shown. The entry holds only creator numbers, so this has to be rebuilt
  // after a credit changes and before the fields are redrawn.
  std::array<CountedString<23>, kCreatorSlots> display_;
  // Lives as long as the EntryForm, so the form is still on the screen while IssueEntryForm asks
  // for confirmation.
  std::optional<Window> window_;
  Attr labels_;
  // Tells Run not to store the current field after F10, which would put its text back into the
  // emptied entry.
  bool acceptedDeleted_ = false;
};

// Takes the bottom 15 rows, 11 to 25 on a screen of 25. It also sets labels_, which Run needs
// afterwards for the message row.
void EntryForm::DrawFrame() {
  Screen& screen = prog_.screen;
  const int r = Rows();
  labels_ = kDbLooks.For(screen).formLabels;
  const Attr titleAttr = kDbLooks.For(screen).formTitle;
  window_.emplace(screen, 1, r - 14, 80, r, 4, labels_);
  screen.WriteCentred(r - 13, "\"" + prog_.currentTitleName.str() + "\"", titleAttr);
  screen.HLine(2, 79, r - 12, false, labels_);
  screen.HLine(2, 79, r - 2, false, labels_);
  screen.WriteCentred(r - 1, mode_ == FormMode::kAdd ? kAddKeyLine : kEditKeyLine, labels_);
  if (mode_ == FormMode::kAdd) WriteHelpKeyLine(screen);
  for (const FieldLayout* l : layout_)
    screen.Write(l->labelCol, r - l->rowFromBottom, l->label, labels_);
  screen.Write(42, r - 4, ".", labels_);
}

void EntryForm::DrawConditionName() {
  std::string name = ConditionName(prog_.form.workEntry.condition);
  // The fixed width lets a short name wipe out the rest of a longer one shown before it.
  name.resize(12, ' ');
  prog_.screen.Write(17, Rows() - 9, "= " + name, Attr(kLightGrey, kBlack));
}

void EntryForm::RebuildCreatorDisplay() {
  for (size_t i = 0; i < kCreatorSlots; ++i) {
    display_[i] = CreatorDisplayName(prog_.creators, prog_.form.workEntry.creators[i]);
  }
}

// The reverse of Store, except that creator fields come from display_ and not from the entry.
std::string EntryForm::TextOf(Field f) const {
  const IssueFormState& s = prog_.form;
  const IssueEntry& e = s.workEntry;
  switch (f) {
    case Field::kType:
      return e.type.str();
    case Field::kIssue:
      return IntText(e.issueNumber);
    case Field::kTo:
      return IntText(s.rangeEnd);
    case Field::kCondition:
      return std::to_string(e.condition);
    case Field::kNearMint:
      return FormatFormMoney(s.nearMintValue);
    case Field::kValue:
      return FormatFormMoney(e.value.ToDouble());
    case Field::kCost:
      return FormatFormMoney(e.cost.ToDouble());
    case Field::kQuantity:
      return IntText(e.quantity);
    case Field::kComments:
      return e.comment.str();
    default:
      return display_[CreatorSlot(f)].str();
  }
}

// Overwrites the text of every field, the current one included, with what the state holds.
void EntryForm::RedrawFields() {
  for (int i = 0; i < form_.Count(); ++i) form_.SetText(i, TextOf(FieldAt(i)));
  form_.Redraw();
}

// The field's text into the state; the kit has checked number fields.
// Creator fields keep their credits: what was typed there is discarded.
void EntryForm::Store(int index) {
  IssueFormState& s = prog_.form;
  IssueEntry& e = s.workEntry;
  switch (FieldAt(index)) {
    case Field::kType:
      e.type.Assign(form_.Text(index));
      break;
    case Field::kIssue:
      e.issueNumber = static_cast<uint16_t>(form_.IntValue(index));
      break;
    case Field::kTo:
      s.rangeEnd = static_cast<uint16_t>(form_.IntValue(index));
      break;
    case Field::kCondition:
      e.condition = static_cast<uint8_t>(form_.IntValue(index));
      break;
    case Field::kNearMint:
      s.nearMintValue = form_.AmountValue(index);
      break;
    case Field::kValue:
      e.value = Real48::FromDouble(form_.AmountValue(index));
      break;
    case Field::kCost:
      e.cost = Real48::FromDouble(form_.AmountValue(index));
      break;
    case Field::kQuantity:
      e.quantity = static_cast<uint8_t>(form_.IntValue(index));
      break;
    case Field::kComments:
      e.comment.Assign(form_.Text(index));
      break;
    default:
      break;
  }
}

// "*DELETE" typed into TYPE would store the entry as a free record; only F3
// may mark an entry deleted.
bool EntryForm::TypedDeleteMark(int index) const {
  return FieldAt(index) == Field::kType && form_.Text(index) == kDeletedMark &&
         !prog_.form.workEntry.IsDeleted();
}

void EntryForm::RefuseDeleteMark() {
  prog_.screen.WarningBeep();
  // Add mode has no F3: there the mark is simply no type.
  prog_.screen.WriteCentred(Rows(),
                            mode_ == FormMode::kEdit
                                ? "  \"*DELETE\" is no type: press F3 to delete an entry  "
                                : "  \"*DELETE\" is no type  ",
                            Attr(kYellow, kRed));
  prog_.screen.Delay(1500);
  // Brings back the type last stored; the typed mark never reached the entry.
  form_.SetText(form_.Current(), prog_.form.workEntry.type.str());
  form_.Redraw();
}

// Returns the field the cursor goes to: `from` holds it where it is, another index than `to`
// redirects it. The mark is tested before Store, since once stored it would make the entry a
// deleted one.
int EntryForm::OnLeave(int from, int to) {
  if (TypedDeleteMark(from)) {
    RefuseDeleteMark();
    return from;
  }
  Store(from);
  IssueFormState& s = prog_.form;
  switch (FieldAt(from)) {
    case Field::kCondition:
      // A new grade changes only the name beside it; VALUE is computed when the cursor leaves
      // N/MINT.
      DrawConditionName();
      break;
    case Field::kNearMint:
      // 0 means no near-mint value was given, and VALUE stays as typed. Any other amount stays in
      // force, so each time the cursor leaves N/MINT it replaces a VALUE typed by hand.
      if (s.nearMintValue != 0) {
        s.workEntry.value = Real48::FromDouble(NearMintValueFor(
            prog_.pointer.conditionFactors, s.workEntry.condition, s.nearMintValue));
      }
      RedrawFields();
      break;
    case Field::kTo: {
      RangeCheck check = CheckIssueRange(s.workEntry.issueNumber, s.rangeEnd);
      if (check == RangeCheck::kAccepted) break;
      prog_.screen.WarningBeep();
      // Both refusals drop the end of the run. One below ISSUE lets the cursor go on; one too long
      // sends it back to ISSUE, as either number may be the wrong one.
      s.rangeEnd = 0;
      if (check == RangeCheck::kTooLong) {
        prog_.help.ShowTopic(kTopicIssueRangeTooLong);
        to = IndexOf(Field::kIssue);
      }
      RedrawFields();
      break;
    }
    default:
      // Store kept nothing of what was typed here, so the redraw puts the name of the unchanged
      // credit back.
      if (IsCreatorField(FieldAt(from))) {
        RebuildCreatorDisplay();
        RedrawFields();
      }
      break;
  }
  return to;
}

// The TO checks also hold when F10 ends the form: in TO itself, or after
// ISSUE was lowered below a run already typed. Returns false when the
// range was reset and the form goes on.
bool EntryForm::CheckRangeOnAccept() {
  if (mode_ != FormMode::kAdd) return true;
  IssueFormState& s = prog_.form;
  const int current = form_.Current();
  // The current field is not stored yet, so its number is read from the form; the other one comes
  // from the state.
  uint16_t issue = s.workEntry.issueNumber;
  uint16_t rangeEnd = s.rangeEnd;
  if (FieldAt(current) == Field::kIssue) issue = static_cast<uint16_t>(form_.IntValue(current));
  if (FieldAt(current) == Field::kTo) rangeEnd = static_cast<uint16_t>(form_.IntValue(current));
  RangeCheck check = CheckIssueRange(issue, rangeEnd);
  if (check == RangeCheck::kAccepted) return true;
  // Below ISSUE elsewhere than in TO yields one issue; nothing to reset.
  if (check == RangeCheck::kBelowIssue && FieldAt(current) != Field::kTo) return true;
  // Stores first so that the redraw keeps what was typed in the current field. The reset has to
  // follow: if that field is TO, Store has just written the refused number to rangeEnd.
  Store(current);
  prog_.screen.WarningBeep();
  s.rangeEnd = 0;
  if (check == RangeCheck::kTooLong) {
    prog_.help.ShowTopic(kTopicIssueRangeTooLong);
    form_.GoTo(IndexOf(Field::kIssue));
  }
  RedrawFields();
  return false;
}

void EntryForm::PickCreatorFor(Field f) {
  // Indexes kLayout, not layout_, because only the full table matches the numbering of Field in
  // both modes.
  const int row = Rows() - kLayout[static_cast<int>(f)].rowFromBottom;
  const CreatorPick pick = PickCreator(prog_, row, true);
  uint16_t& credit = prog_.form.workEntry.creators[CreatorSlot(f)];
  if (pick.endKey != key::kEsc) {
    // A pick of 2 clears the credit and a higher number becomes the credit; 0 and 1 leave it
    // alone, as Esc does.
    if (pick.creator == 2) {
      credit = 0;
    } else if (pick.creator > 2) {
      credit = pick.creator;
    }
  }
  RebuildCreatorDisplay();
  RedrawFields();
}

// kUsed means the key is dealt with here, kPass leaves it to the form kit. A case left by break
// reaches the beep at the end: the key has no job in this mode or field.
Form::KeyResult EntryForm::OnKey(int k) {
  IssueFormState& s = prog_.form;
  const Field field = FieldAt(form_.Current());
  switch (k) {
    case key::kF1:
      // The help hook of the screen has shown the field's topic, which the
      // enter hook keeps in HelpTopic.
      return Form::KeyResult::kUsed;
    case key::kF2:
    case key::kF9: {
      // True for F2 in edit mode and F9 in add mode; the two other pairings beep.
      const bool handled = (k == key::kF2) == (mode_ == FormMode::kEdit);
      if (!handled) break;
      const IssueEntry& from = k == key::kF2 ? s.editedEntry : s.lastEntry;
      IssueEntry& e = s.workEntry;
      const uint16_t title = e.titleNumber;  // the copy brings every field but this
      e = from;
      e.titleNumber = title;
      // Cleared so that moving through N/MINT does not compute a new VALUE over the copied one.
      s.nearMintValue = 0;
      RebuildCreatorDisplay();
      RedrawFields();
      DrawConditionName();
      return Form::KeyResult::kUsed;
    }
    case key::kF3:
      if (mode_ != FormMode::kEdit) break;
      // Only the form's working entry changes here; the deletion is accepted with F10.
      s.workEntry = DeletedIssueEntry();
      RebuildCreatorDisplay();
      RedrawFields();
      DrawConditionName();
      return Form::KeyResult::kUsed;
    case key::kF4:
      if (field == Field::kCondition) {
        s.workEntry.condition =
            static_cast<uint8_t>(PickCondition(prog_.screen, prog_.help, 2, 14, Rows() - 21));
        DrawConditionName();
        // Refreshes CONDITION alone; no other field depends on the grade until the cursor leaves
        // N/MINT.
        form_.SetText(form_.Current(), TextOf(field));
        form_.Redraw();
        return Form::KeyResult::kUsed;
      }
      if (IsCreatorField(field)) {
        PickCreatorFor(field);
        return Form::KeyResult::kUsed;
      }
      break;
    case key::kF10: {
      const int current = form_.Current();
      // Marked by F3 (and TYPE not typed over since): accepted as the deleted
      // entry whatever the other fields hold now.
      if (s.workEntry.IsDeleted() &&
          (field != Field::kType || form_.Text(current) == kDeletedMark)) {
        s.workEntry = DeletedIssueEntry();
        acceptedDeleted_ = true;
        form_.End(key::kF10);
        return Form::KeyResult::kUsed;
      }
      // The stored quantity decides before the kit looks at the current field.
      if (s.workEntry.quantity < 1) {
        prog_.help.ShowTopic(kTopicQuantityNeeded);
        return Form::KeyResult::kUsed;
      }
      std::string refusal;
      // A number the kit refuses keeps the cursor; let it say so.
      if (!form_.Check(current, &refusal)) return Form::KeyResult::kPass;
      if (TypedDeleteMark(current)) {
        RefuseDeleteMark();
        return Form::KeyResult::kUsed;
      }
      // Comes last because it converts the current field's text to a number, which form_.Check
      // must have accepted first.
      if (!CheckRangeOnAccept()) return Form::KeyResult::kUsed;
      return Form::KeyResult::kPass;
    }
    default:
      return Form::KeyResult::kPass;
  }
  prog_.screen.ShortBeep();
  return Form::KeyResult::kUsed;
}

// The order counts: DrawFrame sets the label colour for the message row, and the fields must be
// added and the creator names built before RedrawFields fills them in.
int EntryForm::Run() {
  // The fields set their own topics as the cursor enters them.
  HelpTopicScope topic(prog_.help, kTopicNone);
  DrawFrame();
  const int r = Rows();
  // Added in the order of layout_, so that the form's field index is also the index into layout_,
  // as FieldAt expects.
  for (const FieldLayout* l : layout_) form_.Add(MakeDef(*l, r));
  form_.SetMessageRow(r, labels_);
  form_.SetEscAllowed(true);
  form_.SetF10Accepts(true);
  DrawConditionName();
  RebuildCreatorDisplay();
  RedrawFields();

  form_.SetKeyHook([this](Form&, int k) { return OnKey(k); });
  form_.SetLeaveHook([this](Form&, int from, int to) { return OnLeave(from, to); });
  form_.SetEnterHook([this](Form&, int field) {
    prog_.help.HelpTopic = static_cast<HelpTopicNumber>(form_.Def(field).tag);
  });

  int end = form_.Run(0);
  // F10 can end the form with the cursor still in a field, so that field's text is taken over
  // here.
  if (end == key::kF10 && !acceptedDeleted_) Store(form_.Current());
  return end == key::kF10 ? key::kF10 : key::kEsc;
}

}  // namespace

std::string FormatFormMoney(double value) { return FormatAmount(value, true); }

double NearMintValueFor(const ConditionFactors& factors, int grade, double nearMint) {
  // A deleted entry has no grade; its value is the near-mint value itself.
  double factor = IsValidGrade(grade) ? factors[grade] : 1.0;
  // Rounds to whole cents, halves upwards: 10.25 at a factor of 0.5 is 5.125 and becomes 5.13. A
  // larger result than the VALUE field accepts is held at the limit.
  double v = std::round(nearMint * factor * 100.0) / 100.0;
  return v > kMoneyMax ? kMoneyMax : v;
}

// An end of 0 means a single issue. A run may cover 100 issues: 1 to 100 differs by 99 and passes,
// 1 to 101 is too long. The test for an end below ISSUE must come first, as its negative
// difference would pass the length test.
RangeCheck CheckIssueRange(uint16_t issueNumber, uint16_t rangeEnd) {
  if (rangeEnd == 0) return RangeCheck::kAccepted;
  if (rangeEnd < issueNumber) return RangeCheck::kBelowIssue;
  if (rangeEnd - issueNumber >= 100) return RangeCheck::kTooLong;
  return RangeCheck::kAccepted;
}

// Sets only the type and leaves the rest at its defaults, the title number included.
IssueEntry DeletedIssueEntry() {
  IssueEntry e;
  e.type = CountedString<7>(kDeletedMark);
  return e;
}

int IssueEntryForm(DbProgram& prog, FormMode mode, const std::function<bool()>& confirmed) {
  for (;;) {
    // Each round starts with a new EntryForm, but the entry stays in prog.form, so a form that was
    // not confirmed comes back with its contents.
    EntryForm form(prog, mode);
    if (form.Run() != key::kF10) return key::kEsc;
    if (!confirmed || confirmed()) return key::kF10;
    if (mode == FormMode::kAdd) prog.form.rangeEnd = 0;
  }
}

}  // namespace norva
