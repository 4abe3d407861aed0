// Inside of the screen layer: what windows, forms and menus share with the
// Screen. Not for programs.
#pragma once

#include <curses.h>
#include <panel.h>
#include <termios.h>

#include <string>
#include <vector>

#include "screen/key_decode.h"
#include "screen/key_wait.h"
#include "screen/screen.h"

namespace norva {

class Window;

struct PanelHandle {
  WINDOW* win = nullptr;
  PANEL* panel = nullptr;
};

struct Screen::Impl {
  ScreenOptions options;
  SCREEN* term = nullptr;
  FILE* in = nullptr;
  FILE* out = nullptr;
  bool ownIn = false;
  WINDOW* base = nullptr;  // the background layer, bottom of the panel deck
  PANEL* basePanel = nullptr;
  WINDOW* input = nullptr;  // 1x1, never drawn: keys are read through it
  int rows = 25;
  bool colour = true;
  bool glyphs = true;
  bool colours16 = true;  // the terminal has bright colours of its own
  bool fast = false;
  bool closed = false;
  bool tooSmall = false;
  CursorShape shape = CursorShape::kNormal;
  int cursorCol = 1;
  int cursorRow = 1;
  KeyHook hook;
  bool inHook = false;
  std::string queued;
  int pairOf[16][16];  // -1: not allocated yet; pair 0 is light grey on black
  Attr attrOfPair[256];
  int nextPair = 1;
  int warningBeeps = 0;
  int shortBeeps = 0;
  // When the bell last rang (steady clock, ms): a burst of refusals rings it
  // once per tone length instead of once per key.
  long lastBellMs = -1000000;
  void Bell(int tones, int lengthMs);
  int lastMouseX = -1;
  int lastMouseY = -1;
  int lastCols = -1;  // real terminal size at the last look
  int lastRows = -1;
  // The open windows, oldest first: they close with the screen.
  std::vector<Window*> windows;
  KeyTable keyTable;
  std::string pendingInput;  // bytes read and not yet taken as keys
  bool mouseMotion = false;
  KeyWaitSignal keyWait;
  // The terminal was taken back after a stop or a program run outside, or
  // resized: a wait in progress is told to the harness again.
  bool retaken = false;

  // ncurses rendition of an attribute (colour pair, bold, blink, reverse).
  attr_t CursesAttr(Attr a, short* pair);
  chtype CursesChtypeAttr(Attr a);
  // The cell of a byte in an attribute.
  cchar_t MakeCell(unsigned char ch, Attr a);
  // Back from a shown cell to a byte and an attribute.
  Cell ReadCell(const cchar_t& cc) const;
  // The topmost window covering a screen cell (0-based x,y), with its origin.
  WINDOW* TopAt(int x, int y, int* ox, int* oy) const;
  // The topmost window covering the whole rectangle (0-based, inclusive),
  // else the background.
  WINDOW* TopCovering(int x1, int y1, int x2, int y2, int* ox, int* oy) const;
  void Put(int x, int y, const cchar_t& cc);
  // The real terminal size; false when unknown.
  bool RealSize(int* cols, int* rows) const;
  // Size check, redraw after a resize or a stop; true while too small.
  bool CheckTerminal();
  void ShowTooSmall(int cols, int rows);
  int RawKey(Screen& s, int timeoutMs);
  // One more byte from the terminal into pendingInput within waitMs.
  bool ReadByte(int waitMs);
  // The next key of pendingInput (kNone for input that makes none); *used
  // receives the bytes taken.
  int TakeKey(int* used);
  int MouseKey(const MouseReport& m);
  void RunHook(Screen& s, int key);
};

// The key sequences of every terminal and those of this one (after newterm).
KeyTable TerminalKeyTable();

// Sets a cursor shape and puts the old one back on leaving scope, also when
// something throws.
class CursorShapeKeeper {
 public:
  CursorShapeKeeper(Screen& s, CursorShape shape) : s_(s), old_(s.GetCursorShape()) {
    s.SetCursorShape(shape);
  }
  ~CursorShapeKeeper() {
    if (!s_.impl().closed) s_.SetCursorShape(old_);
  }
  CursorShapeKeeper(const CursorShapeKeeper&) = delete;
  CursorShapeKeeper& operator=(const CursorShapeKeeper&) = delete;

 private:
  Screen& s_;
  CursorShape old_;
};

// UTF-8 (glyph mode) or plain bytes of a text for ncurses strings (menus,
// field buffers), and back.
std::string ToTerminalText(const Screen& s, std::string_view cp437);
std::string FromTerminalText(const Screen& s, std::string_view text);

}  // namespace norva
