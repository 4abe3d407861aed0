// The settings file's text, the command lines of the entries, the date, and
// the answers to --help and --version.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "menu/host.h"
#include "menu/settings.h"
#include "screen/program_info.h"

namespace norva {
namespace {

TEST(MenuSettingsText, ReadAsWrittenAndAsDosEditorsLeaveIt) {
  struct Case {
    std::string text;
    MenuSettings settings;
  };
  // The expected date "01/02/19" is the first eight characters of "01/02/1995 and more". A missing
  // date line gives an empty date, which differs from the single blank that a written file can
  // hold.
  const Case cases[] = {
      {"C:\\NORVA\r\n \r\n", {"C:\\NORVA", " "}},
      {"C:\\NORVA\r\n01/02/95\r\n", {"C:\\NORVA", "01/02/95"}},
      {"C:\\NORVA\n01/02/95", {"C:\\NORVA", "01/02/95"}},            // LF only, no last end
      {"C:\\NORVA\r\n01/02/95\r\n\x1a", {"C:\\NORVA", "01/02/95"}},  // Ctrl-Z end mark
      {"C:\\NORVA\r\n", {"C:\\NORVA", ""}},                          // no date line
      {"", {"", ""}},
      {"D:\\\r\n01/02/1995 and more\r\n", {"D:\\", "01/02/19"}},  // the date is 8 long
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseMenuSettings(c.text), c.settings) << c.text;
  }
  // This path has 16 + 60 = 76 characters and must survive writing and reading whole, unlike the
  // date, which is cut.
  const std::string longPath = "/home/collector/" + std::string(60, 'x');
  EXPECT_EQ(ParseMenuSettings(FormatMenuSettings({longPath, " "})).loadPath, longPath);
  EXPECT_EQ(FormatMenuSettings({"C:\\NORVA", "12/24/26"}), "C:\\NORVA\r\n12/24/26\r\n");
}

// Without an interpreter the name is put in small letters, loses its extension and runs through
// /bin/sh from the current directory: NVX_BACK.BAT becomes ./nvx_back. With one, the command
// follows /C exactly as written.
TEST(MenuCommandLine, DosNamesBecomeTheFilesInTheLoadPath) {
  struct Case {
    std::string command;
    std::vector<std::string> sh;
  };
  const Case cases[] = {
      {"norvaprg.exe", {"/bin/sh", "-c", "./norvaprg"}},
      {"NVX_BACK.BAT", {"/bin/sh", "-c", "./nvx_back"}},
      {"nvx_cdoc.bat", {"/bin/sh", "-c", "./nvx_cdoc"}},
      {"tool", {"/bin/sh", "-c", "./tool"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLine(std::nullopt, c.command), c.sh) << c.command;
    EXPECT_EQ(CommandLine(std::string("C:\\COMMAND.COM"), c.command),
              (std::vector<std::string>{"C:\\COMMAND.COM", "/C", c.command}));
  }
}

// Month and day are padded with a zero and the year keeps its last two digits, so 2000 gives "00"
// and the text is eight characters long, as much as the settings file's date holds.
TEST(MenuDateText, MonthDayAndTwoDigitYear) {
  EXPECT_EQ(MenuDate(2026, 12, 24), "12/24/26");
  EXPECT_EQ(MenuDate(1995, 1, 2), "01/02/95");
  EXPECT_EQ(MenuDate(2000, 10, 9), "10/09/00");
}

// 127 is the shell's own status for a command it cannot find, so the shell did start. An empty
// result is kept for the case where the program named first could not be started at all.
TEST(PosixHost, RunsAndReportsStatusOrThatItCouldNotStart) {
  MenuHost& host = PosixMenuHost();
  EXPECT_EQ(host.Run({"/bin/sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(host.Run({"/bin/sh", "-c", "./surely-not-here-at-all"}), 127);
  EXPECT_EQ(host.Run({"/no/such/interpreter", "/C", "x"}), std::nullopt);
}

// Returns what AnswerInfoOption printed and puts its result in *code: an exit status when it
// answered, nothing when the program should go on.
std::string Answer(const std::vector<const char*>& argv, std::optional<int>* code) {
  const ProgramInfo info{.name = "nvxmenu",
                         .purpose = "The program menu.",
                         .usage = "",
                         .details = "",
                         .version = "3.89"};
  std::FILE* out = std::tmpfile();
  *code = AnswerInfoOption(info, static_cast<int>(argv.size()), argv.data(), out);
  // C requires a repositioning between writing and reading one stream, and the text has to be read
  // from its start.
  std::rewind(out);
  std::string text;
  // c is an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

TEST(ProgramInfoOptions, HelpAndVersionAnswerAndEverythingElsePasses) {
  std::optional<int> code;
  std::string help = Answer({"nvxmenu", "--help"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(help.rfind("Usage: nvxmenu\nThe program menu.\n", 0), 0u) << help;
  EXPECT_NE(help.find("--version"), std::string::npos);
  // The option counts after other arguments too, here behind /SKIP.
  EXPECT_EQ(Answer({"nvxmenu", "/SKIP", "--version"}, &code),
            "nvxmenu (Norva Inventory System) 3.89\n");
  EXPECT_EQ(code, 0);
  // Only the first element names its type; the list takes it from there and converts the other
  // braces to it. "-help" with a single dash is not an option and passes.
  for (auto argv :
       {std::vector<const char*>{"nvxmenu"}, {"nvxmenu", "/SKIP", "TEST"}, {"nvxmenu", "-help"}}) {
    EXPECT_EQ(Answer(argv, &code), "");
    EXPECT_EQ(code, std::nullopt);
  }
}

}  // namespace
}  // namespace norva
