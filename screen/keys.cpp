/*
 * Turns a key code into readable text by searching a table of fixed names first and then testing
 * the code ranges in turn.
 */
#include "screen/keys.h"

namespace norva::key {

std::string Name(int k) {
  struct Named {
    int code;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {kBackspace, "Backspace"},
      {kTab, "Tab"},
      {kEnter, "Enter"},
      {kEsc, "Esc"},
      {kSpace, "Space"},
      {kMouseUp, "MouseUp"},
      {kMouseDown, "MouseDown"},
      {kMouseLeft, "MouseLeft"},
      {kMouseRight, "MouseRight"},
      {kMouseRightButton, "RightButton"},
      {kMouseLeftButton, "LeftButton"},
      {kShiftTab, "Shift-Tab"},
      {kHome, "Home"},
      {kUp, "Up"},
      {kPgUp, "PgUp"},
      {kLeft, "Left"},
      {kRight, "Right"},
      {kEnd, "End"},
      {kDown, "Down"},
      {kPgDn, "PgDn"},
      {kIns, "Ins"},
      {kDel, "Del"},
      {kNone, "none"},
  };
  // The table goes first because its codes overlap the ranges below: 9 also lies in 1 to 26 and
  // would read as Ctrl-I instead of Tab.
  for (const Named& n : kNames) {
    if (n.code == k) return n.name;
  }
  if (k >= kF1 && k <= kF10) return "F" + std::to_string(k - kF1 + 1);
  if (k >= 1 && k <= 26) return std::string("Ctrl-") + static_cast<char>('A' + k - 1);
  if (k > 32 && k <= 126) return std::string("'") + static_cast<char>(k) + "'";
  // A typed byte 200 arrives as 456 and reads Char-200.
  if (k >= kHighCharBase + 128 && k <= kHighCharBase + 255)
    return "Char-" + std::to_string(k - kHighCharBase);
  return "#" + std::to_string(k);
}

}  // namespace norva::key
