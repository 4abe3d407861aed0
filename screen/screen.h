// The terminal, owned by one explicit Screen object that every screen of a
// program receives. Positions are 1-based: columns 1 to 80, rows 1 to Rows().
// Texts are bytes of the PC character set (cp437.h); colours are Attr.
//
// The drawing model is that of a text screen with pop-up windows: a write
// lands on the topmost window covering each cell (or on the background), so a
// window that closes shows again what lay beneath it, as if it had saved it.
// Windows (window.h) are ncurses panels; forms and menus are the ncurses form
// and menu libraries (form.h, menu.h).
//
// Output is collected and sent to the terminal before every key read, every
// delay and every beep, or by Refresh().
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/attr.h"
#include "screen/keys.h"

namespace norva {

class Screen;

// Where keys come from when not from the terminal (scripted tests).
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key (a code of keys.h). May throw to end a scripted run.
  virtual int Read(Screen& screen) = 0;
  // True when a key is waiting to be read at once (typed ahead).
  virtual bool Pending() = 0;
  // Drops the keys typed ahead.
  virtual void Flush() = 0;
};

struct ScreenOptions {
  // Terminal streams; null means the process's own terminal (stdin/stdout).
  // A headless screen passes a stream on /dev/null and a terminal type.
  FILE* in = nullptr;
  FILE* out = nullptr;
  std::string termType;  // empty: $TERM
  // Rows of the text screen at start: 25, 43 or 50.
  int rows = 25;
  // Monochrome display forced on (true) or off (false); unset: detected
  // (no colour support, NO_COLOR set, or NORVA_MONO=1 give monochrome).
  std::optional<bool> mono;
  // Shortened delays; unset: NORVA_FAST_DELAYS=1.
  std::optional<bool> fastDelays;
  // Keys from here instead of the terminal (the Screen does not own it).
  KeySource* keys = nullptr;
  // Size of the real terminal as (cols, rows); unset: asked of the terminal.
  // Tests use it to play a small terminal.
  std::function<std::pair<int, int>()> terminalSize;
  // Catch SIGINT, SIGTERM, SIGHUP and SIGTSTP to restore the terminal.
  bool handleSignals = true;
  // Take the locale from the environment (LANG, LC_*); off when the caller
  // has set the locale already.
  bool setLocale = true;
  // Mouse movement as keys 128-131 (besides the wheel); NORVA_MOUSE_MOTION=1.
  std::optional<bool> mouseMotion;
};

enum class CursorShape { kHidden, kNormal, kBlock };

// One cell as shown: the byte of the PC character set and its colours.
struct Cell {
  unsigned char ch = ' ';
  Attr attr;
  constexpr bool operator==(const Cell&) const = default;
};

// The whole screen as shown, for SaveScreen/RestoreScreen and for tests.
struct ScreenImage {
  int rows = 0;
  std::vector<Cell> cells;  // row-major, 80 per row
  const Cell& At(int col, int row) const { return cells[(row - 1) * 80 + (col - 1)]; }
  // One row's bytes (80).
  std::string RowText(int row) const;
};

// Sees every key read through ReadKey before the reader gets it (the help
// viewer's F1). It is not called again for keys read while it runs.
using KeyHook = std::function<void(Screen&, int key)>;

class Screen {
 public:
  static constexpr int kCols = 80;

  // Takes over the terminal (or the streams of options). Throws
  // std::runtime_error when the terminal cannot be set up.
  explicit Screen(const ScreenOptions& options = {});
  // Restores the terminal and prints the queued output (QueueOutput).
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Restores the terminal now; later calls on the Screen are not allowed
  // except the destructor. Prints the queued output afterwards.
  void Close();

  // Text to print on standard output once the terminal is restored.
  void QueueOutput(std::string text);

