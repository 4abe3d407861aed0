#include "screen/form.h"

#include <form.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "screen/cp437.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/screen_impl.h"

namespace norva {
namespace {

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string Trim(std::string s) {
  s = TrimRight(std::move(s));
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string FormatBound(double v, bool amount) {
  return amount ? FormatAmount(v, false) : std::to_string(std::lround(v));
}

bool IsNumberKind(FieldKind k) { return k == FieldKind::kInteger || k == FieldKind::kAmount; }

}  // namespace

FieldDef FieldFromPicture(int col, int row, const std::string& picture) {
  FieldDef f;
  f.col = col;
  f.row = row;
  f.width = static_cast<int>(picture.size());
  if (!picture.empty() && picture.find_first_not_of('!') == std::string::npos) {
    f.kind = FieldKind::kUpper;
  } else if (!picture.empty() && picture.find_first_not_of('#') == std::string::npos) {
    // Eight places are the amounts of the system; shorter ones whole numbers.
    f.kind = picture.size() >= 8 ? FieldKind::kAmount : FieldKind::kInteger;
    if (f.kind == FieldKind::kAmount) {
      f.max = 99999.99;
    } else {
      f.max = std::pow(10.0, static_cast<double>(picture.size())) - 1;
    }
  }
  return f;
}

std::string FormatAmount(double v, bool zeroAsEmpty) {
  long long cents = std::llround(v * 100.0);
  if (cents == 0 && zeroAsEmpty) return "";
  bool neg = cents < 0;
  if (neg) cents = -cents;
  std::string s = std::to_string(cents / 100);
  long long frac = cents % 100;
  if (frac != 0) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02lld", frac);
    std::string f = buf;
    if (f.back() == '0') f.pop_back();
    s += "." + f;
  }
  return neg ? "-" + s : s;
}

bool ParseAmount(const std::string& text, double* v) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  long long whole = 0, frac = 0;
  int decimals = 0;
  bool point = false, digits = false;
  for (char c : t) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (!point) {
        whole = whole * 10 + (c - '0');
        if (whole > 1000000000LL) return false;
      } else if (decimals < 3) {
        frac = frac * 10 + (c - '0');
        ++decimals;
      }
    } else {
      return false;
    }
  }
  if (!digits) return false;
  // Amounts are cents: a third decimal rounds.
  while (decimals < 3) {
    frac *= 10;
    ++decimals;
  }
  long long cents = whole * 100 + (frac + 5) / 10;
  *v = static_cast<double>(cents) / 100.0;
  return true;
}

// ---------------------------------------------------------------- Form

struct Form::Impl {
  std::vector<FieldDef> defs;
  std::vector<std::string> texts;  // contents while not running; hidden fields always
  Attr active{kBlack, kLightGrey};
  Attr inactive{kLightGrey, kBlack};
  int msgRow = 0;
  Attr msgAttr{kWhite, kBlack};
  std::vector<Cell> msgSaved;
  bool enterEnds = false;
  bool f10 = true;
  bool esc = true;
  KeyHook keyHook;
  LeaveHook leaveHook;
  EnterHook enterHook;

  FORM* form = nullptr;
  std::vector<FIELD*> fields;
  WINDOW* host = nullptr;
  WINDOW* sub = nullptr;
  int current = 0;
  int gotoField = -1;
  int endKey = 0;
  bool errorShown = false;
  bool insert = true;
};

Form::Form(Screen& screen) : screen_(screen), impl_(std::make_unique<Impl>()) {}
Form::~Form() = default;

int Form::Add(const FieldDef& def) {
  FieldDef d = def;
  if (d.width < 1) d.width = 1;
  if (d.kind == FieldKind::kYesNo) d.width = d.maxLength = 1;
  if (d.maxLength < d.width) d.maxLength = d.width;
  impl_->defs.push_back(d);
  impl_->texts.push_back(d.value.substr(0, static_cast<size_t>(d.maxLength)));
  return static_cast<int>(impl_->defs.size()) - 1;
}

