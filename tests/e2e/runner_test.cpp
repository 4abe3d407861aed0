// The pseudo-terminal runner and the temporary installation, on small
// shell programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "screen/keys.h"
#include "tests/support/e2e.h"

namespace norva::test {
namespace {
namespace fs = std::filesystem;

SessionOptions Shell(const std::string& script) {
  SessionOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", script};
  return o;
}

TEST(TermSession, ExitCodesAndSignals) {
  {
    TermSession s(Shell("echo started; exit 3"));
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code));
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(s.Exited());
    EXPECT_EQ(s.Row(1), "started");
  }
  {
    TermSession s(Shell("echo waiting; exec sleep 30"));
    ASSERT_TRUE(s.WaitForText("waiting"));
    EXPECT_FALSE(s.Exited());
    s.Signal(SIGTERM);
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code));
    EXPECT_EQ(code, 128 + SIGTERM);
  }
  {
    // Killed in the middle of a device control string, which would swallow
    // whatever the terminal gets next.
    TermSession s(Shell("printf 'half\\033P1;2'; kill -9 $$"));
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
    EXPECT_EQ(code, 128 + SIGKILL);
    EXPECT_EQ(s.Row(1), "half");
  }
}

TEST(TermSession, LastOutputIsOnTheScreenOnceTheProgramHasEnded) {
  // A long burst right before the end, as a program restoring the terminal
  // and printing its last lines sends it.
  TermSession s(Shell("seq 1 3000; echo 'last line'; exit 4"));
  int code = -1;
  ASSERT_TRUE(s.WaitForExit(&code));
  EXPECT_EQ(code, 4);
  EXPECT_EQ(s.Row(23), "3000") << s.Dump();
  EXPECT_EQ(s.Row(24), "last line") << s.Dump();
  // The screen stays as the program left it: no notice of a dead pane
  // scrolls it later.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(s.Row(24), "last line") << s.Dump();
  EXPECT_TRUE(s.Row(25).empty()) << s.Dump();
}

TEST(TermSession, KeysTextAndSize) {
  SessionOptions o = Shell("stty size; stty raw -echo; od -An -c");
  o.cols = 90;
  o.rows = 30;
  TermSession s(o);
  ASSERT_TRUE(s.WaitForText("30 90"));
  s.Type("-a;");  // a text ending in ';' is no command separator
  s.Key(key::kF1);
  s.Key(key::Ctrl('B'));
  s.Send("M-1");
  s.Key(key::kEsc);
  // od prints once it has 16 bytes.
  s.Type("012345");
  ASSERT_TRUE(s.WaitForText("-   a   ; 033   O   P 002 033   1 033   0   1   2   3   4   5"))
      << s.Dump();
  s.Resize(100, 40);
  EXPECT_EQ(s.Format("#{pane_width}x#{pane_height}"), "100x40");
}

TEST(TermSession, CleanEnvironmentKeepsTheSanitizerSettings) {
  const char* old = getenv("UBSAN_OPTIONS");
  std::string saved = old != nullptr ? old : "";
  setenv("UBSAN_OPTIONS", "halt_on_error=1", 1);
  setenv("NORVA_RUNNER_NOT_PASSED", "1", 1);
  SessionOptions o = Shell("echo \"[$UBSAN_OPTIONS][$NORVA_RUNNER_NOT_PASSED][$MINE]\"");
  o.env = {{"MINE", "given"}};
  {
    TermSession s(o);
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code));
    EXPECT_EQ(s.Row(1), "[halt_on_error=1][][given]");
  }
  unsetenv("NORVA_RUNNER_NOT_PASSED");
  if (old != nullptr) {
    setenv("UBSAN_OPTIONS", saved.c_str(), 1);
  } else {
    unsetenv("UBSAN_OPTIONS");
  }
}

TEST(TermSession, ColoursAndAttributesOfCells) {
  TermSession s(Shell(
      "printf 'A\\033[1;33;44mB\\033[0m\\033[7mC\\033[0;38;5;200;48;5;17mD\\033[0;5mE\\033[0m\\n"
      "\\033(0lqk\\033(B\\n'; sleep 30"));
  ASSERT_TRUE(s.WaitForText("ABCDE"));
  TermCell a = s.CellAt(1, 1), b = s.CellAt(2, 1), c = s.CellAt(3, 1), d = s.CellAt(4, 1),
           e = s.CellAt(5, 1);
  EXPECT_EQ(a.fg, -1);
  EXPECT_EQ(a.bg, -1);
  EXPECT_FALSE(a.bold);
  EXPECT_EQ(b.glyph, "B");
  EXPECT_TRUE(b.bold);
  EXPECT_EQ(b.fg, 3);
  EXPECT_EQ(b.bg, 4);
  EXPECT_TRUE(c.reverse);
  EXPECT_FALSE(c.bold);
  EXPECT_EQ(d.fg, 200);
  EXPECT_EQ(d.bg, 17);
  EXPECT_TRUE(e.blink);
  EXPECT_EQ(s.CellAt(1, 2).glyph, "\u250c");  // line drawing comes back as glyphs
  EXPECT_EQ(s.CellAt(2, 2).glyph, "\u2500");
  EXPECT_EQ(s.CellAt(3, 2).glyph, "\u2510");
}

