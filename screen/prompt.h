// Message boxes and the space and Esc prompts.
#pragma once

#include <string>
#include <vector>

#include "screen/attr.h"
#include "screen/window.h"

namespace norva {

class Screen;

// A framed box holding text, its top-left corner at (col,row); one row of
// text, framed on every side. The box stays until the Window is closed.
Window ShowMessageBox(Screen& screen, int col, int row, const std::string& text, Attr attr,
                      int frameStyle);
// Shows the box, waits for any key, takes it down. Returns the key.
int MessageBoxWait(Screen& screen, int col, int row, const std::string& text, Attr attr,
                   int frameStyle);

struct KeyPrompt {
  std::string text = " Press <SPACE> to continue ";
  int col = 1;
  int row = 1;
  Attr attr{kYellow, kBlack};
  int frameStyle = 3;
  std::vector<int> closeKeys{' '};
  // After any other key: the box is taken down for pauseMs, then shown again.
  int pauseMs = 500;
  // A key typed during the pause ends it early (and is used up).
  bool keyEndsPause = true;
  // The box is taken down for the pause (false: it stays up meanwhile).
  bool hideDuringPause = true;
};
// Returns the key that closed the prompt.
int RunKeyPrompt(Screen& screen, const KeyPrompt& prompt);

// " Press <SPACE> to continue " / " Press <ESC> to continue " at (col,row).
KeyPrompt SpacePrompt(int col, int row, Attr attr);
KeyPrompt EscPrompt(int col, int row, Attr attr);

}  // namespace norva
