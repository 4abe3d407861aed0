// A pop-up window: a panel over the screen that takes the screen beneath it
// back when it closes. Frame styles: 1 single line, 2 double line, 3 single
// horizontal and double vertical, 4 double horizontal and single vertical,
// 0 no frame; 5 to 9 are 0 to 4 with a shadow of character 219 in dark grey
// one column right and one row below.
#pragma once

#include <memory>

#include "screen/attr.h"

namespace norva {

class Screen;
struct PanelHandle;

// A window belongs to its Screen: when the Screen closes (or goes), every
// window still open is closed with it, and the Window object left over is
// closed and touches nothing.
class Window {
 public:
  // Opens the window from (col1,row1) to (col2,row2), inclusive, cleared to
  // attr with the frame in attr. The shadow lies outside that rectangle.
  Window(Screen& screen, int col1, int row1, int col2, int row2, int style, Attr attr);
  ~Window();  // closes
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  Window(Window&& other) noexcept;
  Window& operator=(Window&& other) noexcept;

  void Close();
  bool IsOpen() const { return panel_ != nullptr; }
  int Col1() const { return col1_; }
  int Row1() const { return row1_; }
  int Col2() const { return col2_; }
  int Row2() const { return row2_; }

  // Shows the same window again above all others (after Close it is gone).
  void Raise();

 private:
  friend void CloseWindowsOf(Screen& screen);
  Screen* screen_ = nullptr;
  std::unique_ptr<PanelHandle> panel_;
  int col1_ = 0, row1_ = 0, col2_ = 0, row2_ = 0;
};

// Closes every window of the screen (when the screen closes).
void CloseWindowsOf(Screen& screen);

// The characters of frame style s (1-4; others: blanks): corners tl, tr,
// bl, br, then horizontal and vertical.
struct FrameChars {
  unsigned char tl, tr, bl, br, h, v;
};
FrameChars FrameFor(int style);

}  // namespace norva
