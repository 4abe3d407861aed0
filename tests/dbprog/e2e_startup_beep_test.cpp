// The start-up's warning beep, read from the raw bytes norvaprg writes to its
// pseudo-terminal: the same double tone, on a drawn screen, whichever way a
// missing data path was reached.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/e2e.h"

namespace norva {
namespace {

using test::TempInstall;

// Runs norvaprg with args; each step waits for its text in what was written
// since the step before, then types its keys. Returns every byte written.
std::string RunRaw(const TempInstall& inst, const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& steps) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int fd = -1;
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
  if (pid < 0) return {};
  if (pid == 0) {
    if (chdir(inst.programDir().c_str()) != 0) _exit(127);
    clearenv();
    setenv("PATH", "/usr/bin:/bin", 1);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    for (const auto& [name, value] : inst.Env()) setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> argv = {"./norvaprg"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  std::string out;
  size_t step = 0, from = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (step < steps.size() && out.find(steps[step].first, from) != std::string::npos) {
      from = out.size();
      const std::string& keys = steps[step++].second;
      if (write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) break;
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;  // the program has ended
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  kill(pid, SIGKILL);  // harmless once it has ended
  waitpid(pid, nullptr, 0);
  return out;
}

TEST(StartupBeepE2e, PathNotFoundBeepsTheSameWithSkipAndFromTheList) {
  const std::string box = " Drive/path not found ";
  const std::string list = "NORVA drive letter/directory path";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> steps;
  } cases[] = {
      {"skip", {"x", "/SKIP"}, {{box, " "}, {list, "\x1b"}}},
      {"list", {"x"}, {{list, "\r"}, {box, " "}, {list, "\x1b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempInstall inst = TempInstall::Create();
    std::ofstream(inst.programDir() + "/CONFIG.NRV")
        << "19940613\r\nC:\\GONE\r\nC:\\NORVA\r\nC:\\NORVA\r\n";
    const std::string out = RunRaw(inst, c.args, c.steps);
    const size_t shown = out.find(box);
    ASSERT_NE(shown, std::string::npos) << out;
    const std::string before = out.substr(0, shown);
    const size_t first = before.find('\a');
    ASSERT_NE(first, std::string::npos);
    const size_t second = before.find('\a', first + 1);
    ASSERT_NE(second, std::string::npos) << "one tone only";
    EXPECT_EQ(before.find('\a', second + 1), std::string::npos) << "more than two tones";
    // The tones sound over the screen as drawn, one pause between them.
    EXPECT_NE(before.substr(0, first).find("F1 = HELP"), std::string::npos);
    EXPECT_LT(second - first, 64u) << "the screen was drawn between the tones";
  }
}

}  // namespace
}  // namespace norva
