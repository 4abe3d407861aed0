// One run of a Form: placing it on the screen, moving between fields under
// the leave and enter rules, editing inside a field, and putting the screen
// back when it ends.
#include <form.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/form.h"
#include "screen/form_impl.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/screen_impl.h"

namespace norva {
namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The rectangle of the screen the fields cover (0-based), and the topmost
// window holding all of it, which the form is drawn on.
struct Area {
  int x1 = 0, y1 = 0, w = 0, h = 0;
  WINDOW* host = nullptr;
  int hostX = 0, hostY = 0;
};

Area FindArea(Screen& s, const std::vector<FieldDef>& defs) {
  int x1 = 1000, y1 = 1000, x2 = -1, y2 = -1;
  for (const FieldDef& d : defs) {
    x1 = std::min(x1, d.col - 1);
    y1 = std::min(y1, d.row - 1);
    x2 = std::max(x2, d.col - 1 + d.width - 1);
    y2 = std::max(y2, d.row - 1);
  }
  Area a;
  a.x1 = std::max(x1, 0);
  a.y1 = std::max(y1, 0);
  x2 = std::min(x2, Screen::kCols - 1);
  y2 = std::min(y2, s.Rows() - 1);
  a.w = x2 - a.x1 + 1;
  a.h = y2 - a.y1 + 1;
  a.host = s.impl().TopCovering(a.x1, a.y1, x2, y2, &a.hostX, &a.hostY);
  return a;
}

}  // namespace

class FormRun {
 public:
  FormRun(Form& form, Form::Impl& impl, Screen& screen)
      : form_(form), I(impl), s_(screen), n_(static_cast<int>(impl.defs.size())) {}
  ~FormRun() { Release(); }
  FormRun(const FormRun&) = delete;
  FormRun& operator=(const FormRun&) = delete;

  int Run(int start);

 private:
  // --- Placing and removing
  void Post(int start);
  std::vector<cchar_t> Cells() const;
  bool InField(int x, int y) const;
  void PutBack(const std::vector<cchar_t>& cells, bool fieldsToo);
  void Finish();
  // Frees the form and its fields; also when a hook or a key read throws.
  void Release();

  // --- Moving between fields
  const FieldDef& Def() const { return I.defs[static_cast<size_t>(I.current)]; }
  FIELD* Field() const { return I.fields[static_cast<size_t>(I.current)]; }
  void ShowMessage(const std::string& text, Attr attr);
  void Refuse(const std::string& message);
  void Colour(bool active);
  void Sync() { form_driver(I.form, REQ_VALIDATION); }
  void Enter(int field);
  bool Leave(int to);
  void EndIfValid(int withKey);
  void PlaceCursor();

  // --- Keys; each returns true when it took the key
  bool KeyHook(int k);
  bool FormKey(int k);
  void EditHidden(int k);
  void EditText(int k);
  bool Full();

  Form& form_;
  Form::Impl& I;
  Screen& s_;
  const int n_;
  Area area_;
};

