#include "screen/screen.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "screen/cp437.h"
#include "screen/key_wait.h"
#include "screen/screen_impl.h"
#include "screen/terminal_signals.h"
#include "screen/window.h"

namespace norva {
namespace {

bool EnvIs(const char* name, const char* value) {
  const char* v = getenv(name);
  return v != nullptr && strcmp(v, value) == 0;
}

}  // namespace

// ---------------------------------------------------------------- Impl

bool Screen::Impl::RealSize(int* cols, int* rowsOut) const {
  if (options.terminalSize) {
    auto [c, r] = options.terminalSize();
    *cols = c;
    *rowsOut = r;
    return true;
  }
  struct winsize ws {};
  if (ioctl(fileno(out), TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return false;
  *cols = ws.ws_col;
  *rowsOut = ws.ws_row;
  return true;
}

void Screen::Impl::ShowTooSmall(int cols, int realRows) {
  // ncurses believes in an 80 x rows screen; on a smaller terminal its output
  // would wrap into garbage, so the message goes to the terminal directly.
  std::string lines[] = {
      "Terminal too small.",
      "Needs " + std::to_string(kCols) + " x " + std::to_string(rows) + ",",
      "now " + std::to_string(cols) + " x " + std::to_string(realRows) + ".",
      "Please enlarge it.",
  };
  std::string msg = "\033[0m\033[H\033[2J";
  int row = 1;
  for (const std::string& l : lines) {
    if (row > realRows) break;
    msg += "\033[" + std::to_string(row++) + ";1H" + l.substr(0, static_cast<size_t>(cols));
  }
  fflush(out);
  ssize_t ignored = write(fileno(out), msg.data(), msg.size());
  (void)ignored;
}

bool Screen::Impl::CheckTerminal() {
  if (terminal_signals::TakeResumed()) {
    // Back from a stop: the terminal was given back to the shell.
    fflush(out);
    for (const char* cap : {"smcup", "smkx"}) {
      char* seq = tigetstr(const_cast<char*>(cap));
      if (seq == nullptr || seq == reinterpret_cast<char*>(-1)) continue;
      ssize_t ignored = write(fileno(out), seq, strlen(seq));
      (void)ignored;
    }
    mmask_t mask = 0;
    mousemask(0, &mask);
    mousemask(mask, nullptr);
    // The terminal shows the cursor again; ncurses still believes the old
    // state, so it is told both.
    curs_set(1);
    curs_set(shape == CursorShape::kHidden ? 0 : shape == CursorShape::kBlock ? 2 : 1);
    clearok(curscr, TRUE);
    retaken = true;
  }
  terminal_signals::ClearResized();
  int c, r;
  if (!RealSize(&c, &r)) return false;
  bool small = c < kCols || r < rows;
  bool changed = c != lastCols || r != lastRows;
  lastCols = c;
  lastRows = r;
  if (small) {
    if (!tooSmall || changed) ShowTooSmall(c, r);
    tooSmall = true;
    return true;
  }
  if (tooSmall || changed) {
    clearok(curscr, TRUE);
    retaken = true;  // shown anew: a harness waits for this picture
  }
  tooSmall = false;
  return false;
}

std::string ToTerminalText(const Screen& s, std::string_view cp437) {
  if (s.HasGlyphs()) return Cp437ToUtf8(cp437);
  std::string out;
  for (char c : cp437) out += Cp437ToAscii(static_cast<unsigned char>(c));
  return out;
}

std::string FromTerminalText(const Screen& s, std::string_view text) {
  if (s.HasGlyphs()) return Utf8ToCp437(text);
  return std::string(text);
}

// ---------------------------------------------------------------- Screen

Screen::Screen(const ScreenOptions& options) : impl_(std::make_unique<Impl>()) {
  Impl& I = *impl_;
  I.options = options;
  if (options.rows == 25 || options.rows == 43 || options.rows == 50) I.rows = options.rows;
  if (options.setLocale) setlocale(LC_ALL, "");
  I.glyphs = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  I.fast = options.fastDelays.value_or(EnvIs("NORVA_FAST_DELAYS", "1"));
  I.in = options.in != nullptr ? options.in : stdin;
  I.out = options.out != nullptr ? options.out : stdout;
  if (options.keys == nullptr) I.keyWait = KeyWaitSignal::FromEnvironment();

  terminal_signals::Take(isatty(fileno(I.in)) ? fileno(I.in) : fileno(I.out),
                         options.handleSignals);

  // ncurses takes its size from LINES and COLUMNS when they are set.
  std::string oldLines = getenv("LINES") ? getenv("LINES") : "";
  std::string oldCols = getenv("COLUMNS") ? getenv("COLUMNS") : "";
  bool hadLines = getenv("LINES") != nullptr, hadCols = getenv("COLUMNS") != nullptr;
  setenv("LINES", std::to_string(I.rows).c_str(), 1);
  setenv("COLUMNS", std::to_string(kCols).c_str(), 1);
  I.term = newterm(options.termType.empty() ? nullptr : options.termType.c_str(), I.out, I.in);
  if (hadLines)
    setenv("LINES", oldLines.c_str(), 1);
  else
    unsetenv("LINES");
  if (hadCols)
    setenv("COLUMNS", oldCols.c_str(), 1);
  else
    unsetenv("COLUMNS");
  if (I.term == nullptr) {
    terminal_signals::GiveBack(options.handleSignals);
    const char* type = options.termType.empty() ? getenv("TERM") : options.termType.c_str();
    throw std::runtime_error(std::string("cannot open the terminal (TERM=") +
                             (type != nullptr ? type : "") + ")");
  }
  set_term(I.term);
  // Keys are read by the key reader, never during an update: without the
  // look for typed-ahead input each update goes out whole, in a few large
  // writes instead of many small ones with a poll between them.
  typeahead(-1);
  raw();
  noecho();
  nonl();
  bool mono = options.mono.value_or(!has_colors() ||
                                    (getenv("NO_COLOR") != nullptr && *getenv("NO_COLOR")) ||
                                    EnvIs("NORVA_MONO", "1"));
  I.colour = !mono && has_colors();
  for (auto& row : I.pairOf) std::fill(std::begin(row), std::end(row), -1);
  if (I.colour) {
    start_color();
    I.colour = COLORS >= 8 && COLOR_PAIRS > 8;
    I.colours16 = COLORS >= 16;
    // Pair 0 serves light grey on black, so that all 256 combinations fit
    // into the 255 pairs a cell can name.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    I.pairOf[kLightGrey][kBlack] = 0;
    I.attrOfPair[0] = Attr(kLightGrey, kBlack);
  }
  I.base = newwin(I.rows, kCols, 0, 0);
  I.basePanel = new_panel(I.base);
  I.input = newwin(1, 1, 0, 0);
  // Bytes as typed: the key reader decodes them itself (key_decode.h).
  keypad(I.input, FALSE);
  meta(I.input, TRUE);  // all eight bits of every byte typed
  untouchwin(I.input);
  I.keyTable = TerminalKeyTable();
  I.mouseMotion = options.mouseMotion.value_or(EnvIs("NORVA_MOUSE_MOTION", "1"));
  mmask_t mask = BUTTON1_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED;
  if (I.mouseMotion) mask |= REPORT_MOUSE_POSITION;
  mousemask(mask, nullptr);
  mouseinterval(0);
  Clear(Attr(kLightGrey, kBlack));

  if (options.handleSignals) terminal_signals::PrepareRestore();
  SetCursorShape(CursorShape::kNormal);
}

Screen::~Screen() { Close(); }

void Screen::Close() {
  Impl& I = *impl_;
  if (I.closed) return;
  I.closed = true;
  if (I.term != nullptr) {
    CloseWindowsOf(*this);
    del_panel(I.basePanel);
    delwin(I.base);
    delwin(I.input);
    curs_set(1);
    endwin();
    delscreen(I.term);
    I.term = nullptr;
  }
  terminal_signals::GiveBack(I.options.handleSignals);
  fflush(I.out);
  if (!I.queued.empty()) {
    fputs(I.queued.c_str(), stdout);
    fflush(stdout);
    I.queued.clear();
  }
}

void Screen::QueueOutput(std::string text) { impl_->queued += text; }

int Screen::Rows() const { return impl_->rows; }
bool Screen::IsColour() const { return impl_->colour; }
bool Screen::HasGlyphs() const { return impl_->glyphs; }

bool Screen::CanShowRows(int rows) const {
  int c, r;
  if (!impl_->RealSize(&c, &r)) return true;
  return c >= kCols && r >= rows;
}

bool Screen::SetRows(int rows) {
  Impl& I = *impl_;
  if (rows != 25 && rows != 43 && rows != 50) return false;
  if (rows == I.rows) return true;
  resize_term(rows, kCols);
  wresize(I.base, rows, kCols);
  int old = I.rows;
  I.rows = rows;
  if (rows > old) Fill(1, old + 1, kCols, rows, ' ', Attr(kLightGrey, kBlack));
  if (I.cursorRow > rows) I.cursorRow = rows;
  RedrawAll();
  return true;
}

void Screen::SetCursorShape(CursorShape shape) {
  impl_->shape = shape;
  curs_set(shape == CursorShape::kHidden ? 0 : shape == CursorShape::kBlock ? 2 : 1);
}
CursorShape Screen::GetCursorShape() const { return impl_->shape; }
void Screen::PlaceCursor(int col, int row) {
  impl_->cursorCol = std::clamp(col, 1, kCols);
  impl_->cursorRow = std::clamp(row, 1, impl_->rows);
}
int Screen::CursorCol() const { return impl_->cursorCol; }
int Screen::CursorRow() const { return impl_->cursorRow; }

void Screen::Impl::Bell(int tones, int lengthMs) {
  // The tones sound beside the input instead of holding it up: a pasted
  // text of refused keys is worked off at once, with the bell rung once
  // per beep length rather than a quarter second per key.
  const long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  if (now - lastBellMs < lengthMs || closed) return;
  lastBellMs = now;
  for (int i = 0; i < tones; ++i) beep();
}

void Screen::WarningBeep() {
  // Two tones, 150 and 100 ms.
  ++impl_->warningBeeps;
  Refresh();
  impl_->Bell(2, 250);
}

void Screen::ShortBeep() {
  ++impl_->shortBeeps;
  Refresh();
  impl_->Bell(1, 150);
}

void Screen::Delay(int ms) {
  Refresh();
  int d = ScaledDelay(ms);
  if (d > 0 && impl_->options.keys == nullptr) napms(d);
}

bool Screen::FastDelays() const { return impl_->fast; }
void Screen::SetFastDelays(bool fast) { impl_->fast = fast; }
int Screen::ScaledDelay(int ms) const {
  if (ms <= 0) return 0;
  return impl_->fast ? std::max(1, ms / 50) : ms;
}
int Screen::WarningBeeps() const { return impl_->warningBeeps; }
int Screen::ShortBeeps() const { return impl_->shortBeeps; }
bool Screen::TooSmall() const { return impl_->tooSmall; }

void Screen::Refresh() {
  Impl& I = *impl_;
  if (I.closed) return;
  if (I.CheckTerminal()) return;
  update_panels();
  if (I.shape != CursorShape::kHidden) setsyx(I.cursorRow - 1, I.cursorCol - 1);
  doupdate();
}

void Screen::RedrawAll() {
  if (impl_->closed) return;
  clearok(curscr, TRUE);
  Refresh();
}

void Screen::RunOutside(const std::function<void()>& fn) {
  Impl& I = *impl_;
  if (I.closed) {
    fn();
    return;
  }
  Refresh();
  endwin();
  terminal_signals::BeginOutside();
  struct Back {
    Screen& s;
    ~Back() {
      terminal_signals::EndOutside();
      // The next update takes the terminal over again; it is told to send
      // everything, as after a stop.
      terminal_signals::SetResumed();
      reset_prog_mode();
      s.FlushTypeAhead();
      s.Refresh();
    }
  } back{*this};
  fn();
}

}  // namespace norva

// The panel library keeps one hidden panel per terminal screen that
// delscreen never frees; it is made by the first panel, in the Screen's
// constructor. Leak checking (sanitizer builds) leaves that one alone. The
// library has no frame pointers, so a quick stack ends inside it and only
// the library's name can tell. Windows that stayed open close with their
// screen.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:norva::Screen::Screen\nleak:libpanelw.so\nleak:libpanel.so\n";
}

// The list of suppressions used would otherwise be printed on the terminal
// the program leaves behind, after its last screen.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
