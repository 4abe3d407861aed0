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
#include "screen/window.h"

namespace norva {
namespace {

// Signal handlers cannot reach the Screen object, so what they need to put
// the terminal back is prepared here when the Screen opens. Only one Screen
// owns the terminal at a time.
struct SignalState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t winch = 0;
  volatile sig_atomic_t resumed = 0;
  // The terminal is given to a program started from here (RunOutside).
  volatile sig_atomic_t outside = 0;
  int fd = -1;
  bool haveModes = false;
  struct termios shellMode {};
  struct termios progMode {};
  char restore[512] = {};
  size_t restoreLen = 0;
  struct sigaction old[8] = {};
};
SignalState g_sig;
// The last entry (SIGWINCH) is caught by every Screen, the others only when
// the Screen handles signals. SIGABRT covers an exception nobody caught.
constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGQUIT, SIGABRT, SIGWINCH};
constexpr size_t kWinch = 7;

void PutTerminalBack() {
  if (g_sig.fd < 0 || g_sig.outside) return;
  if (g_sig.restoreLen > 0) {
    ssize_t ignored = write(g_sig.fd, g_sig.restore, g_sig.restoreLen);
    (void)ignored;
  }
  if (g_sig.haveModes) tcsetattr(g_sig.fd, TCSADRAIN, &g_sig.shellMode);
}

extern "C" void OnFatalSignal(int sig) {
  PutTerminalBack();
  signal(sig, SIG_DFL);
  raise(sig);
}

extern "C" void OnStopSignal(int) {
  int saved = errno;
  PutTerminalBack();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &old);
  raise(SIGTSTP);  // stops here until continued
  sigprocmask(SIG_SETMASK, &old, nullptr);
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (g_sig.outside) {
    errno = saved;
    return;  // the terminal stays with the program outside
  }
  if (g_sig.haveModes) tcsetattr(g_sig.fd, TCSADRAIN, &g_sig.progMode);
  g_sig.resumed = 1;
  errno = saved;
}

extern "C" void OnContinue(int) { g_sig.resumed = 1; }
// Caught rather than ignored: an ignored signal would stay ignored in the
// programs started meanwhile.
extern "C" void OnOutsideInterrupt(int) {}
extern "C" void OnWinch(int) { g_sig.winch = 1; }

void Install(int sig, void (*fn)(int), struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a key read wakes up
  sigaction(sig, &sa, old);
}

void AppendCap(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  size_t len = strlen(cap);
  if (g_sig.restoreLen + len >= sizeof(g_sig.restore)) return;
  memcpy(g_sig.restore + g_sig.restoreLen, cap, len);
  g_sig.restoreLen += len;
}

constexpr short kDosToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
short AnsiColour(int dos, bool bright16) {
  short base = kDosToAnsi[dos & 7];
  return static_cast<short>(bright16 && dos >= 8 ? base + 8 : base);
}

// The line-drawing stand-ins of the PC character set where the terminal has
// no glyphs (double lines become single ones).
chtype AcsFor(unsigned char b) {
  switch (b) {
    case 218:
    case 201:
    case 213:
    case 214:
      return ACS_ULCORNER;
    case 191:
    case 187:
    case 184:
    case 183:
      return ACS_URCORNER;
    case 192:
    case 200:
    case 212:
    case 211:
      return ACS_LLCORNER;
    case 217:
    case 188:
    case 190:
    case 189:
      return ACS_LRCORNER;
    case 196:
    case 205:
      return ACS_HLINE;
    case 179:
    case 186:
      return ACS_VLINE;
    case 195:
    case 204:
    case 198:
    case 199:
      return ACS_LTEE;
    case 180:
    case 185:
    case 181:
    case 182:
      return ACS_RTEE;
    case 193:
    case 202:
    case 207:
    case 208:
      return ACS_BTEE;
    case 194:
    case 203:
    case 209:
    case 210:
      return ACS_TTEE;
    case 197:
    case 206:
    case 215:
    case 216:
      return ACS_PLUS;
    case 176:
      return ACS_BOARD;
    case 177:
    case 178:
      return ACS_CKBOARD;
    case 219:
    case 221:
    case 222:
      return ACS_BLOCK;
    case 220:
      return ACS_S9;
    case 223:
      return ACS_S1;
    case 16:
      return ACS_RARROW;
    case 17:
      return ACS_LARROW;
    case 24:
    case 30:
      return ACS_UARROW;
    case 25:
    case 31:
      return ACS_DARROW;
    case 7:
    case 249:
    case 250:
    case 254:
      return ACS_BULLET;
    case 248:
      return ACS_DEGREE;
    case 241:
      return ACS_PLMINUS;
    case 243:
      return ACS_LEQUAL;
    case 242:
      return ACS_GEQUAL;
    case 227:
      return ACS_PI;
    case 156:
      return ACS_STERLING;
    default:
      return 0;
  }
}

