// End-to-end runs of the system's real programs in a pseudo-terminal (tmux),
// and fresh temporary installations to run them in.
//
//   auto inst = norva::test::TempInstall::Create();       // temp program dir + HOME
//   norva::test::TermSession s({.program = "nvx_screendemo", .cwd = inst.programDir(),
//                               .env = inst.Env()});
//   ASSERT_TRUE(s.WaitForText("MAIN MENU"));
//   s.Key(norva::key::kF10);          // or s.Send("F10"), s.Type("abc")
//   auto rows = s.Rows();              // UTF-8 text rows
//   auto cell = s.CellAt(1, 1);        // glyph and colours
//   int code; ASSERT_TRUE(s.WaitForExit(&code));
//
// Started with keyWait, a session knows when the program waits for a key
// (the screen layer says so through NORVA_TEST_KEYWAIT_FD), and no step has
// to wait on time:
//
//   norva::test::TermSession s({.program = "norvaprg", .cwd = ..., .env = ...,
//                               .keyWait = true});
//   ASSERT_TRUE(s.WaitForKeyRead());  // drawn, nothing unread, reading a key
//   EXPECT_NE(s.FindRow("MAIN MENU"), 0);
//   s.Type("q");                      // taken the first time, never dropped
//   ASSERT_TRUE(s.AtKeyRead("Are you sure"));  // the same in one step
//
// Keys sent there (Type, Send, Key) first wait until the program reads a
// key, so a series of keys reaches it one by one, each once it has dealt
// with the one before; Type sends its text a character at a time. Keys for
// something that reads no key through the screen layer (a shell in the
// pane, a command run outside the screen, a stopped program) go with
// TypeAsIs and SendAsIs.
//
// Every session runs its own tmux server (-L with a unique socket name), so
// tests run in parallel; the destructor kills it. Failing calls throw
// std::runtime_error with the tmux output.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norva::test {

// The ready program directory of this build (where every program lies).
std::string ReadyProgramDir();
// Where the programs built only for the tests lie (nvx_screendemo, ...).
std::string TestProgramDir();

// A temporary installation: a program directory holding every file of the
// ready program directory (programs and folders as links, other files as
// copies), a HOME, and drive C: mapped inside it (NORVA_DRIVE_C). Removed
// with everything in it when destroyed.
class TempInstall {
 public:
  static TempInstall Create();
  ~TempInstall();
  TempInstall(TempInstall&& other) noexcept;
  TempInstall& operator=(TempInstall&&) = delete;
  TempInstall(const TempInstall&) = delete;

  const std::string& root() const { return root_; }
  const std::string& programDir() const { return programDir_; }
  const std::string& home() const { return home_; }
  const std::string& driveC() const { return driveC_; }
  // HOME, NORVA_DRIVE_C, NORVA_FAST_DELAYS=1 for a session.
  std::map<std::string, std::string> Env() const;
  // A linked program or folder of the program dir as a real copy.
  void MakeCopy(const std::string& name) const;

 private:
  TempInstall() = default;
  std::string root_, programDir_, home_, driveC_;
};

// One rendered cell of a session's screen.
struct TermCell {
  std::string glyph = " ";  // UTF-8
  int fg = -1;              // colour index 0-255 as the terminal got it; -1 default
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  bool underline = false;
};

struct SessionOptions {
  // A program of the ready or the test program directory (by name) or a
  // path.
  std::string program;
  std::vector<std::string> args;
  int cols = 80;
  int rows = 25;
  std::string cwd;  // empty: a fresh temp dir
  // Added to a clean environment (PATH, TERM, the locale and the
  // sanitizers' settings).
  std::map<std::string, std::string> env;
  bool utf8 = true;                    // LANG=C.UTF-8; false: LANG=C
  std::string term = "tmux-256color";  // TERM inside the pane
  // The program tells each wait for a key (see above).
  bool keyWait = false;
};

// A program of the installation started in its program directory with its
// environment, telling each wait for a key.
inline SessionOptions InstallSession(const TempInstall& inst, std::string program,
                                     std::vector<std::string> args = {}) {
  SessionOptions o;
  o.program = std::move(program);
  o.args = std::move(args);
  o.cwd = inst.programDir();
  o.env = inst.Env();
  o.keyWait = true;
  return o;
}

