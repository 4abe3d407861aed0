// Input fields and forms, on the ncurses form library.
//
// A Form is a set of fields at screen positions. Run() edits them until Esc
// (abandon: the current field is not checked) or F10 (accept: the current
// field is checked first). Enter, Tab and Down go to the next field, Up and
// Shift-Tab to the previous one, wrapping; a field may name other neighbours.
// In-field keys: Left, Right, Home, End, Backspace, Del, Ins (insert/overtype).
// Backspace with nothing before the cursor does nothing: only the keys above
// move between fields, so the field keys go to is always the current one.
// Number fields are checked when the cursor leaves them; a wrong value is
// refused with a message on the message row and the beep, and the cursor
// stays. A key that a field cannot take is refused with the short beep.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screen/attr.h"

namespace norva {

class Screen;

enum class FieldKind {
  kText,     // any character
  kUpper,    // any character, letters a-z turned to capitals (picture "!")
  kHidden,   // any character, each shown as hiddenChar
  kInteger,  // digits only (picture "#"), a whole number in [min, max]
  kAmount,   // digits and one decimal point, at most 2 decimals, in [min, max]
  kYesNo,    // one character, Y or N (y/n typed become capitals)
};

struct FieldDef {
  int col = 1;  // screen position of the first character
  int row = 1;
  int width = 1;      // characters shown
  int maxLength = 0;  // characters held; 0 = width (more than width scrolls)
  FieldKind kind = FieldKind::kText;
  std::string value;  // starting text (bytes of the PC character set)
  // Number fields: the range, and whether an empty field counts as 0 (and 0
  // shows as empty). A value outside the range is refused on leaving.
  double min = 0;
  double max = 0;
  bool emptyIsZero = true;
  char hiddenChar = '*';
  // Shown centred on the form's message row while the cursor is in the field.
  std::string message;
  // Neighbours for the cursor keys (field indexes); -1 = the next/previous
  // field in order.
  int up = -1;
  int down = -1;
  // Free for the caller (a help topic, for instance).
  int tag = 0;
};

// Field pictures: "!!!!!!!" upper case, "####" whole number, "########" amount.
FieldDef FieldFromPicture(int col, int row, const std::string& picture);

// "15" for 15.00, "12.5" for 12.50, "0.05"; "" for 0 when zeroAsEmpty.
std::string FormatAmount(double v, bool zeroAsEmpty);
// Parses an amount text (digits, one '.', up to 2 decimals); false if bad.
bool ParseAmount(const std::string& text, double* v);

class Form {
 public:
  // What a key hook decided: kUsed swallows the key, kPass lets the form
  // handle it as usual.
  enum class KeyResult { kUsed, kPass };
  // Called with every key before the form sees it (not for Esc).
  using KeyHook = std::function<KeyResult(Form&, int key)>;
  // Called when the cursor leaves field `from` for field `to` (not when the
  // form ends). Returns the field to go to (to, or another one).
  using LeaveHook = std::function<int(Form&, int from, int to)>;
  // Called when the cursor enters a field (also the first one).
  using EnterHook = std::function<void(Form&, int field)>;

  explicit Form(Screen& screen);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Adds a field; returns its index (0, 1, ...). Fields are entered in the
  // order added.
  int Add(const FieldDef& def);
  int Count() const;
  const FieldDef& Def(int field) const;

  // Colours of fields: the field being edited and the others.
  void SetColours(Attr active, Attr inactive);
  // Row of the per-field messages (0: none) and their colours.
  void SetMessageRow(int row, Attr attr);
  // Enter on the last field ends the form (as accepted) instead of wrapping;
  // single-field inputs end on Enter this way.
  void SetEnterEnds(bool ends);
  // F10 accepts (default on).
  void SetF10Accepts(bool accepts);
  // Esc abandons (default on); when off Esc is refused.
  void SetEscAllowed(bool allowed);
  void SetKeyHook(KeyHook hook);
  void SetLeaveHook(LeaveHook hook);
  void SetEnterHook(EnterHook hook);

  // Field contents as text (without trailing blanks) and as numbers.
  std::string Text(int field) const;
  void SetText(int field, const std::string& text);
  long IntValue(int field) const;
  double AmountValue(int field) const;
  void SetInt(int field, long v);
  void SetAmount(int field, double v);
  // Checks a number field's text against its kind and range; on failure
  // fills *message with the refusal text.
  bool Check(int field, std::string* message) const;

  int Current() const;
  // Moves the cursor to a field (from a hook: takes effect after it).
  void GoTo(int field);
  // Draws every field again from its contents (after SetText from a hook).
  void Redraw();
  // Ends the form from a hook as if this key (kEsc or kF10) had ended it.
  void End(int key);

  // Edits from field `start` until Esc, F10 or (SetEnterEnds) Enter on the
  // last field. Returns key::kEsc, key::kF10 or key::kEnter. The texts stay
  // on the screen afterwards, in the inactive colours.
  int Run(int start = 0);

  Screen& screen() { return screen_; }

  struct Impl;

 private:
  Screen& screen_;
  std::unique_ptr<Impl> impl_;
};

// Single-field input: reads one field and reports the end key.
struct InputResult {
  std::string text;   // the field's text, trailing blanks removed
  int endKey = 0;     // key::kEnter or key::kEsc (or kF10 when allowed)
  double number = 0;  // kInteger / kAmount: the value
};
struct InputRequest {
  FieldDef field;
  Attr attr{kBlack, kLightGrey};  // field colours while editing
  bool f10Ends = false;
};
InputResult Input(Screen& screen, const InputRequest& request);

// Yes/no question: writes prompt at (col,row) in attr and reads a
// one-character Y/N field right after it, starting with the given answer.
// The answer is yes when the field holds "Y" when Enter accepts it; Esc
// counts as no.
bool AskYesNo(Screen& screen, int col, int row, const std::string& prompt, Attr attr,
              bool startYes);

}  // namespace norva