unsigned char FromAcs(wchar_t c) {
  switch (c) {
    case 'l':
      return 218;
    case 'k':
      return 191;
    case 'm':
      return 192;
    case 'j':
      return 217;
    case 'q':
      return 196;
    case 'x':
      return 179;
    case 't':
      return 195;
    case 'u':
      return 180;
    case 'v':
      return 193;
    case 'w':
      return 194;
    case 'n':
      return 197;
    case 'h':
      return 176;
    case 'a':
      return 177;
    case '0':
      return 219;
    case 's':
      return 220;
    case 'o':
      return 223;
    case '+':
      return 16;
    case ',':
      return 17;
    case '-':
      return 24;
    case '.':
      return 25;
    case '~':
      return 254;
    case 'f':
      return 248;
    case 'g':
      return 241;
    case 'y':
      return 243;
    case 'z':
      return 242;
    case '{':
      return 227;
    case '}':
      return 156;
    default:
      return '?';
  }
}

bool EnvIs(const char* name, const char* value) {
  const char* v = getenv(name);
  return v != nullptr && strcmp(v, value) == 0;
}

long NowMs() {
  using namespace std::chrono;
  return static_cast<long>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// ---------------------------------------------------------------- Impl

attr_t Screen::Impl::CursesAttr(Attr a, short* pair) {
  *pair = 0;
  attr_t at = a.blink ? A_BLINK : A_NORMAL;
  if (!colour) {
    Attr m = MonoCanonical(a);
    if (m.bg == kLightGrey) at |= A_REVERSE;
    if (m.fg == kWhite) at |= A_BOLD;
    return at;
  }
  int fg = colours16 ? a.fg : (a.fg & 7);
  int bg = colours16 ? a.bg : (a.bg & 7);
  if (!colours16 && a.fg >= 8) at |= A_BOLD;
  int& p = pairOf[fg][bg];
  if (p < 0) {
    int limit = std::min(COLOR_PAIRS, 256);
    if (nextPair < limit) {
      p = nextPair++;
      init_pair(static_cast<short>(p), AnsiColour(fg, colours16), AnsiColour(bg, colours16));
      attrOfPair[p] = Attr(fg, bg);
    } else {
      p = 1;  // out of pairs: the terminal cannot show more combinations
    }
  }
  *pair = static_cast<short>(p);
  return at;
}

chtype Screen::Impl::CursesChtypeAttr(Attr a) {
  short pair;
  attr_t at = CursesAttr(a, &pair);
  return static_cast<chtype>(at) | COLOR_PAIR(pair);
}

cchar_t Screen::Impl::MakeCell(unsigned char ch, Attr a) {
  short pair;
  attr_t at = CursesAttr(a, &pair);
  wchar_t w[2] = {L' ', 0};
  if (glyphs) {
    w[0] = ch == 0 ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(ch));
  } else if (ch >= 32 && ch < 127) {
    w[0] = ch;
  } else if (chtype acs = AcsFor(ch); acs != 0) {
    w[0] = static_cast<wchar_t>(acs & A_CHARTEXT);
    at |= A_ALTCHARSET;
  } else {
    w[0] = static_cast<wchar_t>(Cp437ToAscii(ch));
  }
  cchar_t cc{};
  setcchar(&cc, w, at, pair, nullptr);
  return cc;
}

