// Console text (as console.h) kept in memory and put on the screen only when
// asked: writing and scrolling touch no terminal, so a long run can write
// progress marks for every record and show them a few times a second.
#pragma once

#include <string_view>
#include <vector>

#include "screen/attr.h"
#include "screen/screen.h"

namespace norva {

class BufferedConsole {
 public:
  // Starts from what the screen shows now; the write position is (1,1).
  BufferedConsole(Screen& screen, Attr attr);
  BufferedConsole(const BufferedConsole&) = delete;
  BufferedConsole& operator=(const BufferedConsole&) = delete;

  void SetAttr(Attr attr) { attr_ = attr; }
  // Moves the write position (1-based).
  void GoTo(int col, int row);
  // Writes at the position and moves it on; wraps at column 80, '\n' starts
  // a new line.
  void Write(std::string_view text);
  // A mark per record of a long run: inline, no call.
  void Put(char c) {
    if (c == '\n') {
      NewLine();
      return;
    }
    line_[col_ - 1] = Cell{static_cast<unsigned char>(c), attr_};
    changed_ = true;
    if (++col_ > Screen::kCols) NewLine();
  }
  // Writes text, then starts a new line (scrolling when on the last row).
  void WriteLine(std::string_view text = {});
  int Col() const { return col_; }
  int Row() const { return row_; }
  // The text as it stands, row 1-based (80 bytes), for tests and callers
  // that look back.
  std::string RowText(int row) const;

  // Puts the text on the screen (only when it changed), places the cursor
  // at the write position and sends it all to the terminal. Call before
  // anything else draws or reads a key.
  void Show();

 private:
  void NewLine();
  // Cells of row (1-based) as shown now.
  Cell* RowCells(int row) {
    return &cells_[static_cast<size_t>((top_ + row - 1) % rows_) * Screen::kCols];
  }
  const Cell* RowCells(int row) const {
    return &cells_[static_cast<size_t>((top_ + row - 1) % rows_) * Screen::kCols];
  }
  Screen& screen_;
  Attr attr_;
  int rows_;
  int col_ = 1;
  int row_ = 1;
  // rows_ x 80, a ring: scrolling moves top_ on instead of every row up.
  std::vector<Cell> cells_;
  int top_ = 0;  // where the top row is stored
  Cell* line_;   // the cells of row_
  bool changed_ = true;
};

}  // namespace norva