int Form::Count() const { return static_cast<int>(impl_->defs.size()); }
const FieldDef& Form::Def(int field) const { return impl_->defs.at(static_cast<size_t>(field)); }
void Form::SetColours(Attr active, Attr inactive) {
  impl_->active = active;
  impl_->inactive = inactive;
}
void Form::SetMessageRow(int row, Attr attr) {
  impl_->msgRow = row;
  impl_->msgAttr = attr;
}
void Form::SetEnterEnds(bool ends) { impl_->enterEnds = ends; }
void Form::SetF10Accepts(bool accepts) { impl_->f10 = accepts; }
void Form::SetEscAllowed(bool allowed) { impl_->esc = allowed; }
void Form::SetKeyHook(KeyHook hook) { impl_->keyHook = std::move(hook); }
void Form::SetLeaveHook(LeaveHook hook) { impl_->leaveHook = std::move(hook); }
void Form::SetEnterHook(EnterHook hook) { impl_->enterHook = std::move(hook); }

std::string Form::Text(int field) const {
  Impl& I = *impl_;
  auto i = static_cast<size_t>(field);
  if (I.form == nullptr || I.defs.at(i).kind == FieldKind::kHidden) return TrimRight(I.texts.at(i));
  if (field == I.current) form_driver(I.form, REQ_VALIDATION);
  return TrimRight(FromTerminalText(screen_, field_buffer(I.fields[i], 0)));
}

void Form::SetText(int field, const std::string& text) {
  Impl& I = *impl_;
  auto i = static_cast<size_t>(field);
  const FieldDef& d = I.defs.at(i);
  std::string t = text.substr(0, static_cast<size_t>(d.maxLength));
  I.texts[i] = t;
  if (I.form == nullptr) return;
  std::string shown = d.kind == FieldKind::kHidden ? std::string(t.size(), d.hiddenChar) : t;
  set_field_buffer(I.fields[i], 0, ToTerminalText(screen_, shown).c_str());
  if (field == I.current)
    form_driver(I.form, d.kind == FieldKind::kHidden ? REQ_END_FIELD : REQ_BEG_FIELD);
}

long Form::IntValue(int field) const {
  std::string t = Trim(Text(field));
  if (t.empty()) return 0;
  long v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
    if (v > 1000000000L) return v;
  }
  return v;
}

double Form::AmountValue(int field) const {
  double v = 0;
  return ParseAmount(Text(field), &v) ? v : 0;
}

void Form::SetInt(int field, long v) {
  const FieldDef& d = Def(field);
  SetText(field, v == 0 && d.emptyIsZero ? std::string() : std::to_string(v));
}

void Form::SetAmount(int field, double v) {
  SetText(field, FormatAmount(v, Def(field).emptyIsZero));
}

bool Form::Check(int field, std::string* message) const {
  const FieldDef& d = Def(field);
  if (!IsNumberKind(d.kind)) return true;
  bool amount = d.kind == FieldKind::kAmount;
  std::string t = Trim(Text(field));
  std::string range = FormatBound(d.min, amount) + " to " + FormatBound(d.max, amount);
  std::string want =
      amount ? "Enter an amount from " + range : "Enter a whole number from " + range;
  double v = 0;
  if (t.empty()) {
    if (!d.emptyIsZero) {
      if (message) *message = " " + want + " ";
      return false;
    }
  } else if (amount) {
    if (!ParseAmount(t, &v)) {
      if (message) *message = " Not a number. " + want + " ";
      return false;
    }
  } else {
    if (t.find_first_not_of("0123456789") != std::string::npos || t.size() > 9) {
      if (message) *message = " Not a number. " + want + " ";
      return false;
    }
    v = static_cast<double>(std::stol(t));
  }
  bool ranged = d.min != 0 || d.max != 0;
  if (ranged && (v < d.min - 1e-9 || v > d.max + 1e-9)) {
    if (message) *message = " Out of range. " + want + " ";
    return false;
  }
  return true;
}

int Form::Current() const { return impl_->current; }
void Form::GoTo(int field) {
  if (field >= 0 && field < Count()) impl_->gotoField = field;
}
void Form::End(int key) { impl_->endKey = key; }

void Form::Redraw() {
  Impl& I = *impl_;
  if (I.form == nullptr) return;
  for (int i = 0; i < Count(); ++i) {
    if (I.defs[static_cast<size_t>(i)].kind == FieldKind::kHidden) continue;
    std::string t = Text(i);
    set_field_buffer(I.fields[static_cast<size_t>(i)], 0, ToTerminalText(screen_, t).c_str());
  }
}

