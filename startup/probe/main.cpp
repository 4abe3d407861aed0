// nvx_startup: runs the start-up of the inventory programs, then shows what
// it loaded, for trying out a data directory and for end-to-end tests.
//
//   nvx_startup [ARG1 [ARG2]]             the common start-up; ARG2 "/SKIP"
//                                         takes the first remembered path
//   nvx_startup --converter               the data converter's variant
//   nvx_startup --condition GRADE         the condition pop-up alone,
//                                         opened on GRADE
//
// After the start-up it lists DataPath, the pointer settings and the
// remembered paths, and ends with exit code 0 on any key.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "help/help.h"
#include "screen/program.h"
#include "screen/screen.h"
#include "startup/condition_grades.h"
#include "startup/printer.h"
#include "startup/startup.h"

namespace norva {
namespace {

const Attr kText{kLightGrey, kBlack};

// The pattern goes first, since the blanked area and its frame are painted over it; drawn later,
// its rectangles could hide the text.
void ShowBanner(StartupContext& ctx) {
  Screen& screen = ctx.screen;
  DrawBannerPattern(screen, ctx.random, 64);
  screen.Fill(20, 8, 60, 12, ' ', Attr(kYellow, kBlack));
  screen.Box(20, 8, 60, 12, 3, Attr(kYellow, kBlack));
  screen.WriteCentred(10, "NORVA INVENTORY SYSTEM start-up probe", Attr(kWhite, kBlack));
}

// Lists the lines from row 1 and writes the prompt on the last row afterwards, so a list that long
// loses that row to the prompt. Run passes the 0 on as the exit code.
int ShowLoaded(Screen& screen, const std::vector<std::string>& lines) {
  screen.SetCursorShape(CursorShape::kHidden);
  screen.Clear(kText);
  int row = 1;
  for (const std::string& line : lines) screen.Write(1, row++, line, kText);
  screen.Write(1, screen.Rows(), "Press any key to end", Attr(kWhite, kBlack));
  screen.ReadKey();
  return 0;
}

std::vector<std::string> Describe(const PointerSettings& p, const ConfigFile& c) {
  std::vector<std::string> lines;
  // Cuts the six decimals of to_string: 3.0 becomes 3.000000 and is shown as 3.00.
  lines.push_back("VERSION=" + std::to_string(p.dataVersion).substr(0, 4));
  // Shows only whether a password is set, so its stored text stays off the screen.
  lines.push_back("PASSWORD=" + std::string(p.PasswordSet() ? "SET" : "OFF"));
  lines.push_back(std::string("KEEP=") + p.KeepEqualEntriesApart + " EXTENDED=" + p.extendedScreen);
  lines.push_back("OPTIONS=" + std::to_string(p.optionNumber1) + " " + p.optionFlag1 + " " +
                  std::to_string(p.optionNumber2) + " " + std::to_string(p.optionNumber3) + " " +
                  p.optionFlag2 + " " + p.optionFlag3 + " [" + p.optionText + "]");
  // Two grades share a line, so the range must hold an even number of them; with an odd count the
  // last round would read one grade past kLastGrade.
  for (int g = kFirstGrade; g <= kLastGrade; g += 2) {
    lines.push_back("FACTOR " + ConditionCode(g) + "=" + FormatFactor(p.conditionFactors[g]) +
                    "  " + "FACTOR " + ConditionCode(g + 1) + "=" +
                    FormatFactor(p.conditionFactors[g + 1]));
  }
  for (size_t i = 0; i < c.recentPaths.size(); ++i) {
    lines.push_back("RECENT" + std::to_string(i + 1) + "=" + c.recentPaths[i]);
  }
  return lines;
}

// The pop-up where the issue entry form opens it, then the grade chosen.
int RunConditionPopUp(Screen& screen, Help& help, int grade) {
  PaintBackground(screen);
  // The last argument is counted from the bottom: on a 25-row screen it is 4.
  const int chosen = PickCondition(screen, help, grade, 14, screen.Rows() - 21);
  return ShowLoaded(screen,
                    {"GRADE=" + std::to_string(chosen), "CODE=[" + ConditionCode(chosen) + "]",
                     "NAME=[" + ConditionName(chosen) + "]"});
}

int Run(Screen& screen, const std::vector<std::string>& args, const std::string& mode) {
  FileSystem& fs = *PosixFileSystem();
  const std::string programDir = std::filesystem::current_path().string();
  DosPaths paths(fs, DriveMapFromEnvironment(), programDir);
  if (mode == "--converter") {
    StartupContext ctx{screen, nullptr, paths, TodayDateNumber(), DefaultRandom()};
    ConverterStartupResult r = RunConverterStartup(ctx);
    // r lives until Run returns, so the window is closed by hand before the list is drawn. The
    // hold in r stays, keeping the data directory locked while the list is shown.
    r.loadingWindow.reset();
    std::vector<std::string> lines = {"DIRECTORY=" + r.dataDirectory};
    for (const std::string& l : Describe(r.pointer, r.config)) lines.push_back(l);
    lines.push_back("RUNS=" + std::to_string(r.config.runCounter));
    return ShowLoaded(screen, lines);
  }
  Help help(screen, fs, programDir);
  PrinterPorts ports(fs, programDir);
  help.SetPrinter(&ports);
  if (mode == "--condition") {
    // RunStartup makes this call in the full start-up; this mode bypasses it, so the help is
    // started here.
    help.HelpStartup();
    // Without an argument the pop-up opens on grade 2; text that does not start with a number
    // reaches it as 0.
    return RunConditionPopUp(screen, help, args.empty() ? 2 : std::atoi(args[0].c_str()));
  }
  StartupContext ctx{screen, &help, paths, TodayDateNumber(), DefaultRandom()};
  // Rebuilds a main-style list with a program name in front, because SkipListRequested looks at
  // argv[2]: for the arguments X and /SKIP that slot holds /SKIP. The pointers refer to strings in
  // args, which must stay unchanged while argv is used.
  std::vector<const char*> argv = {"nvx_startup"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  StartupOptions options;
  options.skipList = SkipListRequested(static_cast<int>(argv.size()), argv.data());
  options.showBanner = ShowBanner;
  StartupResult r = RunStartup(ctx, options);
  r.loadingWindow.reset();
  std::vector<std::string> lines = {"DATAPATH=" + r.dataPath};
  for (const std::string& l : Describe(r.pointer, r.config)) lines.push_back(l);
  return ShowLoaded(screen, lines);
}

}  // namespace
}  // namespace norva

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string mode;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A mode counts only as the very first argument; in a later place the same text is passed on
    // as an ordinary one.
    if (i == 1 && (arg == "--converter" || arg == "--condition")) {
      mode = arg;
      continue;
    }
    args.push_back(arg);
  }
  return norva::RunScreenProgram(norva::ScreenOptions{}, [&](norva::Screen& screen) {
    return norva::Run(screen, args, mode);
  });
}