Cell Screen::Impl::ReadCell(const cchar_t& cc) const {
  wchar_t w[CCHARW_MAX + 1] = {};
  attr_t at = 0;
  short pair = 0;
  getcchar(&cc, w, &at, &pair, nullptr);
  Cell c;
  if (at & A_ALTCHARSET) {
    c.ch = FromAcs(w[0]);
  } else if (w[0] == 0) {
    c.ch = ' ';
  } else {
    int b = UnicodeToCp437(static_cast<char32_t>(w[0]));
    c.ch = b < 0 ? '?' : static_cast<unsigned char>(b);
  }
  bool blink = (at & A_BLINK) != 0;
  if (!colour) {
    bool rev = (at & A_REVERSE) != 0, bold = (at & A_BOLD) != 0;
    c.attr = rev ? Attr(bold ? kWhite : kBlack, kLightGrey, blink)
                 : Attr(bold ? kWhite : kLightGrey, kBlack, blink);
    return c;
  }
  Attr a = pair > 0 && pair < 256 ? attrOfPair[pair] : Attr(kLightGrey, kBlack);
  if (!colours16 && (at & A_BOLD)) a.fg = static_cast<uint8_t>(a.fg | 8);
  a.blink = blink;
  c.attr = a;
  return c;
}

WINDOW* Screen::Impl::TopAt(int x, int y, int* ox, int* oy) const {
  for (PANEL* p = panel_below(nullptr); p != nullptr; p = panel_below(p)) {
    if (panel_hidden(p)) continue;
    WINDOW* w = panel_window(p);
    int by, bx, my, mx;
    getbegyx(w, by, bx);
    getmaxyx(w, my, mx);
    if (x >= bx && x < bx + mx && y >= by && y < by + my) {
      *ox = bx;
      *oy = by;
      return w;
    }
  }
  *ox = 0;
  *oy = 0;
  return base;
}

void Screen::Impl::Put(int x, int y, const cchar_t& cc) {
  if (x < 0 || x >= kCols || y < 0 || y >= rows) return;
  int ox, oy;
  WINDOW* w = TopAt(x, y, &ox, &oy);
  // The last cell of a window takes the character but reports that the
  // cursor could not move on; that is no failure here.
  mvwadd_wch(w, y - oy, x - ox, &cc);
}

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
  if (g_sig.resumed) {
    g_sig.resumed = 0;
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
  g_sig.winch = 0;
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

int Screen::Impl::Translate(int r, wint_t wc) {
  if (r == KEY_CODE_YES) {
    if (wc >= static_cast<wint_t>(KEY_F(1)) && wc <= static_cast<wint_t>(KEY_F(10))) {
      return key::kF1 + static_cast<int>(wc) - KEY_F(1);
    }
    switch (wc) {
      case KEY_HOME:
      case KEY_A1:
        return key::kHome;
      case KEY_UP:
        return key::kUp;
      case KEY_PPAGE:
      case KEY_A3:
        return key::kPgUp;
      case KEY_LEFT:
        return key::kLeft;
      case KEY_RIGHT:
        return key::kRight;
      case KEY_END:
      case KEY_C1:
        return key::kEnd;
      case KEY_DOWN:
        return key::kDown;
      case KEY_NPAGE:
      case KEY_C3:
        return key::kPgDn;
      case KEY_IC:
        return key::kIns;
      case KEY_DC:
        return key::kDel;
      case KEY_BTAB:
        return key::kShiftTab;
      case KEY_BACKSPACE:
        return key::kBackspace;
      case KEY_ENTER:
        return key::kEnter;
      case KEY_MOUSE: {
        MEVENT ev{};
        if (getmouse(&ev) != OK) return key::kNone;
        int dx = lastMouseX < 0 ? 0 : ev.x - lastMouseX;
        int dy = lastMouseY < 0 ? 0 : ev.y - lastMouseY;
        lastMouseX = ev.x;
        lastMouseY = ev.y;
        if (ev.bstate & BUTTON4_PRESSED) return key::kMouseUp;
        if (ev.bstate & BUTTON5_PRESSED) return key::kMouseDown;
        if (ev.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) return key::kMouseLeftButton;
        if (ev.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED)) return key::kMouseRightButton;
        if (dx == 0 && dy == 0) return key::kNone;
        if (std::abs(dy) >= std::abs(dx)) return dy < 0 ? key::kMouseUp : key::kMouseDown;
        return dx < 0 ? key::kMouseLeft : key::kMouseRight;
      }
      default:
        return key::kNone;
    }
  }
  if (wc == 127 || wc == 8) return key::kBackspace;
  if (wc == 10) return key::kEnter;
  if (wc < 127) return static_cast<int>(wc);
  if (glyphs) {
    int b = UnicodeToCp437(static_cast<char32_t>(wc));
    if (b >= 128) return key::FromByte(static_cast<unsigned char>(b));
  }
  // A character the PC character set does not have.
  ++shortBeeps;
  beep();
  return key::kNone;
}

