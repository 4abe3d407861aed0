#include "screen/program.h"

#include <cstdio>

#include "store/runtime_error.h"

namespace norva {

int RunScreenProgram(const ScreenOptions& options, const std::function<int(Screen&)>& body) {
  std::string output;
  int code = 0;
  try {
    Screen screen(options);
    try {
      code = body(screen);
    } catch (const ProgramExit& e) {
      screen.Close();
      output = e.output();
      code = e.code();
    } catch (const RuntimeError& e) {
      screen.Close();
      output = std::string(e.what()) + "\n";
      code = 1;
    } catch (const std::exception& e) {
      // Not an error of the system's own kinds, but the terminal still goes
      // back first.
      screen.Close();
      output = std::string(e.what()) + "\n";
      code = 1;
    }
  } catch (const std::exception& e) {
    // The terminal could not be set up (the Screen is gone already).
    output = std::string(e.what()) + "\n";
    code = 1;
  }
  if (!output.empty()) {
    std::fputs(output.c_str(), stdout);
    std::fflush(stdout);
  }
  return code;
}

}  // namespace norva