void FormRun::Post(int start) {
  area_ = FindArea(s_, I.defs);
  I.host = area_.host;
  I.sub = derwin(I.host, area_.h, area_.w, area_.y1 - area_.hostY, area_.x1 - area_.hostX);
  // Posting a form wipes its subwindow; what lies between the fields is
  // kept and put back.
  std::vector<cchar_t> under = Cells();
  I.fields.assign(static_cast<size_t>(n_) + 1, nullptr);
  chtype inactive = s_.impl().CursesChtypeAttr(I.inactive);
  for (int i = 0; i < n_; ++i) {
    const FieldDef& d = I.defs[static_cast<size_t>(i)];
    FIELD* f = new_field(1, d.width, d.row - 1 - area_.y1, d.col - 1 - area_.x1, 0, 0);
    field_opts_off(f, O_AUTOSKIP | O_BLANK);
    if (d.maxLength > d.width) {
      field_opts_off(f, O_STATIC);
      set_max_field(f, d.maxLength);
    }
    set_field_back(f, inactive);
    set_field_fore(f, inactive);
    set_field_pad(f, ' ');
    const std::string& t = I.texts[static_cast<size_t>(i)];
    std::string shown = d.kind == FieldKind::kHidden ? std::string(t.size(), d.hiddenChar) : t;
    set_field_buffer(f, 0, ToTerminalText(s_, shown).c_str());
    I.fields[static_cast<size_t>(i)] = f;
  }
  I.form = new_form(I.fields.data());
  // The library would take Backspace at a field's start (and a new line) as
  // a move to the neighbour field behind our back, skipping the leave and
  // enter rules; with nothing before the cursor Backspace does nothing.
  form_opts_off(I.form, O_BS_OVERLOAD | O_NL_OVERLOAD);
  set_form_win(I.form, I.host);
  set_form_sub(I.form, I.sub);
  I.current = std::clamp(start, 0, n_ - 1);
  set_current_field(I.form, Field());
  post_form(I.form);
  PutBack(under, false);
  if (I.msgRow >= 1 && I.msgRow <= s_.Rows()) {
    I.msgSaved.clear();
    for (int c = 1; c <= Screen::kCols; ++c) I.msgSaved.push_back(s_.CellAt(c, I.msgRow));
  }
}

std::vector<cchar_t> FormRun::Cells() const {
  std::vector<cchar_t> cells(static_cast<size_t>(area_.w * area_.h));
  for (int y = 0; y < area_.h; ++y) {
    for (int x = 0; x < area_.w; ++x)
      mvwin_wch(I.sub, y, x, &cells[static_cast<size_t>(y * area_.w + x)]);
  }
  return cells;
}

bool FormRun::InField(int x, int y) const {
  for (const FieldDef& d : I.defs) {
    int fx = d.col - 1 - area_.x1;
    if (y == d.row - 1 - area_.y1 && x >= fx && x < fx + d.width) return true;
  }
  return false;
}

void FormRun::PutBack(const std::vector<cchar_t>& cells, bool fieldsToo) {
  for (int y = 0; y < area_.h; ++y) {
    for (int x = 0; x < area_.w; ++x) {
      if (!fieldsToo && InField(x, y)) continue;
      mvwadd_wch(I.sub, y, x, &cells[static_cast<size_t>(y * area_.w + x)]);
    }
  }
}

// Keeps what the fields show once the form is gone.
void FormRun::Finish() {
  Sync();
  for (int i = 0; i < n_; ++i) {
    if (I.defs[static_cast<size_t>(i)].kind == FieldKind::kHidden) continue;
    I.texts[static_cast<size_t>(i)] = form_.Text(i);
  }
  Colour(false);
  Sync();
  std::vector<cchar_t> shown = Cells();
  unpost_form(I.form);
  PutBack(shown, true);
  Release();
  ShowMessage("", I.msgAttr);
}

void FormRun::Release() {
  if (I.form != nullptr) {
    unpost_form(I.form);  // refused when not posted; harmless
    free_form(I.form);
    I.form = nullptr;
  }
  for (FIELD* f : I.fields) {
    if (f != nullptr) free_field(f);
  }
  I.fields.clear();
  if (I.sub != nullptr) delwin(I.sub);
  I.sub = nullptr;
}

void FormRun::ShowMessage(const std::string& text, Attr attr) {
  if (I.msgRow < 1 || I.msgSaved.empty()) return;
  for (int c = 1; c <= Screen::kCols; ++c) {
    const Cell& cell = I.msgSaved[static_cast<size_t>(c - 1)];
    s_.Write(c, I.msgRow, std::string(1, static_cast<char>(cell.ch)), cell.attr);
  }
  if (!text.empty()) s_.WriteCentred(I.msgRow, text, attr);
}

void FormRun::Refuse(const std::string& message) {
  ShowMessage(message, s_.IsColour() ? Attr(kWhite, kRed) : Attr(kBlack, kLightGrey));
  I.errorShown = true;
  s_.WarningBeep();
}

