#include "tests/support/e2e.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "screen/key_wait.h"
#include "screen/keys.h"

extern char** environ;

namespace norva::test {
namespace fs = std::filesystem;

namespace {

long NowMs() {
  using namespace std::chrono;
  return static_cast<long>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string MakeTempDir(const std::string& stem) {
  std::string tmpl = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + tmpl);
  return buf.data();
}

// Runs argv, returns its standard output; *status gets the exit status.
std::string RunCapture(const std::vector<std::string>& argv, int* status) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return out;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A loaded machine or a sanitizer build runs the programs several times
// slower than an idle one; every wait is stretched by this factor
// (NORVA_E2E_TIMEOUT_SCALE overrides it).
double TimeoutScale() {
  static const double scale = [] {
    double f = 1;
#if defined(__SANITIZE_ADDRESS__)
    f = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    f = 3;
#endif
#endif
    if (const char* e = getenv("NORVA_E2E_TIMEOUT_SCALE"); e != nullptr && std::atof(e) > 0) {
      f = std::atof(e);
    }
    return f;
  }();
  return scale;
}

long Deadline(int timeoutMs) {
  return NowMs() + static_cast<long>(static_cast<double>(timeoutMs) * TimeoutScale());
}

// The pane title that the shell around a program sets once the program has
// ended, followed by its exit status.
constexpr char kExitTitle[] = "norva-exited:";

// The descriptor number the program gets its key-wait pipe on.
constexpr int kKeyWaitFd = 9;

// tmux reads an argument that ends in ';' as the end of a command; "\;"
// at the end stands for the character itself.
std::string TmuxArg(std::string arg) {
  if (!arg.empty() && arg.back() == ';') arg.insert(arg.size() - 1, "\\");
  return arg;
}

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find('\n', i);
    if (j == std::string::npos) {
      if (i < s.size()) lines.push_back(s.substr(i));
      break;
    }
    lines.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return lines;
}

size_t Utf8Len(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

// Applies one SGR parameter list to the running cell style.
void ApplySgr(const std::string& params, TermCell* st) {
  std::vector<int> p;
  size_t i = 0;
  while (i <= params.size()) {
    size_t j = params.find_first_of(";:", i);
    if (j == std::string::npos) j = params.size();
    p.push_back(j > i ? std::atoi(params.substr(i, j - i).c_str()) : 0);
    i = j + 1;
  }
  for (size_t k = 0; k < p.size(); ++k) {
    int v = p[k];
    if (v == 0) {
      *st = TermCell{};
    } else if (v == 1) {
      st->bold = true;
    } else if (v == 4) {
      st->underline = true;
    } else if (v == 5 || v == 6) {
      st->blink = true;
    } else if (v == 7) {
      st->reverse = true;
    } else if (v == 22) {
      st->bold = false;
    } else if (v == 24) {
      st->underline = false;
    } else if (v == 25) {
      st->blink = false;
    } else if (v == 27) {
      st->reverse = false;
    } else if (v >= 30 && v <= 37) {
      st->fg = v - 30;
    } else if (v == 39) {
      st->fg = -1;
    } else if (v >= 40 && v <= 47) {
      st->bg = v - 40;
    } else if (v == 49) {
      st->bg = -1;
    } else if (v >= 90 && v <= 97) {
      st->fg = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      st->bg = v - 100 + 8;
    } else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
      (v == 38 ? st->fg : st->bg) = p[k + 2];
      k += 2;
    } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
      k += 4;  // true colour: not used by the system
    }
  }
}

// The glyph a terminal shows for a character of the line-drawing set.
std::string LineDrawingGlyph(char c) {
  static const std::pair<char, const char*> kSet[] = {
      {'j', "\u2518"}, {'k', "\u2510"}, {'l', "\u250c"}, {'m', "\u2514"}, {'n', "\u253c"},
      {'q', "\u2500"}, {'t', "\u251c"}, {'u', "\u2524"}, {'v', "\u2534"}, {'w', "\u252c"},
      {'x', "\u2502"}, {'a', "\u2592"}, {'h', "\u2591"}, {'0', "\u2588"}, {'~', "\u00b7"},
      {'`', "\u25c6"}, {'f', "\u00b0"}, {'g', "\u00b1"}, {'y', "\u2264"}, {'z', "\u2265"},
      {'{', "\u03c0"}, {'|', "\u2260"}, {'}', "\u00a3"}, {'o', "\u23ba"}, {'s', "\u23bd"},
      {'p', "\u23bb"}, {'r', "\u23bc"}, {'+', "\u2192"}, {',', "\u2190"}, {'-', "\u2191"},
      {'.', "\u2193"},
  };
  for (const auto& [k, g] : kSet) {
    if (k == c) return g;
  }
  return std::string(1, c);
}

