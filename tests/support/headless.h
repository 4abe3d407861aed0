// Screens without a terminal: a real Screen (ncurses, panels, form and menu
// libraries) on a terminal opened on /dev/null, with a fixed size, scripted
// keys and a read-back of what is shown, composed over all windows.
//
//   norva::test::HeadlessScreen h;               // 80 x 25, colour, glyphs
//   h.Keys({'a', norva::key::kF10});             // queued, read in order
//   RunSomeScreen(h.screen());
//   EXPECT_EQ(h.Text(3, 5, 6), "TITLE:");        // bytes of the PC character set
//   EXPECT_EQ(h.AttrAt(3, 5), norva::Attr(norva::kWhite, norva::kBlue));
//
// When a screen reads more keys than were queued, the read throws
// ScriptEnded, so a test never hangs; the test can catch it (EXPECT_THROW)
// where the screen is meant to still be waiting. Keys pass the key hook
// exactly as typed keys do. Only one HeadlessScreen may exist at a time.
#pragma once

#include <deque>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace norva::test {

// Thrown by a read when the script holds no more keys.
class ScriptEnded : public std::runtime_error {
 public:
  ScriptEnded() : std::runtime_error("scripted keys ran out") {}
};

// A queue of keys. Keys queued with TypeAhead count as typed ahead (a
// pending key, flushed by FlushTypeAhead, ending timed pauses early); keys
// queued with Push arrive only when a screen waits for a key.
class ScriptedKeys : public KeySource {
 public:
  void Push(int key);
  void TypeAhead(int key);
  int Read(Screen& screen) override;
  bool Pending() override;
  void Flush() override;
  size_t Left() const { return keys_.size(); }
  // Called with the screen before each key is handed out (to look at what
  // is shown at that moment).
  void OnRead(std::function<void(Screen&, int key)> fn) { onRead_ = std::move(fn); }

 private:
  struct Item {
    int key;
    bool ahead;
  };
  std::deque<Item> keys_;
  std::function<void(Screen&, int)> onRead_;
};

struct HeadlessOptions {
  int rows = 25;
  bool mono = false;
  // Glyphs of the PC character set (UTF-8 locale); false: plain "C" locale,
  // line drawing and ASCII stand-ins.
  bool glyphs = true;
  // The size of the played terminal (cols, rows); may change later.
  int terminalCols = 80;
  int terminalRows = 50;
  // Bytes for the terminal's own input instead of scripted keys (to test
  // key decoding); see SendBytes.
  bool rawInput = false;
  // The terminal type played ("xterm" has 8 colours only).
  std::string termType = "xterm-256color";
  // Mouse movement as keys (rawInput).
  bool mouseMotion = false;
};

class HeadlessScreen {
 public:
  explicit HeadlessScreen(const HeadlessOptions& options = {});
  ~HeadlessScreen();
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;

  Screen& screen() { return *screen_; }
  ScriptedKeys& script() { return keys_; }

  // --- Keys, one call per step
  HeadlessScreen& Keys(std::initializer_list<int> keys);
  HeadlessScreen& Key(int key);
  // Each byte of a text of the PC character set as a typed key.
  HeadlessScreen& Type(std::string_view cp437);
  HeadlessScreen& TypeAhead(std::initializer_list<int> keys);
  // rawInput only: bytes as a terminal would send them ("\x1bOP" is F1).
  void SendBytes(std::string_view bytes);

  // --- What is shown (Refresh is done first)
  Cell At(int col, int row);
  Attr AttrAt(int col, int row);
  // len bytes from (col,row); one whole row (80 bytes) with Row.
  std::string Text(int col, int row, int len);
  std::string Row(int row);
  // Row without trailing blanks.
  std::string TrimmedRow(int row);
  // Row number (1-based) of the first row containing text, or 0.
  int FindRow(std::string_view text);
  bool Contains(std::string_view text) { return FindRow(text) != 0; }
  ScreenImage Image();
  // The whole screen as UTF-8 lines, for failure messages.
  std::string Dump();

  // Plays a resize of the terminal (the screen sees it at its next read).
  void ResizeTerminal(int cols, int rows);

 private:
  HeadlessOptions options_;
  ScriptedKeys keys_;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int rawWrite_ = -1;
  std::shared_ptr<std::pair<int, int>> termSize_;
  std::unique_ptr<Screen> screen_;
};

}  // namespace norva::test