int Screen::Impl::RawKey(Screen& s, int timeoutMs) {
  if (options.keys != nullptr) {
    s.Refresh();
    if (timeoutMs >= 0 && !options.keys->Pending()) return key::kNone;
    return options.keys->Read(s);
  }
  long deadline = timeoutMs >= 0 ? NowMs() + s.ScaledDelay(timeoutMs) : 0;
  // A test harness is told once per wait, when nothing is typed ahead and
  // the screen is out: a first look that does not block finds out which.
  bool told = !keyWait.Active() || timeoutMs >= 0;
  for (;;) {
    s.Refresh();
    if (retaken) {
      retaken = false;
      told = !keyWait.Active() || timeoutMs >= 0;
    }
    int wait = told || tooSmall ? 100 : 0;
    if (timeoutMs >= 0) {
      long left = deadline - NowMs();
      if (left <= 0) return key::kNone;
      wait = static_cast<int>(std::min<long>(wait, left));
    }
    wtimeout(input, wait);
    wint_t wc = 0;
    int r;
    if (glyphs) {
      r = wget_wch(input, &wc);
    } else {
      // Without a UTF-8 locale, bytes beyond ASCII would stall the decoding
      // of wide characters; they are taken one by one and refused.
      int b = wgetch(input);
      r = b == ERR ? ERR : b >= KEY_MIN ? KEY_CODE_YES : OK;
      wc = static_cast<wint_t>(b);
    }
    if (r == ERR) {
      if (!told && !tooSmall && !closed) {
        fflush(out);
        keyWait.Waiting(fileno(out));
        told = true;
      }
      continue;
    }
    // Input taken without a key for the caller: the wait starts anew.
    told = !keyWait.Active() || timeoutMs >= 0;
    if (tooSmall) continue;  // nothing is shown: keys would act blindly
    int k = Translate(r, wc);
    if (k != key::kNone) return k;
  }
}