std::atomic<int> g_sessionCounter{0};

// Settings a program writes into its program directory when a user runs it
// there; an installation under test starts without them.
bool IsUsersSettingsFile(const fs::path& name) {
  std::string upper = name.string();
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return upper == "CONFIG.NRV" || upper == "PRINTERS.NRV" || upper == "NVXMENU.NRV" ||
         upper == "NVX_EDIT.NRV" || upper.ends_with(".$$$");
}

}  // namespace

std::string ReadyProgramDir() {
  if (const char* d = getenv("NORVA_TEST_PROGRAM_DIR"); d != nullptr && *d) return d;
  return NORVA_PROGRAM_DIR;
}

std::string TestProgramDir() { return NORVA_TEST_PROGRAM_DIR; }

// ---------------------------------------------------------------- TempInstall

TempInstall TempInstall::Create() {
  TempInstall t;
  t.root_ = MakeTempDir("norva-inst");
  t.programDir_ = t.root_ + "/programs";
  t.home_ = t.root_ + "/home";
  t.driveC_ = t.root_ + "/c";
  fs::create_directories(t.programDir_);
  fs::create_directories(t.home_);
  fs::create_directories(t.driveC_);
  // Programs are linked; every other file is copied, so that a program
  // writing a file beside itself never reaches the build's own copy.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ReadyProgramDir(), ec)) {
    if (IsUsersSettingsFile(entry.path().filename())) continue;
    fs::path to = fs::path(t.programDir_) / entry.path().filename();
    bool program = entry.is_regular_file() &&
                   (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    if (program || entry.is_directory()) {
      fs::create_symlink(entry.path(), to);
    } else {
      fs::copy_file(entry.path(), to);
    }
  }
  return t;
}

TempInstall::TempInstall(TempInstall&& other) noexcept
    : root_(std::move(other.root_)),
      programDir_(std::move(other.programDir_)),
      home_(std::move(other.home_)),
      driveC_(std::move(other.driveC_)) {
  other.root_.clear();
}