// Each key goes to the demo once it reads one, and each answer is on the
// pane as soon as the demo reads the next: the same key twice in a row
// shows only in the history row, which no wait on text could tell apart.
TEST(TermSession, KeyWaitTellsEveryReadOfAKey) {
  SessionOptions o;
  o.program = "nvx_screendemo";
  o.env = {{"NORVA_FAST_DELAYS", "1"}};
  o.keyWait = true;
  TermSession s(o);
  ASSERT_TRUE(s.AtKeyRead("Quit demo")) << s.Dump();
  EXPECT_TRUE(s.WaitForKeyRead());  // nothing sent since: at once
  s.Type("k");
  ASSERT_TRUE(s.AtKeyRead("Esc twice")) << s.Dump();
  const struct {
    const char* tmuxKey;
    int code;
  } keys[] = {{"F1", 187}, {"a", 97}, {"a", 97}, {"Up", 200}, {"Up", 200}, {"Enter", 13}};
  std::string codes = "Codes:";
  for (const auto& k : keys) {
    s.Send(k.tmuxKey);
    codes += " " + std::to_string(k.code);
    ASSERT_TRUE(s.WaitForKeyRead()) << k.tmuxKey;
    std::string row = s.Row(s.FindRow("Codes:"));
    size_t at = row.find("Codes:");
    EXPECT_EQ(row.substr(at, row.find("  ", at) - at), codes) << s.Dump();
  }
  s.Type("xyz");  // one character per read
  ASSERT_TRUE(s.AtKeyRead("Codes: 187 97 97 200 200 13 120 121 122")) << s.Dump();
  s.Send("Escape");
  s.Send("Escape");
  s.Type("q");
  ASSERT_TRUE(s.AtKeyRead("Quit the demo? N")) << s.Dump();
  s.Type("y");
  s.Send("Enter");
  EXPECT_FALSE(s.WaitForKeyRead());  // it ended instead
  int code = -1;
  ASSERT_TRUE(s.WaitForExit(&code));
  EXPECT_EQ(code, 0);
  EXPECT_THROW(s.Type("x"), std::runtime_error);
}

TEST(TermSession, KeyWaitOnlyFromAProgramThatReadsAKey) {
  SessionOptions o = Shell("echo waiting; exec sleep 30");
  o.keyWait = true;
  TermSession s(o);
  ASSERT_TRUE(s.WaitForText("waiting"));
  EXPECT_FALSE(s.WaitForKeyRead(300));
  EXPECT_FALSE(s.Exited());
  TermSession plain(Shell("exit 0"));
  EXPECT_THROW(plain.WaitForKeyRead(), std::logic_error);
}

TEST(TempInstall, ProgramsLinkedFilesCopiedAllRemoved) {
  std::string fixture = (fs::temp_directory_path() / "norva-ready-XXXXXX").string();
  ASSERT_NE(mkdtemp(fixture.data()), nullptr);
  {
    std::ofstream(fixture + "/prog") << "#!/bin/sh\n";
    fs::permissions(fixture + "/prog", fs::perms::owner_all);
    std::ofstream(fixture + "/MST_AUTH.NRV") << "master";
  }
  setenv("NORVA_TEST_PROGRAM_DIR", fixture.c_str(), 1);
  std::string root;
  {
    TempInstall inst = TempInstall::Create();
    root = inst.root();
    EXPECT_TRUE(fs::is_symlink(inst.programDir() + "/prog"));
    EXPECT_FALSE(fs::is_symlink(inst.programDir() + "/MST_AUTH.NRV"));
    std::ofstream(inst.programDir() + "/MST_AUTH.NRV") << "changed";
    inst.MakeCopy("prog");
    EXPECT_FALSE(fs::is_symlink(inst.programDir() + "/prog"));
    auto env = inst.Env();
    EXPECT_EQ(env["HOME"], inst.home());
    EXPECT_EQ(env["NORVA_DRIVE_C"], inst.driveC());
    EXPECT_EQ(env["NORVA_FAST_DELAYS"], "1");
    EXPECT_TRUE(fs::is_directory(inst.home()));
    EXPECT_TRUE(fs::is_directory(inst.driveC()));
  }
  unsetenv("NORVA_TEST_PROGRAM_DIR");
  EXPECT_FALSE(fs::exists(root));
  std::ifstream master(fixture + "/MST_AUTH.NRV");
  std::string content;
  master >> content;
  EXPECT_EQ(content, "master");
  fs::remove_all(fixture);
}

}  // namespace
}  // namespace norva::test
