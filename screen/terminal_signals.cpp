#include "screen/terminal_signals.h"

#include <curses.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace norva::terminal_signals {
namespace {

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

struct sigaction g_outsideOldInt = {};
struct sigaction g_outsideOldQuit = {};

}  // namespace

void Take(int fd, bool all) {
  if (all) {
    g_sig.fd = fd;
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
}

void PrepareRestore() {
  if (g_sig.fd < 0) return;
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

void GiveBack(bool all) {
  if (!g_sig.active) return;
  for (size_t i = 0; i <= kWinch; ++i) {
    if (all || i == kWinch) sigaction(kCaught[i], &g_sig.old[i], nullptr);
  }
  g_sig.active = 0;
  g_sig.fd = -1;
}

bool TakeResumed() {
  if (!g_sig.resumed) return false;
  g_sig.resumed = 0;
  return true;
}

void SetResumed() { g_sig.resumed = 1; }
void ClearResized() { g_sig.winch = 0; }

void BeginOutside() {
  // As a command interpreter's caller does: the terminal's interrupt keys
  // are meant for the program running outside.
  struct sigaction drop = {};
  drop.sa_handler = OnOutsideInterrupt;
  sigemptyset(&drop.sa_mask);
  drop.sa_flags = SA_RESTART;
  sigaction(SIGINT, &drop, &g_outsideOldInt);
  sigaction(SIGQUIT, &drop, &g_outsideOldQuit);
  g_sig.outside = 1;
}

void EndOutside() {
  g_sig.outside = 0;
  sigaction(SIGINT, &g_outsideOldInt, nullptr);
  sigaction(SIGQUIT, &g_outsideOldQuit, nullptr);
}

}  // namespace norva::terminal_signals