TempInstall::~TempInstall() {
  if (root_.empty()) return;
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::map<std::string, std::string> TempInstall::Env() const {
  return {{"HOME", home_}, {"NORVA_DRIVE_C", driveC_}, {"NORVA_FAST_DELAYS", "1"}};
}

void TempInstall::MakeCopy(const std::string& name) const {
  fs::path p = fs::path(programDir_) / name;
  if (!fs::is_symlink(p)) return;  // a copy already
  fs::path target = fs::read_symlink(p);
  fs::remove(p);
  fs::copy(target, p, fs::copy_options::recursive);
}

// ---------------------------------------------------------------- TermSession

std::string TermSession::Tmux(const std::vector<std::string>& args, int* status) {
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", conf_};
  argv.insert(argv.end(), args.begin(), args.end());
  int st = 0;
  std::string out = RunCapture(argv, &st);
  if (status != nullptr) {
    *status = st;
  } else if (st != 0) {
    throw std::runtime_error("tmux " + args.at(0) + " failed: " + out);
  }
  return out;
}

TermSession::TermSession(const SessionOptions& options) {
  socket_ = "norva-" + std::to_string(getpid()) + "-" + std::to_string(g_sessionCounter++) + "-" +
            std::to_string(NowMs() % 100000);
  std::string dir = MakeTempDir("norva-tmux");
  tempCwd_ = dir;
  conf_ = dir + "/tmux.conf";
  {
    std::ofstream conf(conf_);
    conf << "set -g remain-on-exit on\n"
            "set -sg escape-time 0\n"
            "set -g status off\n"
            "set -g history-limit 1000\n";
  }
  std::string program = options.program;
  if (program.find('/') == std::string::npos) {
    const std::string ready = ReadyProgramDir() + "/" + program;
    program = fs::exists(ready) ? ready : TestProgramDir() + "/" + program;
  }
  std::string cwd = options.cwd;
  if (cwd.empty()) {
    cwd = dir + "/cwd";
    fs::create_directories(cwd);
  }
  std::vector<std::string> args = {"new-session", "-d",
                                   "-s",          "t",
                                   "-x",          std::to_string(options.cols),
                                   "-y",          std::to_string(options.rows),
                                   "-c",          cwd,
                                   "--",          "env",
                                   "-i"};
  const char* path = getenv("PATH");
  args.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
  args.push_back("TERM=" + options.term);
  args.push_back(options.utf8 ? "LANG=C.UTF-8" : "LANG=C");
  args.push_back(options.utf8 ? "LC_ALL=C.UTF-8" : "LC_ALL=C");
  // Sanitizer settings reach the program, so that what a sanitizer build
  // finds there ends it as it ends a test.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = getenv(name); v != nullptr && *v) {
      args.push_back(std::string(name) + "=" + v);
    }
  }
  // The shell's own tmux call below has to find this server.
  if (const char* tmp = getenv("TMUX_TMPDIR"); tmp != nullptr && *tmp) {
    args.push_back(std::string("TMUX_TMPDIR=") + tmp);
  }
  for (const auto& [k, v] : options.env) args.push_back(k + "=" + v);
  // The program's key waits come through a pipe that only the program (and
  // what it starts) holds open, so that its end shows as the pipe's end.
  std::string keyWaitRedirect;
  if (options.keyWait) {
    std::string fifo = dir + "/keywait";
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + fifo);
    // Open before the program opens its end, which would wait for a reader.
    keyWaitFd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (keyWaitFd_ < 0) throw std::runtime_error("cannot open " + fifo);
    args.push_back(std::string("NORVA_TEST_KEYWAIT_FD=") + std::to_string(kKeyWaitFd));
    keyWaitRedirect = " " + std::to_string(kKeyWaitFd) + ">'" + fifo + "'";
  }
  // A shell around the program tells its end and exit status (128+N for a
  // signal) through the pane title: tmux reads the pane's output in order,
  // so once the title has changed, everything the program wrote before it
  // ended is on the screen. CAN and ST first end an escape sequence or a
  // control string that a killed program may have left open. The shell then
  // stays, so that the pane keeps the program's last screen until the
  // session ends; a server that nobody ended (a crashed test) ends itself.
  args.push_back("/bin/sh");
  args.push_back("-c");
  args.push_back(std::string("\"$0\" \"$@\"") + keyWaitRedirect +
                 "; printf '\\030\\033\\\\\\033]2;" + kExitTitle +
                 "%d\\033\\\\' $?; sleep 900; exec tmux -L " + socket_ + " kill-server");
  args.push_back(program);
  for (const std::string& a : options.args) args.push_back(a);
  // A server that fails to come up on a loaded machine gets another try.
  for (int attempt = 1;; ++attempt) {
    int status = 0;
    std::string out = Tmux(args, &status);
    if (status == 0) break;
    int ignored = 0;
    Tmux({"kill-server"}, &ignored);
    if (attempt == 3) {
      Stop();
      throw std::runtime_error("tmux new-session failed: " + out);
    }
    SleepMs(200);
  }
  started_ = true;
  try {
    socketPath_ = Format("#{socket_path}");
    // Set once the server runs: tmux 3.3a exits at start-up when its
    // configuration file sets this option.
    Tmux({"set-option", "-g", "window-size", "manual"});
    // A pane whose shell was killed stays as it was, with no notice written
    // over its last row (an option older versions of tmux lack).
    int ignored = 0;
    Tmux({"set-option", "-g", "remain-on-exit-format", ""}, &ignored);
  } catch (...) {
    Stop();  // no destructor runs for a constructor that throws
    throw;
  }
}

void TermSession::Stop() {
  if (started_) {
    int st;
    try {
      Tmux({"kill-server"}, &st);
    } catch (...) {
    }
    // The server leaves its socket behind.
    if (!socketPath_.empty()) unlink(socketPath_.c_str());
    started_ = false;
  }
  if (keyWaitFd_ >= 0) close(keyWaitFd_);
  keyWaitFd_ = -1;
  std::error_code ec;
  if (!tempCwd_.empty()) fs::remove_all(tempCwd_, ec);
  tempCwd_.clear();
}

TermSession::~TermSession() { Stop(); }

void TermSession::TypeAsIs(std::string_view text) {
  reading_ = shown_ = false;
  Tmux({"send-keys", "-t", "t", "-l", "--", TmuxArg(std::string(text))});
}

void TermSession::SendAsIs(const std::string& keyName) {
  reading_ = shown_ = false;
  Tmux({"send-keys", "-t", "t", TmuxArg(keyName)});
}

void TermSession::Send(std::initializer_list<std::string> keyNames) {
  if (keyWaitFd_ >= 0) AwaitReader();
  // One command: tmux writes the keys to the terminal in one go.
  std::vector<std::string> args = {"send-keys", "-t", "t"};
  for (const std::string& k : keyNames) args.push_back(TmuxArg(k));
  Tmux(args);
}