void Screen::Impl::RunHook(Screen& s, int k) {
  if (!hook || inHook) return;
  inHook = true;
  try {
    hook(s, k);
  } catch (...) {
    inHook = false;
    throw;
  }
  inHook = false;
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

  if (options.handleSignals) {
    g_sig.fd = isatty(fileno(I.in)) ? fileno(I.in) : fileno(I.out);
    g_sig.haveModes = tcgetattr(g_sig.fd, &g_sig.shellMode) == 0;
    g_sig.restoreLen = 0;
    Install(SIGINT, OnFatalSignal, &g_sig.old[0]);
    Install(SIGTERM, OnFatalSignal, &g_sig.old[1]);
    Install(SIGHUP, OnFatalSignal, &g_sig.old[2]);
    Install(SIGTSTP, OnStopSignal, &g_sig.old[3]);
    Install(SIGCONT, OnContinue, &g_sig.old[4]);
    Install(SIGQUIT, OnFatalSignal, &g_sig.old[5]);
    Install(SIGABRT, OnFatalSignal, &g_sig.old[6]);
  }
  // Our own resize handler keeps ncurses from resizing its screen: the
  // system's screen stays 80 x rows whatever the terminal does.
  Install(SIGWINCH, OnWinch, &g_sig.old[kWinch]);
  g_sig.active = 1;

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
    for (size_t i = 0; i <= kWinch; ++i) {
      if (options.handleSignals || i == kWinch) sigaction(kCaught[i], &g_sig.old[i], nullptr);
    }
    g_sig.active = 0;
    g_sig.fd = -1;
    const char* type = options.termType.empty() ? getenv("TERM") : options.termType.c_str();
    throw std::runtime_error(std::string("cannot open the terminal (TERM=") +
                             (type != nullptr ? type : "") + ")");
  }
  set_term(I.term);
  raw();
  noecho();
  nonl();
  set_escdelay(25);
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
  keypad(I.input, TRUE);
  meta(I.input, TRUE);  // all eight bits of every byte typed
  untouchwin(I.input);
  // Alt+1 .. Alt+0 stand for F1 .. F10 where the terminal keeps those keys.
  for (int n = 1; n <= 10; ++n) {
    char seq[3] = {'\033', static_cast<char>('0' + n % 10), 0};
    define_key(seq, KEY_F(n));
  }
  // Sequences of terminals that ignore the keypad mode, or of other
  // families than the one $TERM names.
  static const struct {
    const char* seq;
    int code;
  } kAlsoKnown[] = {
      {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},
      {"\033[D", KEY_LEFT},   {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},
      {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},   {"\033[H", KEY_HOME},
      {"\033[F", KEY_END},    {"\033OH", KEY_HOME},   {"\033OF", KEY_END},
      {"\033[1~", KEY_HOME},  {"\033[4~", KEY_END},   {"\033[7~", KEY_HOME},
      {"\033[8~", KEY_END},   {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},
      {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE}, {"\033[Z", KEY_BTAB},
      {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},
      {"\033OS", KEY_F(4)},   {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)},
      {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)}, {"\033[[A", KEY_F(1)},
      {"\033[[B", KEY_F(2)},  {"\033[[C", KEY_F(3)},  {"\033[[D", KEY_F(4)},
      {"\033[[E", KEY_F(5)},
  };
  for (const auto& k : kAlsoKnown) {
    if (key_defined(k.seq) == 0) define_key(k.seq, k.code);
  }
  bool motion = options.mouseMotion.value_or(EnvIs("NORVA_MOUSE_MOTION", "1"));
  mmask_t mask = BUTTON1_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED;
  if (motion) mask |= REPORT_MOUSE_POSITION;
  mousemask(mask, nullptr);
  mouseinterval(0);
  Clear(Attr(kLightGrey, kBlack));

  if (options.handleSignals) {
    g_sig.restoreLen = 0;
    const char* mouseOff = "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";
    char* kmous = tigetstr(const_cast<char*>("kmous"));
    if (kmous != nullptr && kmous != reinterpret_cast<char*>(-1) && *kmous) {
      size_t len = strlen(mouseOff);
      memcpy(g_sig.restore, mouseOff, len);
      g_sig.restoreLen = len;
    }
    AppendCap("sgr0");
    AppendCap("rmkx");
    AppendCap("rmcup");
    AppendCap("cnorm");  // after rmcup, which may bring back the cursor state of before
    if (g_sig.haveModes) tcgetattr(g_sig.fd, &g_sig.progMode);
  }
  SetCursorShape(CursorShape::kNormal);
}

Screen::~Screen() { Close(); }

void Screen::Close() {
  Impl& I = *impl_;
  if (I.closed) return;
  I.closed = true;
  if (I.term != nullptr) {
    del_panel(I.basePanel);
    delwin(I.base);
    delwin(I.input);
    curs_set(1);
    endwin();
    delscreen(I.term);
    I.term = nullptr;
  }
  if (g_sig.active) {
    for (size_t i = 0; i <= kWinch; ++i) {
      if (I.options.handleSignals || i == kWinch) sigaction(kCaught[i], &g_sig.old[i], nullptr);
    }
    g_sig.active = 0;
    g_sig.fd = -1;
  }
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
  Write(col1 + (width - len) / 2, row, text, attr);
}

void Screen::WriteRepeated(int col, int row, unsigned char ch, int count, Attr attr) {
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
      I.Put(c - 1, r - 1, I.MakeCell(CellAt(c, r).ch, attr));
    }
  }
}

