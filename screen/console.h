// Plain console text on the screen: writing at a cursor that moves on,
// new lines, and scrolling up when the bottom row is passed (the authors
// editor's listing and merge dialogue).
#pragma once

#include <string_view>

#include "screen/attr.h"

namespace norva {

class Screen;

class Console {
 public:
  Console(Screen& screen, Attr attr);
  void SetAttr(Attr attr) { attr_ = attr; }
  // Moves the write position (1-based).
  void GoTo(int col, int row);
  // Writes at the position and moves it on; wraps at column 80.
  void Write(std::string_view text);
  // Writes text, then starts a new line (scrolling when on the last row).
  void WriteLine(std::string_view text = {});
  int Col() const { return col_; }
  int Row() const { return row_; }

 private:
  void NewLine();
  Screen& screen_;
  Attr attr_;
  int col_ = 1;
  int row_ = 1;
};

}  // namespace norva
