/*
 * Builds the --help and --version texts from a program's ProgramInfo and prints the one asked for,
 * so that main can leave before a Screen exists.
 */
#include "screen/program_info.h"

#include <string>

namespace norva {

std::string HelpText(const ProgramInfo& info) {
  std::string text = "Usage: " + std::string(info.name);
  // Empty usage adds nothing, so the line ends right after the name.
  if (!info.usage.empty()) text += " " + std::string(info.usage);
  text += "\n" + std::string(info.purpose) + "\n";
  if (!info.details.empty()) text += "\n" + std::string(info.details) + "\n";
  text +=
      "\n  --help     show this text and exit\n"
      "  --version  show the version and exit\n"
      "\nSee also: man " +
      std::string(info.name) + "\n";
  return text;
}

std::string VersionText(const ProgramInfo& info) {
  return std::string(info.name) + " (Norva Inventory System) " + std::string(info.version) + "\n";
}

std::optional<int> AnswerInfoOption(const ProgramInfo& info, int argc, const char* const* argv,
                                    std::FILE* out) {
  // Starts past the command name; the first exact match wins, wherever it stands among the
  // arguments.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      const std::string text = arg == "--help" ? HelpText(info) : VersionText(info);
      std::fputs(text.c_str(), out);
      std::fflush(out);
      return 0;
    }
  }
  // No value tells the caller to carry on.
  return std::nullopt;
}

}  // namespace norva