void FormRun::Colour(bool active) {
  chtype a = s_.impl().CursesChtypeAttr(active ? I.active : I.inactive);
  set_field_back(Field(), a);
  set_field_fore(Field(), a);
}

void FormRun::Enter(int field) {
  I.current = field;
  I.pastEnd = false;
  set_current_field(I.form, Field());
  Colour(true);
  if (Def().kind == FieldKind::kHidden) form_driver(I.form, REQ_END_FIELD);
  ShowMessage(Def().message, I.msgAttr);
  if (I.enterHook) I.enterHook(form_, field);
}

// Leaves the current field for `to`, checking it first; false if refused.
bool FormRun::Leave(int to) {
  Sync();
  std::string msg;
  if (!form_.Check(I.current, &msg)) {
    Refuse(msg);
    return false;
  }
  int target = to;
  I.gotoField = -1;
  if (I.leaveHook) target = I.leaveHook(form_, I.current, to);
  if (I.endKey != 0) return true;
  if (I.gotoField >= 0) target = I.gotoField;
  I.gotoField = -1;
  Colour(false);
  Enter(std::clamp(target, 0, n_ - 1));
  return true;
}

// Ends the form with the key once the current field passes its check.
void FormRun::EndIfValid(int withKey) {
  Sync();
  std::string msg;
  if (form_.Check(I.current, &msg)) {
    I.endKey = withKey;
  } else {
    Refuse(msg);
  }
}

void FormRun::PlaceCursor() {
  pos_form_cursor(I.form);
  int cy, cx, by, bx;
  getyx(I.sub, cy, cx);
  getbegyx(I.sub, by, bx);
  s_.PlaceCursor(bx + cx + 1, by + cy + 1);
}

int FormRun::Run(int start) {
  Post(start);
  CursorShapeKeeper cursor(s_, CursorShape::kNormal);
  Enter(I.current);
  I.endKey = 0;
  while (I.endKey == 0) {
    PlaceCursor();
    int k = s_.ReadKey();
    if (I.errorShown) {
      I.errorShown = false;
      ShowMessage(Def().message, I.msgAttr);
    }
    k = key::MouseAsKey(k);
    if (k >= key::kMouseUp && k <= key::kMouseRight) continue;
    if (KeyHook(k) || I.endKey != 0 || FormKey(k)) continue;
    if (Def().kind == FieldKind::kHidden) {
      EditHidden(k);
    } else {
      EditText(k);
    }
  }
  Finish();
  return I.endKey;
}

// The caller's hook sees every key but Esc first; a field it sends the
// cursor to is entered without the leave rules (it has decided).
bool FormRun::KeyHook(int k) {
  if (!I.keyHook || k == key::kEsc) return false;
  I.gotoField = -1;
  if (I.keyHook(form_, k) != Form::KeyResult::kUsed) return false;
  if (I.endKey == 0 && I.gotoField >= 0 && I.gotoField != I.current) {
    int to = I.gotoField;
    Sync();
    Colour(false);
    Enter(to);
  }
  I.gotoField = -1;
  return true;
}

// Keys that end the form or move between fields.
bool FormRun::FormKey(int k) {
  const FieldDef& d = Def();
  const int last = n_ - 1;
  const int next = I.current == last ? 0 : I.current + 1;
  const int previous = I.current == 0 ? last : I.current - 1;
  switch (k) {
    case key::kEsc:
      if (I.esc) {
        Sync();
        I.endKey = key::kEsc;
      } else {
        s_.ShortBeep();
      }
      return true;
    case key::kF10:
      if (I.f10) {
        EndIfValid(key::kF10);
      } else {
        s_.ShortBeep();
      }
      return true;
    case key::kEnter:
      if (I.enterEnds && I.current == last) {
        EndIfValid(key::kEnter);
      } else {
        Leave(next);
      }
      return true;
    case key::kTab:
      Leave(next);
      return true;
    case key::kDown:
      Leave(d.down >= 0 ? d.down : next);
      return true;
    case key::kShiftTab:
      Leave(previous);
      return true;
    case key::kUp:
      Leave(d.up >= 0 ? d.up : previous);
      return true;
    case key::kF1:
      return true;  // help has been shown by the key hook of the screen
    default:
      return false;
  }
}

