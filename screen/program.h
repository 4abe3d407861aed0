// How a program of the system runs on the screen and ends.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "screen/screen.h"

namespace norva {

// Ends a program from deep inside: the terminal is restored, output is
// printed on standard output, and the process exits with code.
class ProgramExit : public std::exception {
 public:
  ProgramExit(int code, std::string output) : code_(code), output_(std::move(output)) {}
  int code() const { return code_; }
  const std::string& output() const { return output_; }
  const char* what() const noexcept override { return "program exit"; }

 private:
  int code_;
  std::string output_;
};

// Opens the Screen, runs body and returns the exit code for main: body's
// result; a ProgramExit's code after printing its output; 1 after printing a
// RuntimeError's message (or any other exception's). The terminal is restored before anything is
// printed. Output queued with Screen::QueueOutput is printed too.
int RunScreenProgram(const ScreenOptions& options, const std::function<int(Screen&)>& body);

}  // namespace norva