  // --- Geometry and display kind
  int Rows() const;
  static constexpr int Cols() { return kCols; }
  // False on a monochrome display: screens then pick their mono colour set.
  bool IsColour() const;
  // True when the terminal shows the glyphs of the PC character set (a UTF-8
  // locale); otherwise line drawing and ASCII stand-ins are used.
  bool HasGlyphs() const;
  // Whether the real terminal can hold 80 x rows now.
  bool CanShowRows(int rows) const;
  // Switches to 25, 43 or 50 rows. Returns false (and changes nothing) when
  // rows is none of these. The new rows start blank (background).
  bool SetRows(int rows);

  // --- Drawing (all positions 1-based; parts outside the screen are cut)
  void Write(int col, int row, std::string_view text, Attr attr);
  // Centred on the 80-column row.
  void WriteCentred(int row, std::string_view text, Attr attr);
  // Centred between two columns.
  void WriteCentredBetween(int col1, int col2, int row, std::string_view text, Attr attr);
  // One byte repeated count times across.
  void WriteRepeated(int col, int row, unsigned char ch, int count, Attr attr);
  void WriteVertical(int col, int row, std::string_view text, Attr attr);
  // New colours on an area, the characters kept.
  void Recolour(int col1, int row1, int col2, int row2, Attr attr);
  void Fill(int col1, int row1, int col2, int row2, unsigned char ch, Attr attr);
  // The whole screen blank in attr.
  void Clear(Attr attr = Attr(kLightGrey, kBlack));
  // A frame of style 1-4 (0: nothing) on the rectangle's border.
  void Box(int col1, int row1, int col2, int row2, int style, Attr attr);
  // Horizontal line of character 196 (single) or 205 (double).
  void HLine(int col1, int col2, int row, bool doubleLine, Attr attr);
  void VLine(int col, int row1, int row2, bool doubleLine, Attr attr);

  // What is shown now, composed over all windows.
  Cell CellAt(int col, int row) const;
  ScreenImage Image() const;
  // Save and restore the whole screen (restore writes every cell back).
  ScreenImage SaveScreen() const { return Image(); }
  void RestoreScreen(const ScreenImage& image);

  // --- Cursor
  void SetCursorShape(CursorShape shape);
  CursorShape GetCursorShape() const;
  void PlaceCursor(int col, int row);
  int CursorCol() const;
  int CursorRow() const;

  // --- Keys
  // Waits for a key; the key hook sees it first. Draws pending output first.
  int ReadKey();
  // A key if one comes within ms (shortened in fast mode), else key::kNone.
  // The key hook sees a key that comes.
  int ReadKeyWithin(int ms);
  // True when a key has been typed ahead.
  bool KeyPending();
  void FlushTypeAhead();
  // Installs a hook; returns the one it replaces.
  KeyHook SetKeyHook(KeyHook hook);

  // --- Sound and time
  // The warning beep: two tones, 150 + 100 ms (two terminal bells and their
  // pauses).
  void WarningBeep();
  // The short beep of a refused key (150 ms).
  void ShortBeep();
  // Waits ms milliseconds (shortened in fast mode).
  void Delay(int ms);
  bool FastDelays() const;
  void SetFastDelays(bool fast);
  // The length of a wait of ms in the current mode.
  int ScaledDelay(int ms) const;
  // Beeps sounded so far (tests check refused input with them).
  int WarningBeeps() const;
  int ShortBeeps() const;
  // True while the terminal is smaller than 80 x Rows() (a message is shown
  // instead of the screen, and keys are not taken).
  bool TooSmall() const;

  // Sends what was drawn to the terminal.
  void Refresh();
  // The terminal is shown again from scratch (after a resize or a stop).
  void RedrawAll();

  // Gives the terminal back in the state the shell had it while fn runs (a
  // program started from here that uses the terminal itself), then takes it
  // over again and shows the screen anew, also when fn throws. Meanwhile
  // Ctrl-C and Ctrl-\ reach only that program (this one catches and drops
  // them, restarting a wait for it); keys typed for it are not read
  // afterwards.
  void RunOutside(const std::function<void()>& fn);

  // For windows, forms and menus of this library.
  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace norva
