/*
 * Opens pop-up windows as ncurses panels over a Screen and takes them down again. The constructor
 * enters an opened window in the screen's list, a move swaps the new object's address into that
 * list, and Close takes it out, so the screen can close whatever is still open. A null panel_
 * marks a window that failed to open, was closed or was moved from; Close and Raise then do
 * nothing.
 */
#include "screen/window.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "screen/screen.h"
#include "screen/screen_impl.h"

namespace norva {

FrameChars FrameFor(int style) {
  switch (style) {
    case 1:
      return {218, 191, 192, 217, 196, 179};
    case 2:
      return {201, 187, 200, 188, 205, 186};
    case 3:
      return {214, 183, 211, 189, 196, 186};
    case 4:
      return {213, 184, 212, 190, 205, 179};
    default:
      return {' ', ' ', ' ', ' ', ' ', ' '};
  }
}

Window::Window(Screen& screen, int col1, int row1, int col2, int row2, int style, Attr attr)
    : screen_(&screen) {
  int rows = screen.Rows();
  if (col2 < col1) std::swap(col1, col2);
  if (row2 < row1) std::swap(row1, row2);
  col1_ = std::clamp(col1, 1, Screen::kCols);
  col2_ = std::clamp(col2, 1, Screen::kCols);
  row1_ = std::clamp(row1, 1, rows);
  row2_ = std::clamp(row2, 1, rows);
  // Styles 5 to 9 are a frame style plus 5: style 6 gives frame 1 with a shadow.
  bool shadow = style >= 5;
  int frame = shadow ? style - 5 : style;
  // At the screen's right or bottom edge there is no room for the shadow, so right equals col2_ or
  // bottom equals row2_ and that side is left out below.
  int right = std::min(Screen::kCols, col2_ + (shadow ? 1 : 0));
  int bottom = std::min(rows, row2_ + (shadow ? 1 : 0));

  // The shadow's panel is a rectangle; its two corners that the shadow does
  // not cover keep showing what lay there.
  Cell topRight = screen.CellAt(right, row1_);
  Cell bottomLeft = screen.CellAt(col1_, bottom);

  // ncurses takes height, width and a 0-based origin: (10,5) to (14,20) with shadow gives 17 rows
  // and 6 columns at row 4, column 9.
  WINDOW* w = newwin(bottom - row1_ + 1, right - col1_ + 1, row1_ - 1, col1_ - 1);
  PANEL* p = w != nullptr ? new_panel(w) : nullptr;
  if (p == nullptr) {
    if (w != nullptr) delwin(w);
    return;
  }
  panel_ = std::make_unique<PanelHandle>(PanelHandle{w, p});
  screen.impl().windows.push_back(this);
  screen.Fill(col1_, row1_, col2_, row2_, ' ', attr);
  screen.Box(col1_, row1_, col2_, row2_, frame, attr);
  if (shadow) {
    Attr shade(kDarkGrey, kBlack);
    if (right > col2_) screen.Fill(right, row1_ + 1, right, bottom, 219, shade);
    if (bottom > row2_) screen.Fill(col1_ + 1, bottom, right, bottom, 219, shade);
    if (right > col2_)
      screen.Write(right, row1_, std::string(1, static_cast<char>(topRight.ch)), topRight.attr);
    if (bottom > row2_) {
      screen.Write(col1_, bottom, std::string(1, static_cast<char>(bottomLeft.ch)),
                   bottomLeft.attr);
    }
  }
}

Window::~Window() { Close(); }

namespace {

void Forget(Screen& s, const Window* w) {
  auto& open = s.impl().windows;
  open.erase(std::remove(open.begin(), open.end(), w), open.end());
}

}  // namespace

Window::Window(Window&& other) noexcept
    : screen_(other.screen_),
      panel_(std::move(other.panel_)),
      col1_(other.col1_),
      row1_(other.row1_),
      col2_(other.col2_),
      row2_(other.row2_) {
  // Replacing in place keeps the opening order that CloseWindowsOf relies on.
  if (panel_ != nullptr)
    std::replace(screen_->impl().windows.begin(), screen_->impl().windows.end(),
                 static_cast<Window*>(&other), this);
}

Window& Window::operator=(Window&& other) noexcept {
  if (this != &other) {
    Close();
    screen_ = other.screen_;
    panel_ = std::move(other.panel_);
    col1_ = other.col1_;
    row1_ = other.row1_;
    col2_ = other.col2_;
    row2_ = other.row2_;
    if (panel_ != nullptr)
      std::replace(screen_->impl().windows.begin(), screen_->impl().windows.end(),
                   static_cast<Window*>(&other), this);
  }
  return *this;
}

void Window::Close() {
  if (panel_ == nullptr) return;
  // The panel refers to its window, so it has to go first.
  del_panel(panel_->panel);
  delwin(panel_->win);
  panel_.reset();
  Forget(*screen_, this);
}

void CloseWindowsOf(Screen& screen) {
  // Newest first, as they would close one by one.
  std::vector<Window*> open = screen.impl().windows;
  // Walks a copy, because each Close erases its entry from the live list.
  for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->Close();
}

void Window::Raise() {
  if (panel_ != nullptr) top_panel(panel_->panel);
}

}  // namespace norva
