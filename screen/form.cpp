/*
 * Keeps the fields of an entry form on top of the curses form library and converts their text to
 * and from numbers. Add collects definitions and starting texts side by side under one index.
 * While a curses form exists, visible fields are read from and written to its buffers, but a
 * hidden field's real text stays in texts and its buffer holds only mask characters. The number
 * readers and Check all go through Text, so they see what has been typed so far. Input and
 * AskYesNo build a form of one field, run it and read the answer back.
 */
#include "screen/form.h"

#include <form.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "screen/cp437.h"
#include "screen/form_impl.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/screen_impl.h"

namespace norva {
namespace {

// Field buffers are padded with blanks to their full size, so trailing ones cannot be told from
// typed ones and are dropped.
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
  // Only a picture made up wholly of one sign sets a kind; a mixed or empty one keeps the default
  // kind of FieldDef and sets just the place and width.
  if (!picture.empty() && picture.find_first_not_of('!') == std::string::npos) {
    f.kind = FieldKind::kUpper;
  } else if (!picture.empty() && picture.find_first_not_of('#') == std::string::npos) {
    // Eight places are the amounts of the system; shorter ones whole numbers.
    f.kind = picture.size() >= 8 ? FieldKind::kAmount : FieldKind::kInteger;
    if (f.kind == FieldKind::kAmount) {
      f.max = 99999.99;
    } else {
      // The largest number that fits the places: four give 10000 - 1 = 9999.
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

// Accepts digits with at most one point and no sign; on failure *v is left alone. ".5" is valid,
// "." is not, as it has no digit.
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
        // Stops long before the multiplication could overflow.
        if (whole > 1000000000LL) return false;
      } else if (decimals < 3) {
        // Decimals after the third are checked to be digits but do not count.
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
  // frac is in thousandths here, so adding 5 rounds to cents: "1.995" gives 100 + (995 + 5) / 10 =
  // 200 cents.
  long long cents = whole * 100 + (frac + 5) / 10;
  *v = static_cast<double>(cents) / 100.0;
  return true;
}

// ---------------------------------------------------------------- Form

Form::Form(Screen& screen) : screen_(screen), impl_(std::make_unique<Impl>()) {}
// Defined here because destroying impl_ needs the full Impl type.
Form::~Form() = default;

// Works on a copy and evens it out: at least one column wide, yes/no fields exactly one, and
// maxLength never below width. The returned index is the field's number in all other calls.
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
  // Curses keeps the edits of the current field in its window until the field is validated;
  // without this request the buffer would still hold the older text.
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
  // Only the mask reaches the screen, one character for each real one.
  std::string shown = d.kind == FieldKind::kHidden ? std::string(t.size(), d.hiddenChar) : t;
  set_field_buffer(I.fields[i], 0, ToTerminalText(screen_, shown).c_str());
  if (field == I.current) {
    // Puts the cursor after the mask in a hidden field and at the start of any other.
    form_driver(I.form, d.kind == FieldKind::kHidden ? REQ_END_FIELD : REQ_BEG_FIELD);
    I.pastEnd = false;
  }
}

// Gives 0 for an empty text and for one with any sign that is not a digit; Check tells these cases
// apart.
long Form::IntValue(int field) const {
  std::string t = Trim(Text(field));
  if (t.empty()) return 0;
  long v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
    // Ends early on very long input, so the value returned is then made from the first digits
    // only.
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

// Other kinds always pass. message may be null and is written only on failure.
bool Form::Check(int field, std::string* message) const {
  const FieldDef& d = Def(field);
  if (!IsNumberKind(d.kind)) return true;
  bool amount = d.kind == FieldKind::kAmount;
  std::string t = Trim(Text(field));
  std::string range = FormatBound(d.min, amount) + " to " + FormatBound(d.max, amount);
  std::string want =
      amount ? "Enter an amount from " + range : "Enter a whole number from " + range;
  double v = 0;
  // An allowed empty field counts as 0 and still goes through the range test: with a minimum of 1
  // it is refused.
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
    // Nine digits at most keep std::stol within range even where long has 32 bits.
    if (t.find_first_not_of("0123456789") != std::string::npos || t.size() > 9) {
      if (message) *message = " Not a number. " + want + " ";
      return false;
    }
    v = static_cast<double>(std::stol(t));
  }
  // Both bounds at 0 mean no range at all. The small allowance keeps a value equal to a bound from
  // failing through binary rounding.
  bool ranged = d.min != 0 || d.max != 0;
  if (ranged && (v < d.min - 1e-9 || v > d.max + 1e-9)) {
    if (message) *message = " Out of range. " + want + " ";
    return false;
  }
  return true;
}

int Form::Current() const { return impl_->current; }
// Only notes the wish in gotoField; a number outside the fields is ignored.
void Form::GoTo(int field) {
  if (field >= 0 && field < Count()) impl_->gotoField = field;
}
void Form::End(int key) { impl_->endKey = key; }

void Form::Redraw() {
  Impl& I = *impl_;
  if (I.form == nullptr) return;
  for (int i = 0; i < Count(); ++i) {
    // Text would return the real characters here, and writing them to the buffer would show them
    // in place of the mask.
    if (I.defs[static_cast<size_t>(i)].kind == FieldKind::kHidden) continue;
    std::string t = Text(i);
    set_field_buffer(I.fields[static_cast<size_t>(i)], 0, ToTerminalText(screen_, t).c_str());
  }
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
  // The number is filled in for the two number kinds only; for the rest r.text is the answer.
  if (request.field.kind == FieldKind::kInteger) r.number = static_cast<double>(form.IntValue(0));
  if (request.field.kind == FieldKind::kAmount) r.number = form.AmountValue(0);
  return r;
}

// True only when Enter ends the field with "Y" in it; leaving by another key counts as no, even
// with startYes.
bool AskYesNo(Screen& screen, int col, int row, const std::string& prompt, Attr attr,
              bool startYes) {
  screen.Write(col, row, prompt, attr);
  InputRequest request;
  request.field.col = col + static_cast<int>(prompt.size());
  request.field.row = row;
  request.field.width = 1;
  request.field.kind = FieldKind::kYesNo;
  request.field.value = startYes ? "Y" : "N";
  // The answer field shows the prompt's colours swapped, so that it stands out; without colour it
  // is black on light grey.
  request.attr = screen.IsColour() ? Attr(attr.bg, attr.fg) : Attr(kBlack, kLightGrey);
  InputResult r = Input(screen, request);
  return r.endKey == key::kEnter && r.text == "Y";
}

}  // namespace norva
