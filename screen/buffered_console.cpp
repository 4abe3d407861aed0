/*
 * Keeps console text in a ring of rows and copies it to the screen only in Show. Writing changes
 * cells through line_, a pointer to the current row, which must be fetched again whenever row_ or
 * top_ changes. Scrolling moves top_ on and blanks one row, so its cost does not grow with the
 * screen's height.
 */
#include "screen/buffered_console.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace norva {

BufferedConsole::BufferedConsole(Screen& screen, Attr attr)
    : screen_(screen), attr_(attr), rows_(screen.Rows()) {
  cells_ = screen.Image().cells;
  // Pads or trims the image to exactly rows_ x 80 cells, the size the ring arithmetic counts on.
  cells_.resize(static_cast<size_t>(rows_) * Screen::kCols, Cell{' ', attr});
  line_ = RowCells(row_);
}

void BufferedConsole::GoTo(int col, int row) {
  col_ = std::clamp(col, 1, Screen::kCols);
  row_ = std::clamp(row, 1, rows_);
  line_ = RowCells(row_);
}

void BufferedConsole::Write(std::string_view text) {
  // Runs of marks without a line end go into the row at once.
  while (!text.empty()) {
    // At least 1, since a write that passes column 80 starts a new line at once.
    const size_t room = static_cast<size_t>(Screen::kCols - col_ + 1);
    size_t n = std::min(room, text.size());
    if (const void* end = std::memchr(text.data(), '\n', n))
      n = static_cast<size_t>(static_cast<const char*>(end) - text.data());
    // Zero can only mean that the next character is a line end, which Put handles.
    if (n == 0) {
      Put(text.front());
      text.remove_prefix(1);
      continue;
    }
    Cell* cell = line_ + (col_ - 1);
    for (size_t i = 0; i < n; ++i) cell[i] = Cell{static_cast<unsigned char>(text[i]), attr_};
    changed_ = true;
    col_ += static_cast<int>(n);
    text.remove_prefix(n);
    if (col_ > Screen::kCols) NewLine();
  }
}

void BufferedConsole::WriteLine(std::string_view text) {
  Write(text);
  NewLine();
}

void BufferedConsole::NewLine() {
  col_ = 1;
  if (row_ < rows_) {
    ++row_;
    line_ = RowCells(row_);
    return;
  }
  // Past the bottom: everything moves up one row, the old top row coming
  // back blank at the bottom.
  top_ = (top_ + 1) % rows_;
  // With 25 rows and top_ moved from 0 to 1, row 25 maps to slot (1 + 25 - 1) % 25 = 0, where the
  // old top row was stored.
  line_ = RowCells(rows_);
  std::fill(line_, line_ + Screen::kCols, Cell{' ', attr_});
  changed_ = true;
}

std::string BufferedConsole::RowText(int row) const {
  std::string out;
  if (row < 1 || row > rows_) return out;
  const Cell* cells = RowCells(row);
  for (int c = 0; c < Screen::kCols; ++c) out += static_cast<char>(cells[c].ch);
  return out;
}

void BufferedConsole::Show() {
  if (changed_) {
    // One write per run of cells in the same colours.
    std::string run;
    for (int r = 0; r < rows_; ++r) {
      const Cell* row = RowCells(r + 1);
      int start = 0;
      while (start < Screen::kCols) {
        int end = start;
        run.clear();
        while (end < Screen::kCols && row[end].attr == row[start].attr) {
          run += static_cast<char>(row[end].ch);
          ++end;
        }
        screen_.Write(start + 1, r + 1, run, row[start].attr);
        start = end;
      }
    }
    changed_ = false;
  }
  // Done even when no cell changed, because GoTo moves the position without setting changed_.
  screen_.PlaceCursor(col_, row_);
  screen_.Refresh();
}

}  // namespace norva