int Form::Run(int start) {
  Impl& I = *impl_;
  Screen& s = screen_;
  Screen::Impl& S = s.impl();
  if (I.defs.empty()) return key::kEsc;
  int n = Count();

  // The form lives on the topmost window that holds all its fields.
  int x1 = 1000, y1 = 1000, x2 = -1, y2 = -1;
  for (const FieldDef& d : I.defs) {
    x1 = std::min(x1, d.col - 1);
    y1 = std::min(y1, d.row - 1);
    x2 = std::max(x2, d.col - 1 + d.width - 1);
    y2 = std::max(y2, d.row - 1);
  }
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, Screen::kCols - 1);
  y2 = std::min(y2, s.Rows() - 1);
  int ox = 0, oy = 0;
  I.host = S.base;
  for (PANEL* p = panel_below(nullptr); p != nullptr; p = panel_below(p)) {
    if (panel_hidden(p)) continue;
    WINDOW* w = panel_window(p);
    int by, bx, my, mx;
    getbegyx(w, by, bx);
    getmaxyx(w, my, mx);
    if (x1 >= bx && x2 < bx + mx && y1 >= by && y2 < by + my) {
      I.host = w;
      ox = bx;
      oy = by;
      break;
    }
  }
  int sw = x2 - x1 + 1, sh = y2 - y1 + 1;
  I.sub = derwin(I.host, sh, sw, y1 - oy, x1 - ox);
  // Posting and unposting a form wipe its subwindow; what lies between the
  // fields is kept and put back.
  std::vector<cchar_t> under(static_cast<size_t>(sw * sh));
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) mvwin_wch(I.sub, y, x, &under[static_cast<size_t>(y * sw + x)]);
  }
  auto inField = [&](int x, int y) {
    for (const FieldDef& d : I.defs) {
      if (y == d.row - 1 - y1 && x >= d.col - 1 - x1 && x < d.col - 1 - x1 + d.width) return true;
    }
    return false;
  };
  auto putBack = [&](const std::vector<cchar_t>& cells, bool fieldsToo) {
    for (int y = 0; y < sh; ++y) {
      for (int x = 0; x < sw; ++x) {
        if (!fieldsToo && inField(x, y)) continue;
        mvwadd_wch(I.sub, y, x, &cells[static_cast<size_t>(y * sw + x)]);
      }
    }
  };

  I.fields.assign(static_cast<size_t>(n) + 1, nullptr);
  chtype inactive = S.CursesChtypeAttr(I.inactive);
  for (int i = 0; i < n; ++i) {
    const FieldDef& d = I.defs[static_cast<size_t>(i)];
    FIELD* f = new_field(1, d.width, d.row - 1 - y1, d.col - 1 - x1, 0, 0);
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
    set_field_buffer(f, 0, ToTerminalText(s, shown).c_str());
    I.fields[static_cast<size_t>(i)] = f;
  }
  // Frees the form and its fields also when a hook or a key read throws.
  struct Release {
    Impl& impl;
    void Now() {
      if (impl.form != nullptr) {
        unpost_form(impl.form);  // refused when not posted; harmless
        free_form(impl.form);
        impl.form = nullptr;
      }
      for (FIELD* f : impl.fields) {
        if (f != nullptr) free_field(f);
      }
      impl.fields.clear();
      if (impl.sub != nullptr) delwin(impl.sub);
      impl.sub = nullptr;
    }
    ~Release() { Now(); }
  } release{I};
  I.form = new_form(I.fields.data());
  set_form_win(I.form, I.host);
  set_form_sub(I.form, I.sub);
  I.current = std::clamp(start, 0, n - 1);
  set_current_field(I.form, I.fields[static_cast<size_t>(I.current)]);
  post_form(I.form);
  putBack(under, false);

  CursorShapeKeeper cursor(s, CursorShape::kNormal);
  if (I.msgRow >= 1 && I.msgRow <= s.Rows()) {
    I.msgSaved.clear();
    for (int c = 1; c <= Screen::kCols; ++c) I.msgSaved.push_back(s.CellAt(c, I.msgRow));
  }
  auto showMessage = [&](const std::string& text, Attr attr) {
    if (I.msgRow < 1 || I.msgSaved.empty()) return;
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& cell = I.msgSaved[static_cast<size_t>(c - 1)];
      s.Write(c, I.msgRow, std::string(1, static_cast<char>(cell.ch)), cell.attr);
    }
    if (!text.empty()) s.WriteCentred(I.msgRow, text, attr);
  };
  auto def = [&]() -> const FieldDef& { return I.defs[static_cast<size_t>(I.current)]; };
  auto colourCurrent = [&](bool on) {
    FIELD* f = I.fields[static_cast<size_t>(I.current)];
    chtype a = S.CursesChtypeAttr(on ? I.active : I.inactive);
    set_field_back(f, a);
    set_field_fore(f, a);
  };
  auto enter = [&](int field) {
    I.current = field;
    set_current_field(I.form, I.fields[static_cast<size_t>(field)]);
    colourCurrent(true);
    if (def().kind == FieldKind::kHidden) form_driver(I.form, REQ_END_FIELD);
    showMessage(def().message, I.msgAttr);
    if (I.enterHook) I.enterHook(*this, field);
  };
  auto sync = [&]() { form_driver(I.form, REQ_VALIDATION); };
  auto refuse = [&](const std::string& msg) {
    showMessage(msg, s.IsColour() ? Attr(kWhite, kRed) : Attr(kBlack, kLightGrey));
    I.errorShown = true;
    s.WarningBeep();
  };
  // Ends the form with the key once the current field passes its check.
  auto endIfValid = [&](int withKey) {
    sync();
    std::string msg;
    if (Check(I.current, &msg)) {
      I.endKey = withKey;
    } else {
      refuse(msg);
    }
  };
  // Leaves the current field for `to`, checking it first; false if refused.
  auto leave = [&](int to) {
    sync();
    std::string msg;
    if (!Check(I.current, &msg)) {
      refuse(msg);
      return false;
    }
    int from = I.current;
    int target = to;
    I.gotoField = -1;
    if (I.leaveHook) target = I.leaveHook(*this, from, to);
    if (I.endKey != 0) return true;
    if (I.gotoField >= 0) target = I.gotoField;
    I.gotoField = -1;
    target = std::clamp(target, 0, n - 1);
    colourCurrent(false);
    enter(target);
    return true;
  };

  enter(I.current);
  I.endKey = 0;
  while (I.endKey == 0) {
    pos_form_cursor(I.form);
    int cy, cx, by, bx;
    getyx(I.sub, cy, cx);
    getbegyx(I.sub, by, bx);
    s.PlaceCursor(bx + cx + 1, by + cy + 1);
    int k = s.ReadKey();
    if (I.errorShown) {
      I.errorShown = false;
      showMessage(def().message, I.msgAttr);
    }
    k = key::MouseAsKey(k);
    if (k >= key::kMouseUp && k <= key::kMouseRight) continue;
    if (I.keyHook && k != key::kEsc) {
      I.gotoField = -1;
      if (I.keyHook(*this, k) == KeyResult::kUsed) {
        if (I.endKey == 0 && I.gotoField >= 0 && I.gotoField != I.current) {
          int to = I.gotoField;
          sync();
          colourCurrent(false);
          enter(to);
        }
        I.gotoField = -1;
        continue;
      }
      if (I.endKey != 0) break;
    }
    const FieldDef& d = def();
    int last = n - 1;
    switch (k) {
      case key::kEsc:
        if (I.esc) {
          sync();
          I.endKey = key::kEsc;
        } else {
          s.ShortBeep();
        }
        continue;
      case key::kF10:
        if (!I.f10) {
          s.ShortBeep();
          continue;
        }
        endIfValid(key::kF10);
        continue;
      case key::kEnter:
        if (I.enterEnds && I.current == last) {
          endIfValid(key::kEnter);
          continue;
        }
        leave(I.current == last ? 0 : I.current + 1);
        continue;
      case key::kTab:
        leave(I.current == last ? 0 : I.current + 1);
        continue;
      case key::kDown:
        leave(d.down >= 0 ? d.down : (I.current == last ? 0 : I.current + 1));
        continue;
      case key::kShiftTab:
        leave(I.current == 0 ? last : I.current - 1);
        continue;
      case key::kUp:
        leave(d.up >= 0 ? d.up : (I.current == 0 ? last : I.current - 1));
        continue;
      case key::kF1:
        continue;  // help has been shown by the key hook of the screen
      default:
        break;
    }
    auto& text = I.texts[static_cast<size_t>(I.current)];
    if (d.kind == FieldKind::kHidden) {
      if (k == key::kBackspace && !text.empty()) {
        text.pop_back();
      } else if (key::IsChar(k) && static_cast<int>(text.size()) < d.maxLength) {
        text += static_cast<char>(key::CharByte(k));
      } else if (k != key::kLeft && k != key::kRight && k != key::kHome && k != key::kEnd) {
        s.ShortBeep();
        continue;
      }
      set_field_buffer(I.fields[static_cast<size_t>(I.current)], 0,
                       ToTerminalText(s, std::string(text.size(), d.hiddenChar)).c_str());
      form_driver(I.form, REQ_END_FIELD);
      continue;
    }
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
        req = REQ_END_FIELD;
        break;
      case key::kBackspace: {
        // A full field leaves the cursor on its last character instead of
        // after it; Backspace there takes that character.
        req = REQ_DEL_PREV;
        sync();
        std::string held = TrimRight(field_buffer(I.fields[static_cast<size_t>(I.current)], 0));
        if (I.form->curcol == d.maxLength - 1 && static_cast<int>(held.size()) == d.maxLength) {
          req = REQ_DEL_CHAR;
        }
        break;
      }
      case key::kDel:
        req = REQ_DEL_CHAR;
        break;
      case key::kIns:
        I.insert = !I.insert;
        req = I.insert ? REQ_INS_MODE : REQ_OVL_MODE;
        break;
      default:
        break;
    }
    if (req != 0) {
      form_driver(I.form, req);
      continue;
    }
    if (!key::IsChar(k)) {
      s.ShortBeep();
      continue;
    }
    unsigned char b = key::CharByte(k);
    switch (d.kind) {
      case FieldKind::kUpper:
        if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 'a' + 'A');
        break;
      case FieldKind::kInteger:
        if (b < '0' || b > '9') {
          s.ShortBeep();
          continue;
        }
        break;
      case FieldKind::kAmount:
        if ((b < '0' || b > '9') && b != '.') {
          s.ShortBeep();
          continue;
        }
        break;
      case FieldKind::kYesNo:
        if (b == 'y' || b == 'Y' || b == 'n' || b == 'N') {
          std::string yn(1, (b == 'y' || b == 'Y') ? 'Y' : 'N');
          set_field_buffer(I.fields[static_cast<size_t>(I.current)], 0, yn.c_str());
          form_driver(I.form, REQ_BEG_FIELD);
        } else {
          s.ShortBeep();
        }
        continue;
      default:
        break;
    }
    wchar_t wc = s.HasGlyphs() ? static_cast<wchar_t>(Cp437ToUnicode(b))
                               : static_cast<wchar_t>(Cp437ToAscii(b));
    if (form_driver_w(I.form, OK, wc) != E_OK) s.ShortBeep();
  }

  // Keep what the fields show once the form is gone.
  sync();
  for (int i = 0; i < n; ++i) {
    if (I.defs[static_cast<size_t>(i)].kind == FieldKind::kHidden) continue;
    I.texts[static_cast<size_t>(i)] = Text(i);
  }
  colourCurrent(false);
  form_driver(I.form, REQ_VALIDATION);
  std::vector<cchar_t> shown(static_cast<size_t>(sw * sh));
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) mvwin_wch(I.sub, y, x, &shown[static_cast<size_t>(y * sw + x)]);
  }
  unpost_form(I.form);
  putBack(shown, true);
  release.Now();
  showMessage("", I.msgAttr);
  return I.endKey;
}

// ---------------------------------------------------------------- helpers

InputResult Input(Screen& screen, const InputRequest& request) {
  Form form(screen);
  form.Add(request.field);
  form.SetColours(request.attr, request.attr);
  form.SetEnterEnds(true);
  form.SetF10Accepts(request.f10Ends);
  InputResult r;
  r.endKey = form.Run(0);
  r.text = form.Text(0);
  if (request.field.kind == FieldKind::kInteger) r.number = static_cast<double>(form.IntValue(0));
  if (request.field.kind == FieldKind::kAmount) r.number = form.AmountValue(0);
  return r;
}

bool AskYesNo(Screen& screen, int col, int row, const std::string& prompt, Attr attr,
              bool startYes) {
  screen.Write(col, row, prompt, attr);
  InputRequest request;
  request.field.col = col + static_cast<int>(prompt.size());
  request.field.row = row;
  request.field.width = 1;
  request.field.kind = FieldKind::kYesNo;
  request.field.value = startYes ? "Y" : "N";
  request.attr = screen.IsColour() ? Attr(attr.bg, attr.fg) : Attr(kBlack, kLightGrey);
  InputResult r = Input(screen, request);
  return r.endKey == key::kEnter && r.text == "Y";
}

}  // namespace norva