void TermSession::AwaitReader() {
  if (!WaitForKeyRead()) {
    throw std::runtime_error("the program reads no key (" +
                             std::string(Exited() ? "it ended" : "time ran out") + "):\n" + Dump());
  }
  reading_ = false;
  shown_ = false;
}

void TermSession::Type(std::string_view text) {
  if (keyWaitFd_ < 0) {
    TypeAsIs(text);
    return;
  }
  // One character (UTF-8 sequence) per key read.
  size_t i = 0;
  while (i < text.size()) {
    size_t len = std::min(Utf8Len(static_cast<unsigned char>(text[i])), text.size() - i);
    AwaitReader();
    TypeAsIs(text.substr(i, len));
    i += len;
  }
}

void TermSession::Send(const std::string& keyName) {
  if (keyWaitFd_ >= 0) AwaitReader();
  SendAsIs(keyName);
}

bool TermSession::WaitForKeyRead(int timeoutMs) {
  if (keyWaitFd_ < 0) throw std::logic_error("WaitForKeyRead needs a session with keyWait");
  long end = Deadline(timeoutMs);
  while (!reading_) {
    long left = end - NowMs();
    if (left <= 0) return false;
    // Before the program opens the pipe poll waits; once everything that
    // held it has closed it, it reports the end at once.
    pollfd p{keyWaitFd_, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(std::min<long>(left, 500)));
    if (r > 0 && (p.revents & POLLIN) != 0) {
      char buf[512];
      ssize_t n = read(keyWaitFd_, buf, sizeof buf);
      if (n > 0) {
        keyWaitBuf_.append(buf, static_cast<size_t>(n));
        // Only the last whole line counts: the waits before it are over.
        size_t last = keyWaitBuf_.rfind('\n');
        if (last != std::string::npos) {
          size_t start = last == 0 ? std::string::npos : keyWaitBuf_.rfind('\n', last - 1);
          start = start == std::string::npos ? 0 : start + 1;
          keyWaitToken_ = keyWaitBuf_.substr(start, last - start);
          keyWaitBuf_.erase(0, last + 1);
          reading_ = true;
        }
        continue;
      }
    }
    if (r < 0 && errno != EINTR) return false;
    if (Exited()) return false;
    // The pipe's end comes a moment before the shell's exit title.
    if (r > 0) SleepMs(10);
  }
  // The title came through the terminal after the screen, so once the pane
  // has it the pane shows everything drawn before the wait.
  const std::string title = kKeyWaitTitle + keyWaitToken_;
  while (!shown_) {
    std::string now = Format("#{pane_title}");
    if (now == title) {
      shown_ = true;
      break;
    }
    if (now.rfind(kExitTitle, 0) == 0 || NowMs() > end) return false;
    SleepMs(2);
  }
  return true;
}

std::string TmuxKeyName(int code) {
  using namespace norva::key;
  if (code >= kF1 && code <= kF10) return "F" + std::to_string(code - kF1 + 1);
  switch (code) {
    case kEnter:
      return "Enter";
    case kEsc:
      return "Escape";
    case kTab:
      return "Tab";
    case kBackspace:
      return "BSpace";
    case kSpace:
      return "Space";
    case kShiftTab:
      return "BTab";
    case kHome:
      return "Home";
    case kEnd:
      return "End";
    case kUp:
      return "Up";
    case kDown:
      return "Down";
    case kLeft:
      return "Left";
    case kRight:
      return "Right";
    case kPgUp:
      return "PPage";
    case kPgDn:
      return "NPage";
    case kIns:
      return "IC";
    case kDel:
      return "DC";
    default:
      break;
  }
  if (code >= 1 && code <= 26) return std::string("C-") + static_cast<char>('a' + code - 1);
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "";
}

bool TermSession::AtKeyRead(std::string_view text, int timeoutMs) {
  return WaitForKeyRead(timeoutMs) && FindRow(text) != 0;
}

bool TermSession::AtKeyReadWithout(std::string_view text, int timeoutMs) {
  return WaitForKeyRead(timeoutMs) && FindRow(text) == 0;
}

void TermSession::Key(int code) {
  std::string name = TmuxKeyName(code);
  if (name.empty()) throw std::invalid_argument("no terminal key for code " + std::to_string(code));
  Send(name);
}

bool TermSession::WaitForText(std::string_view text, int timeoutMs) {
  long end = Deadline(timeoutMs);
  for (;;) {
    for (const std::string& r : Rows()) {
      if (r.find(text) != std::string::npos) return true;
    }
    if (NowMs() > end) return false;
    SleepMs(30);
  }
}

