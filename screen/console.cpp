/*
 * Writes text to the screen character by character from its own position, wrapping after column
 * 80. A new line on the last row scrolls by taking the screen's image, shifting it and restoring
 * it.
 */
#include "screen/console.h"

#include <algorithm>

#include "screen/screen.h"

namespace norva {

Console::Console(Screen& screen, Attr attr) : screen_(screen), attr_(attr) {}

void Console::GoTo(int col, int row) {
  col_ = std::clamp(col, 1, Screen::kCols);
  row_ = std::clamp(row, 1, screen_.Rows());
}

void Console::Write(std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      NewLine();
      continue;
    }
    screen_.Write(col_, row_, std::string_view(&c, 1), attr_);
    // Wraps as soon as column 80 is filled, so a line end right after it moves down a second row.
    if (++col_ > Screen::kCols) NewLine();
  }
  screen_.PlaceCursor(col_, row_);
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  NewLine();
  screen_.PlaceCursor(col_, row_);
}

void Console::NewLine() {
  col_ = 1;
  if (row_ < screen_.Rows()) {
    ++row_;
    return;
  }
  // Past the bottom: everything moves up one row.
  ScreenImage img = screen_.Image();
  // The ranges overlap, but copying forwards to an earlier place reads each cell before it is
  // overwritten.
  std::copy(img.cells.begin() + Screen::kCols, img.cells.end(), img.cells.begin());
  std::fill(img.cells.end() - Screen::kCols, img.cells.end(), Cell{' ', attr_});
  screen_.RestoreScreen(img);
}

}  // namespace norva
