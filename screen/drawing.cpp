// Drawing on the composed screen: every write lands on the topmost window
// covering its cell, or on the background.
#include <algorithm>
#include <string>

#include "screen/screen_impl.h"
#include "screen/window.h"

namespace norva {

// Walks the panels from the top down and returns the first visible window that holds the whole
// rectangle; one that covers it only in part is passed over. Coordinates are 0-based and
// inclusive: a window at column 4, 10 wide, holds x 4 to 13. ox and oy receive the window's
// origin, or 0 and 0 with the base window when none fits.
WINDOW* Screen::Impl::TopCovering(int x1, int y1, int x2, int y2, int* ox, int* oy) const {
  for (PANEL* p = panel_below(nullptr); p != nullptr; p = panel_below(p)) {
    if (panel_hidden(p)) continue;
    WINDOW* w = panel_window(p);
    int by, bx, my, mx;
    getbegyx(w, by, bx);
    getmaxyx(w, my, mx);
    if (x1 >= bx && x2 < bx + mx && y1 >= by && y2 < by + my) {
      *ox = bx;
      *oy = by;
      return w;
    }
  }
  *ox = 0;
  *oy = 0;
  return base;
}

WINDOW* Screen::Impl::TopAt(int x, int y, int* ox, int* oy) const {
  return TopCovering(x, y, x, y, ox, oy);
}

// Takes 0-based screen coordinates, drops cells outside the screen and subtracts the window's
// origin, because curses counts from the window's own corner.
void Screen::Impl::Put(int x, int y, const cchar_t& cc) {
  if (x < 0 || x >= kCols || y < 0 || y >= rows) return;
  int ox, oy;
  WINDOW* w = TopAt(x, y, &ox, &oy);
  // The last cell of a window takes the character but reports that the
  // cursor could not move on; that is no failure here.
  mvwadd_wch(w, y - oy, x - ox, &cc);
}

// Clips at each edge and looks up the window for every cell, so one text can run across several
// windows. "ABCD" at column -1 shows "CD" in columns 1 and 2.
void Screen::Write(int col, int row, std::string_view text, Attr attr) {
  Impl& I = *impl_;
  int y = row - 1;
  if (y < 0 || y >= I.rows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int x = col - 1 + static_cast<int>(i);
    if (x < 0) continue;
    if (x >= kCols) break;
    I.Put(x, y, I.MakeCell(static_cast<unsigned char>(text[i]), attr));
  }
}

void Screen::WriteCentred(int row, std::string_view text, Attr attr) {
  WriteCentredBetween(1, kCols, row, text, attr);
}

void Screen::WriteCentredBetween(int col1, int col2, int row, std::string_view text, Attr attr) {
  int width = col2 - col1 + 1;
  int len = static_cast<int>(text.size());
  // An odd spare column goes to the right: 35 characters in 80 columns start at column 23, with 22
  // free before and 23 after. A text wider than the range starts left of col1.
  Write(col1 + (width - len) / 2, row, text, attr);
}

void Screen::WriteRepeated(int col, int row, unsigned char ch, int count, Attr attr) {
  // A negative count would turn into a huge size in the cast below.
  if (count <= 0) return;
  Write(col, row, std::string(static_cast<size_t>(count), static_cast<char>(ch)), attr);
}

void Screen::WriteVertical(int col, int row, std::string_view text, Attr attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    Write(col, row + static_cast<int>(i), text.substr(i, 1), attr);
  }
}

void Screen::Recolour(int col1, int row1, int col2, int row2, Attr attr) {
  Impl& I = *impl_;
  for (int r = std::max(row1, 1); r <= std::min(row2, I.rows); ++r) {
    for (int c = std::max(col1, 1); c <= std::min(col2, kCols); ++c) {
      // Reads the character back and writes it again in the new colours; both steps use the
      // topmost window at that cell.
      I.Put(c - 1, r - 1, I.MakeCell(CellAt(c, r).ch, attr));
    }
  }
}