bool TermSession::WaitForNoText(std::string_view text, int timeoutMs) {
  long end = Deadline(timeoutMs);
  for (;;) {
    bool found = false;
    for (const std::string& r : Rows()) found = found || r.find(text) != std::string::npos;
    if (!found) return true;
    if (NowMs() > end) return false;
    SleepMs(30);
  }
}

int TermSession::ExitStatus() {
  std::string title = Format("#{pane_title}");
  if (title.rfind(kExitTitle, 0) != 0) return -1;
  const char* digits = title.c_str() + strlen(kExitTitle);
  return *digits >= '0' && *digits <= '9' ? std::atoi(digits) : -1;
}

bool TermSession::Exited() { return ExitStatus() >= 0; }

bool TermSession::WaitForExit(int* code, int timeoutMs) {
  long end = Deadline(timeoutMs);
  int status;
  while ((status = ExitStatus()) < 0) {
    if (NowMs() > end) return false;
    SleepMs(30);
  }
  if (code != nullptr) *code = status;
  return true;
}

std::vector<std::string> TermSession::Rows() {
  std::vector<std::string> rows = SplitLines(Tmux({"capture-pane", "-p", "-t", "t"}));
  for (std::string& r : rows) {
    while (!r.empty() && r.back() == ' ') r.pop_back();
  }
  return rows;
}

std::string TermSession::Row(int row) {
  std::vector<std::string> rows = Rows();
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row - 1)]
                                                          : std::string();
}

std::vector<std::vector<TermCell>> TermSession::Cells() {
  std::vector<std::vector<TermCell>> grid;
  TermCell st;               // tmux only writes changes, also from one line to the next
  bool lineDrawing = false;  // shifted to the line-drawing set (SO ... SI)
  for (const std::string& line : SplitLines(Tmux({"capture-pane", "-p", "-e", "-N", "-t", "t"}))) {
    std::vector<TermCell> row;
    size_t i = 0;
    while (i < line.size()) {
      auto b = static_cast<unsigned char>(line[i]);
      if (b == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        size_t j = i + 2;
        while (j < line.size() && !(line[j] >= 0x40 && line[j] <= 0x7E)) ++j;
        if (j < line.size() && line[j] == 'm') ApplySgr(line.substr(i + 2, j - i - 2), &st);
        i = j + 1;
        continue;
      }
      if (b == 0x1B) {  // other escapes: skip the next byte too
        i += 2;
        continue;
      }
      if (b == 0x0E || b == 0x0F) {
        lineDrawing = b == 0x0E;
        ++i;
        continue;
      }
      size_t len = std::min(Utf8Len(b), line.size() - i);
      TermCell c = st;
      c.glyph = line.substr(i, len);
      if (lineDrawing && len == 1) c.glyph = LineDrawingGlyph(line[i]);
      row.push_back(c);
      i += len;
    }
    grid.push_back(std::move(row));
  }
  return grid;
}

TermCell TermSession::CellAt(int col, int row) {
  auto grid = Cells();
  if (row < 1 || row > static_cast<int>(grid.size())) return TermCell{};
  auto& r = grid[static_cast<size_t>(row - 1)];
  if (col < 1 || col > static_cast<int>(r.size())) return TermCell{};
  return r[static_cast<size_t>(col - 1)];
}

int TermSession::FindRow(std::string_view text) {
  std::vector<std::string> rows = Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string TermSession::Dump() {
  std::string out;
  for (const std::string& r : Rows()) out += r + "\n";
  return out;
}

void TermSession::Resize(int cols, int rows) {
  reading_ = shown_ = false;
  Tmux({"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TermSession::Format(const std::string& format) {
  std::string out = Tmux({"display-message", "-p", "-t", "t", format});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool TermSession::WaitForFormat(const std::string& format, std::string_view value, int timeoutMs) {
  long end = Deadline(timeoutMs);
  while (Format(format) != value) {
    if (NowMs() > end) return false;
    SleepMs(30);
  }
  return true;
}

int TermSession::Pid() {
  int shell = std::atoi(Format("#{pane_pid}").c_str());
  if (shell <= 0) throw std::runtime_error("the pane has no process");
  // The shell in the pane starts the program a moment after the pane opens.
  long end = Deadline(10000);
  for (;;) {
    std::ifstream f("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                    "/children");
    int child = 0;
    if (Exited() || NowMs() > end) return shell;
    if (f >> child && child > 0) return child;
    SleepMs(10);
  }
}

void TermSession::Signal(int sig) {
  int pid = Pid();
  if (pid <= 0 || kill(pid, sig) != 0) {
    throw std::runtime_error("cannot signal process " + std::to_string(pid));
  }
}

}  // namespace norva::test