// Hidden fields hold their text here and show only hiddenChar; the cursor
// stays at the end.
void FormRun::EditHidden(int k) {
  const FieldDef& d = Def();
  std::string& text = I.texts[static_cast<size_t>(I.current)];
  if (k == key::kBackspace && !text.empty()) {
    text.pop_back();
  } else if (key::IsChar(k) && static_cast<int>(text.size()) < d.maxLength) {
    text += static_cast<char>(key::CharByte(k));
  } else if (k != key::kLeft && k != key::kRight && k != key::kHome && k != key::kEnd) {
    s_.ShortBeep();
    return;
  }
  set_field_buffer(Field(), 0, ToTerminalText(s_, std::string(text.size(), d.hiddenChar)).c_str());
  form_driver(I.form, REQ_END_FIELD);
}

bool FormRun::Full() {
  Sync();
  std::string held = TrimRight(field_buffer(Field(), 0));
  return static_cast<int>(held.size()) >= Def().maxLength;
}

void FormRun::EditText(int k) {
  const FieldDef& d = Def();
  int req = 0;
  switch (k) {
    case key::kLeft:
      req = REQ_LEFT_CHAR;
      break;
    case key::kRight:
      req = REQ_RIGHT_CHAR;
      break;
    case key::kHome:
      req = REQ_BEG_FIELD;
      break;
    case key::kEnd:
      form_driver(I.form, REQ_END_FIELD);
      I.pastEnd = Full();
      return;
    case key::kBackspace:
      // Past the end of a full field the cursor is shown on its last
      // character; Backspace there takes that character.
      req = I.pastEnd ? REQ_DEL_CHAR : REQ_DEL_PREV;
      break;
    case key::kDel:
      req = REQ_DEL_CHAR;
      break;
    case key::kIns:
      I.insert = !I.insert;
      form_driver(I.form, I.insert ? REQ_INS_MODE : REQ_OVL_MODE);
      return;
    default:
      break;
  }
  if (req != 0) {
    form_driver(I.form, req);
    I.pastEnd = false;
    return;
  }
  if (!key::IsChar(k)) {
    s_.ShortBeep();
    return;
  }
  unsigned char b = key::CharByte(k);
  switch (d.kind) {
    case FieldKind::kUpper:
      if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
      break;
    case FieldKind::kInteger:
      if (b < '0' || b > '9') {
        s_.ShortBeep();
        return;
      }
      break;
    case FieldKind::kAmount:
      if ((b < '0' || b > '9') && b != '.') {
        s_.ShortBeep();
        return;
      }
      break;
    case FieldKind::kYesNo:
      if (b == 'y' || b == 'Y' || b == 'n' || b == 'N') {
        std::string yn(1, (b == 'y' || b == 'Y') ? 'Y' : 'N');
        set_field_buffer(Field(), 0, yn.c_str());
        form_driver(I.form, REQ_BEG_FIELD);
      } else {
        s_.ShortBeep();
      }
      return;
    default:
      break;
  }
  if (I.pastEnd) {
    s_.ShortBeep();  // a full field takes nothing more
    return;
  }
  wchar_t wc = s_.HasGlyphs() ? static_cast<wchar_t>(Cp437ToUnicode(b))
                              : static_cast<wchar_t>(Cp437ToAscii(b));
  const int before = I.form->curcol;
  if (form_driver_w(I.form, OK, wc) != E_OK) {
    s_.ShortBeep();
    return;
  }
  // The character went into the last place: the cursor cannot move on.
  I.pastEnd = I.form->curcol == before;
}

int Form::Run(int start) {
  if (impl_->defs.empty()) return key::kEsc;
  FormRun run(*this, *impl_, screen_);
  return run.Run(start);
}

}  // namespace norva
