// --help and --version, answered before a program takes the terminal.
//
//   int main(int argc, char** argv) {
//     if (auto code = norva::AnswerInfoOption(kInfo, argc, argv)) return *code;
//     return norva::RunScreenProgram(...);
//   }
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace norva {

struct ProgramInfo {
  std::string_view name;     // the command, e.g. "nvxmenu"
  std::string_view purpose;  // one line: what the program is for
  std::string_view usage;    // the arguments after the name ("" for none)
  std::string_view details;  // further lines of --help (may be empty)
  std::string_view version;  // e.g. "3.89"
};

// The text --help prints.
std::string HelpText(const ProgramInfo& info);
// The line --version prints.
std::string VersionText(const ProgramInfo& info);

// When an argument is --help or --version, writes the answer to out and
// returns the exit code 0; otherwise nothing, and nothing is written.
std::optional<int> AnswerInfoOption(const ProgramInfo& info, int argc, const char* const* argv,
                                    std::FILE* out = stdout);

}  // namespace norva