class TermSession {
 public:
  explicit TermSession(const SessionOptions& options);
  ~TermSession();
  TermSession(const TermSession&) = delete;
  TermSession& operator=(const TermSession&) = delete;

  // --- Keys, one call per step. With keyWait each first waits until the
  // program reads a key (WaitForKeyRead) and throws std::runtime_error with
  // the screen when it does not.
  // Literal text (UTF-8); with keyWait one character at a time.
  void Type(std::string_view text);
  // tmux key names: "F1", "Up", "Escape", "Enter", "BTab", "C-b", "M-1", "Space".
  void Send(const std::string& keyName);
  // A key code of the system (keys.h): F-keys, arrows, Ctrl-letters, ...
  void Key(int code);
  // The same at once, whatever the program does: keys for a shell or a
  // command in the pane.
  // The program may tell a wait before it has taken them: the next wait
  // for the program is best one on text.
  void TypeAsIs(std::string_view text);
  void SendAsIs(const std::string& keyName);
  // Keys that arrive together, as keys typed ahead (with keyWait, once the
  // program reads a key).
  void Send(std::initializer_list<std::string> keyNames);

  // --- Waiting for the program (keyWait sessions only; throws
  // std::logic_error otherwise). True once the program waits for a key with
  // every key sent so far taken and everything it drew on the pane; at once
  // when nothing was sent since the last such wait. False when the program
  // ended or the time ran out (stretched as below).
  bool WaitForKeyRead(int timeoutMs = 30000);
  // WaitForKeyRead, then whether the screen shows text: what a key was to
  // bring is checked once the program has dealt with it, with no polling.
  bool AtKeyRead(std::string_view text, int timeoutMs = 30000);
  // WaitForKeyRead, then whether text is gone from the screen.
  bool AtKeyReadWithout(std::string_view text, int timeoutMs = 30000);

  // --- Waiting (timeouts in ms, stretched under sanitizers and by
  // NORVA_E2E_TIMEOUT_SCALE; false when the time ran out). Each returns as
  // soon as its condition holds.
  bool WaitForText(std::string_view text, int timeoutMs = 30000);
  bool WaitForNoText(std::string_view text, int timeoutMs = 30000);
  // Waits until the program has ended; *code receives its exit status (128+N
  // for a signal). When it returns true, everything the program wrote is on
  // the screen, which stays as the program left it.
  bool WaitForExit(int* code, int timeoutMs = 30000);
  bool Exited();

  // --- The screen as rendered
  std::vector<std::string> Rows();  // UTF-8, trailing blanks removed
  std::string Row(int row);         // 1-based
  std::vector<std::vector<TermCell>> Cells();
  TermCell CellAt(int col, int row);
  int FindRow(std::string_view text);
  std::string Dump();

  // A tmux format of the pane, such as "#{alternate_on}" (1 while the
  // program shows its full screen) or "#{cursor_flag}".
  std::string Format(const std::string& format);
  // Waits until the format reads value (as "#{pane_current_command}" names
  // the program that holds the terminal).
  bool WaitForFormat(const std::string& format, std::string_view value, int timeoutMs = 30000);

  // Resizes the pseudo-terminal. A program reading a key tells its next
  // wait once it has drawn anew (while the terminal is big enough).
  void Resize(int cols, int rows);
  // Sends a signal to the program (throws when it cannot); its process id
  // (once it has ended: the pane's shell).
  void Signal(int sig);
  int Pid();

 private:
  std::string Tmux(const std::vector<std::string>& args, int* status = nullptr);
  // Ends the server and removes what the session made.
  void Stop();
  // The program's exit status once it has ended, else -1.
  int ExitStatus();
  std::string socket_;
  std::string socketPath_;
  std::string conf_;
  std::string tempCwd_;
  bool started_ = false;
  // keyWait: the read end of the program's pipe, what came through it and
  // not yet a whole line, the last token, and whether the program has
  // waited since the last key sent (reading_) with the pane showing it
  // (shown_).
  int keyWaitFd_ = -1;
  std::string keyWaitBuf_;
  std::string keyWaitToken_;
  bool reading_ = false;
  bool shown_ = false;
  // Before a key is sent in a keyWait session.
  void AwaitReader();
};

// The tmux key name of a system key code (keys.h); empty if there is none.
std::string TmuxKeyName(int code);

}  // namespace norva::test
