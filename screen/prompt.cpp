/*
 * Draws one-line framed boxes and waits on them for keys. RunKeyPrompt repeats box, key and pause
 * until a closing key comes; SpacePrompt and EscPrompt only fill in its settings.
 */
#include "screen/prompt.h"

#include <algorithm>

#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/screen_impl.h"

namespace norva {

Window ShowMessageBox(Screen& screen, int col, int row, const std::string& text, Attr attr,
                      int frameStyle) {
  int w = static_cast<int>(text.size());
  // Ten bytes at column 5 fill columns 6 to 15, with the frame at 5 and 16.
  Window box(screen, col, row, col + w + 1, row + 2, frameStyle, attr);
  screen.Write(col + 1, row + 1, text, attr);
  return box;
}

int MessageBoxWait(Screen& screen, int col, int row, const std::string& text, Attr attr,
                   int frameStyle) {
  CursorShapeKeeper cursor(screen, CursorShape::kHidden);
  Window box = ShowMessageBox(screen, col, row, text, attr, frameStyle);
  int k = screen.ReadKey();
  box.Close();
  return k;
}

int RunKeyPrompt(Screen& screen, const KeyPrompt& p) {
  CursorShapeKeeper cursor(screen, CursorShape::kHidden);
  int result = 0;
  for (;;) {
    Window box = ShowMessageBox(screen, p.col, p.row, p.text, p.attr, p.frameStyle);
    int k = key::MouseAsKey(screen.ReadKey());
    // With closeKeys empty, no key ends the loop.
    if (std::find(p.closeKeys.begin(), p.closeKeys.end(), k) != p.closeKeys.end()) {
      result = k;
      break;
    }
    if (p.hideDuringPause) box.Close();
    if (p.keyEndsPause) {
      // The key is dropped untested: even a closing key typed now only brings the box back.
      screen.ReadKeyWithin(p.pauseMs);
    } else {
      // Reads nothing, so the pause runs its full length.
      screen.Delay(p.pauseMs);
    }
  }
  return result;
}

KeyPrompt SpacePrompt(int col, int row, Attr attr) {
  KeyPrompt p;
  p.col = col;
  p.row = row;
  p.attr = attr;
  return p;
}

KeyPrompt EscPrompt(int col, int row, Attr attr) {
  KeyPrompt p;
  p.text = " Press <ESC> to continue ";
  p.col = col;
  p.row = row;
  p.attr = attr;
  p.closeKeys = {key::kEsc};
  // Fast mode makes this 1234 / 50 = 24 ms.
  p.pauseMs = 1234;
  p.keyEndsPause = false;
  return p;
}

}  // namespace norva