void Screen::Fill(int col1, int row1, int col2, int row2, unsigned char ch, Attr attr) {
  Impl& I = *impl_;
  cchar_t cc = I.MakeCell(ch, attr);
  for (int r = std::max(row1, 1); r <= std::min(row2, I.rows); ++r) {
    for (int c = std::max(col1, 1); c <= std::min(col2, kCols); ++c) I.Put(c - 1, r - 1, cc);
  }
}

void Screen::Clear(Attr attr) { Fill(1, 1, kCols, impl_->rows, ' ', attr); }

void Screen::Box(int col1, int row1, int col2, int row2, int style, Attr attr) {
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
  int rows = std::min(image.rows, I.rows);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = image.At(c, r);
      I.Put(c - 1, r - 1, I.MakeCell(cell.ch, cell.attr));
    }
  }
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

int Screen::ReadKey() {
  for (;;) {
    int k = impl_->RawKey(*this, -1);
    if (k == key::kNone) continue;
    impl_->RunHook(*this, k);
    return k;
  }
}

int Screen::ReadKeyWithin(int ms) {
  int k = impl_->RawKey(*this, ms);
  if (k != key::kNone) impl_->RunHook(*this, k);
  return k;
}

bool Screen::KeyPending() {
  Impl& I = *impl_;
  if (I.options.keys != nullptr) return I.options.keys->Pending();
  wtimeout(I.input, 0);
  if (!I.glyphs) {
    // Byte by byte, as the key reader takes them without a UTF-8 locale.
    int b = wgetch(I.input);
    if (b == ERR) return false;
    ungetch(b);
    return true;
  }
  wint_t wc = 0;
  int r = wget_wch(I.input, &wc);
  if (r == ERR) return false;
  if (r == KEY_CODE_YES) {
    ungetch(static_cast<int>(wc));
  } else {
    unget_wch(static_cast<wchar_t>(wc));
  }
  return true;
}

void Screen::FlushTypeAhead() {
  if (impl_->options.keys != nullptr) {
    impl_->options.keys->Flush();
  } else {
    flushinp();
  }
}

KeyHook Screen::SetKeyHook(KeyHook hook) {
  KeyHook old = std::move(impl_->hook);
  impl_->hook = std::move(hook);
  return old;
}

void Screen::WarningBeep() {
  // Two tones, 150 and 100 ms: two bells with their lengths as pauses.
  ++impl_->warningBeeps;
  beep();
  Delay(150);
  beep();
  Delay(100);
}

void Screen::ShortBeep() {
  ++impl_->shortBeeps;
  beep();
  Delay(150);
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
  // As a command interpreter's caller does: the terminal's interrupt keys
  // are meant for the program running outside.
  struct sigaction drop = {};
  drop.sa_handler = OnOutsideInterrupt;
  sigemptyset(&drop.sa_mask);
  drop.sa_flags = SA_RESTART;
  struct sigaction oldInt = {};
  struct sigaction oldQuit = {};
  sigaction(SIGINT, &drop, &oldInt);
  sigaction(SIGQUIT, &drop, &oldQuit);
  g_sig.outside = 1;
  struct Back {
    Screen& s;
    struct sigaction oldInt, oldQuit;
    ~Back() {
      g_sig.outside = 0;
      sigaction(SIGINT, &oldInt, nullptr);
      sigaction(SIGQUIT, &oldQuit, nullptr);
      // The next update takes the terminal over again; it is told to send
      // everything, as after a stop.
      g_sig.resumed = 1;
      reset_prog_mode();
      s.FlushTypeAhead();
      s.Refresh();
    }
  } back{*this, oldInt, oldQuit};
  fn();
}

}  // namespace norva

// The panel library keeps one hidden panel per terminal screen that
// delscreen never frees; it is made by the first panel, in the Screen's
// constructor. Leak checking (sanitizer builds) leaves that one alone. The
// library has no frame pointers, so a quick stack ends inside it and only
// the library's name can tell; windows that stayed open would still show in
// the screen tests.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:norva::Screen::Screen\nleak:libpanelw.so\nleak:libpanel.so\n";
}