void Screen::Fill(int col1, int row1, int col2, int row2, unsigned char ch, Attr attr) {
  Impl& I = *impl_;
  cchar_t cc = I.MakeCell(ch, attr);
  // Clamped to the screen, so corners may lie outside it; corners in the wrong order draw nothing.
  for (int r = std::max(row1, 1); r <= std::min(row2, I.rows); ++r) {
    for (int c = std::max(col1, 1); c <= std::min(col2, kCols); ++c) I.Put(c - 1, r - 1, cc);
  }
}

void Screen::Clear(Attr attr) { Fill(1, 1, kCols, impl_->rows, ' ', attr); }

void Screen::Box(int col1, int row1, int col2, int row2, int style, Attr attr) {
  // Only styles 1 to 4 draw a frame, and it needs at least two columns and two rows. At just two,
  // the sides between the corners have length 0 and are skipped.
  if (style < 1 || style > 4 || col2 <= col1 || row2 <= row1) return;
  FrameChars f = FrameFor(style);
  WriteRepeated(col1 + 1, row1, f.h, col2 - col1 - 1, attr);
  WriteRepeated(col1 + 1, row2, f.h, col2 - col1 - 1, attr);
  for (int r = row1 + 1; r < row2; ++r) {
    WriteRepeated(col1, r, f.v, 1, attr);
    WriteRepeated(col2, r, f.v, 1, attr);
  }
  WriteRepeated(col1, row1, f.tl, 1, attr);
  WriteRepeated(col2, row1, f.tr, 1, attr);
  WriteRepeated(col1, row2, f.bl, 1, attr);
  WriteRepeated(col2, row2, f.br, 1, attr);
}

void Screen::HLine(int col1, int col2, int row, bool doubleLine, Attr attr) {
  WriteRepeated(col1, row, doubleLine ? 205 : 196, col2 - col1 + 1, attr);
}

void Screen::VLine(int col, int row1, int row2, bool doubleLine, Attr attr) {
  for (int r = row1; r <= row2; ++r) WriteRepeated(col, r, doubleLine ? 186 : 179, 1, attr);
}

Cell Screen::CellAt(int col, int row) const {
  const Impl& I = *impl_;
  if (col < 1 || col > kCols || row < 1 || row > I.rows) return Cell{};
  int ox, oy;
  WINDOW* w = I.TopAt(col - 1, row - 1, &ox, &oy);
  // Reading a cell moves the window's cursor, so its place is saved here and put back below.
  int cy, cx;
  getyx(w, cy, cx);
  cchar_t cc{};
  mvwin_wch(w, row - 1 - oy, col - 1 - ox, &cc);
  wmove(w, cy, cx);
  return I.ReadCell(cc);
}

ScreenImage Screen::Image() const {
  ScreenImage img;
  img.rows = impl_->rows;
  img.cells.reserve(static_cast<size_t>(img.rows * kCols));
  // Stores the cells row by row, 80 to a row, as they appear with all windows on top: 25 rows make
  // 2000 cells.
  for (int r = 1; r <= img.rows; ++r) {
    for (int c = 1; c <= kCols; ++c) img.cells.push_back(CellAt(c, r));
  }
  return img;
}

std::string ScreenImage::RowText(int row) const {
  std::string s;
  if (row < 1 || row > rows) return s;
  for (int c = 1; c <= 80; ++c) s += static_cast<char>(At(c, row).ch);
  return s;
}

void Screen::RestoreScreen(const ScreenImage& image) {
  Impl& I = *impl_;
  // Copies only the rows both have. An image of 43 rows loses its lower 18 on a screen of 25; a
  // shorter image leaves the rows below it as they are.
  int rows = std::min(image.rows, I.rows);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = image.At(c, r);
      I.Put(c - 1, r - 1, I.MakeCell(cell.ch, cell.attr));
    }
  }
}

}  // namespace norva
