// What the program menu needs of the system around it: the current
// directory, starting a command interpreter and waiting for it, and today's
// date. The POSIX host is the real one; tests give a scripted one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norva {

class MenuHost {
 public:
  virtual ~MenuHost() = default;
  // Makes a host directory the process's current directory; false when it
  // cannot be entered.
  virtual bool ChangeDirectory(const std::string& hostPath) = 0;
  // Runs argv (argv[0] a path) and waits for it to end. Its exit status, or
  // nothing when it could not be started at all.
  virtual std::optional<int> Run(const std::vector<std::string>& argv) = 0;
  // Called outside the menu's screen after a command the interpreter could
  // not find or run, so that its message is read before the menu comes back.
  virtual void PauseAfterMessage() = 0;
  // Today as MM/DD/YY.
  virtual std::string Today() = 0;
  // The value of an environment variable, or nothing when it is not set.
  virtual std::optional<std::string> Environment(const std::string& name) = 0;
};

// The process's own directory, processes, clock and environment.
MenuHost& PosixMenuHost();

// MM/DD/YY of a calendar date.
std::string MenuDate(int year, int month, int day);

// The command line that starts one entry's command. With `comspec` set, as
// a DOS machine did: the interpreter, "/C" and the command as written.
// Otherwise through /bin/sh, the DOS name turned into the file beside the
// menu's load path: "norvaprg.exe" is ./norvaprg, "nvx_doc.bat" ./nvx_doc.
std::vector<std::string> CommandLine(const std::optional<std::string>& comspec,
                                     const std::string& command);

// Exit statuses of a POSIX shell for a command it could not find or run.
inline bool ShellCouldNotRun(int status) { return status == 126 || status == 127; }

}  // namespace norva
