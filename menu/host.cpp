/*
 * Implements the menu's host interface on POSIX calls, beside two pure helpers for dates and
 * command lines. A caller builds an argument list with CommandLine and passes it to Run, which
 * starts the process and blocks until it ends. PauseAfterMessage then holds the terminal when the
 * shell has reported a failure.
 */
#include "menu/host.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace norva {
namespace {

class Posix : public MenuHost {
 public:
  bool ChangeDirectory(const std::string& hostPath) override {
    return !hostPath.empty() && chdir(hostPath.c_str()) == 0;
  }

  std::optional<int> Run(const std::vector<std::string>& argv) override {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The spawn call needs a null pointer at the end. The other pointers borrow from argv, which
    // outlives the call.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
      return std::nullopt;
    }
    int status = 0;
    // A signal may interrupt the wait, so EINTR repeats it and the child is still collected.
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return std::nullopt;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell convention: a child ended by signal 9 gives 137, never the 0 of success.
    return 128 + WTERMSIG(status);
  }

  void PauseAfterMessage() override {
    std::fputs("Press Enter to return to the menu.", stdout);
    std::fflush(stdout);
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') {
    }
    // A remembered end of file would make later reads from stdin end at once.
    std::clearerr(stdin);
  }

  std::string Today() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return MenuDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  }

  std::optional<std::string> Environment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace

MenuHost& PosixMenuHost() {
  static Posix host;
  return host;
}

std::string MenuDate(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month % 100, day % 100, year % 100);
  return text;
}

std::vector<std::string> CommandLine(const std::optional<std::string>& comspec,
                                     const std::string& command) {
  if (comspec) return {*comspec, "/C", command};
  std::string name = command;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    // Only these three endings are dropped, in either case: "NVX_DOC.BAT" gives ./nvx_doc, but
    // "list.txt" stays ./list.txt.
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".exe" || ext == ".bat" || ext == ".com") name.resize(dot);
  }
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {"/bin/sh", "-c", "./" + name};
}

}  // namespace norva
