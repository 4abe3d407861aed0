/*
 * Checks how the configuration file is read and written in its two layouts, the current one with a
 * date and three paths and the converter's with a run counter in front. Parsing and formatting are
 * tested on plain strings first. Loading and saving then run on an installation in memory, and the
 * last test lets single file calls fail to see that the old file survives.
 */
#include "startup/config_file.h"

#include <gtest/gtest.h>

#include "store/fault_fs.h"
#include "store/runtime_error.h"
#include "test_files.h"

namespace norva {
namespace {

using test::MemInstall;

// The parts have fixed places, year times 10000 plus month times 100 plus day, so comparing two
// numbers compares the dates.
TEST(ConfigFile, DateNumberPadsMonthAndDay) {
  EXPECT_EQ(DateNumber(1994, 6, 13), 19940613);
  EXPECT_EQ(DateNumber(2026, 12, 1), 20261201);
}

TEST(ConfigFile, DateTextReadsDigitsOnly) {
  struct Case {
    const char* text;
    int32_t date;
  };
  // Only the characters and the range count, not the calendar: 9999999 passes. 2147483648 is one
  // more than an int32_t can hold and gives 0, while leading zeros do no harm however long the
  // text is. A sign, dash or blank makes the whole text 0.
  const Case cases[] = {{"19940613", 19940613},
                        {"9999999", 9999999},
                        {"", 0},
                        {"1994-06-13", 0},
                        {" 19940613", 0},
                        {"2147483648", 0},
                        {"00000000000019940613", 19940613}};
  for (const Case& c : cases) EXPECT_EQ(ParseDateText(c.text), c.date) << '"' << c.text << '"';
}

TEST(ConfigFile, ReadsBothLayoutsWithEitherLineEnd) {
  struct Case {
    const char* text;
    ConfigLayout layout;
    ConfigFile want;
  };
  const std::string longPath(45, 'x');
  // Each expected ConfigFile lists the date, the three paths and the run counter, which is 0 where
  // the layout has none.
  const Case cases[] = {
      {"19940613\r\nC:\\NORVA\r\nD:\\COMICS\r\nA:\\\r\n",
       ConfigLayout::kCurrent,
       {19940613, {"C:\\NORVA", "D:\\COMICS", "A:\\"}, 0}},
      {"19940613\nC:\\NORVA\nD:\\COMICS\nA:\\\n",
       ConfigLayout::kCurrent,
       {19940613, {"C:\\NORVA", "D:\\COMICS", "A:\\"}, 0}},
      // Lines missing at the end read as empty; a bad date as 0.
      {"garbage\r\nC:\\NORVA\r\n", ConfigLayout::kCurrent, {0, {"C:\\NORVA", "", ""}, 0}},
      {"", ConfigLayout::kCurrent, {0, {"", "", ""}, 0}},
      // The converter's five lines: run counter, date, three paths.
      {"7\r\n19940613\r\nC:\\\r\nD:\\OLD\r\nC:\\\r\n",
       ConfigLayout::kConverter,
       {19940613, {"C:\\", "D:\\OLD", "C:\\"}, 7}},
  };
  // ParseConfig is given no layout and has to find it from the text by itself, so detection and
  // result are checked on the same input.
  for (const Case& c : cases) {
    EXPECT_EQ(DetectConfigLayout(c.text), c.layout) << c.text;
    EXPECT_EQ(ParseConfig(c.text), c.want) << c.text;
  }
  // A path longer than 40 characters is cut to 40.
  ConfigFile cut = ParseConfig("1\r\n" + longPath + "\r\n\r\n\r\n");
  // The text starts with the number 1, but its second line is a path and not a date, so the 1 is
  // not taken for the converter's run counter and the long line becomes the first path.
  EXPECT_EQ(cut.recentPaths[0], std::string(40, 'x'));
}

TEST(ConfigFile, WritesEachLayoutByteForByte) {
  // The stored date 19900101 must not appear in the output: FormatConfig writes the date it is
  // given. The empty third path still gets its line, and the counter 4 is written unchanged, in
  // the converter's layout only.
  ConfigFile config{19900101, {"C:\\NORVA", "D:\\X", ""}, 4};
  EXPECT_EQ(FormatConfig(config, ConfigLayout::kCurrent, 20261222),
            "20261222\r\nC:\\NORVA\r\nD:\\X\r\n\r\n");
  EXPECT_EQ(FormatConfig(config, ConfigLayout::kConverter, 20261222),
            "4\r\n20261222\r\nC:\\NORVA\r\nD:\\X\r\n\r\n");
}

TEST(ConfigFile, MissingFileIsCreatedWithTheLayoutsDefaults) {
  struct Case {
    ConfigLayout layout;
    const char* file;
    const char* path;
  };
  const Case cases[] = {
      {ConfigLayout::kCurrent, "20261222\r\nC:\\NORVA\r\nC:\\NORVA\r\nC:\\NORVA\r\n", "C:\\NORVA"},
      // The converter's first file holds run counter 1.
      {ConfigLayout::kConverter, "1\r\n20261222\r\nC:\\\r\nC:\\\r\nC:\\\r\n", "C:\\"},
  };
  for (const Case& c : cases) {
    MemInstall inst;
    ConfigFile config = LoadConfig(inst.paths(), c.layout, 20261222);
    // The new file already carries today's date, but the caller gets kNoRunDate, so a first run
    // can be told from a later one.
    EXPECT_EQ(config.lastRunDate, kNoRunDate);
    for (const std::string& p : config.recentPaths) EXPECT_EQ(p, c.path);
    EXPECT_EQ(inst.Get("/prog/CONFIG.nrv"), c.file);
  }
}

TEST(ConfigFile, ExistingFileIsFoundWhateverItsCaseAndNotRewritten) {
  MemInstall inst;
  const std::string text = "19940613\r\nC:\\A\r\nC:\\B\r\nC:\\C\r\n";
  // The name differs in case from the CONFIG.nrv that LoadConfig creates. A lookup that respected
  // case would add a second file, which the last check would find.
  inst.Put("/prog/config.NRV", text);
  ConfigFile config = LoadConfig(inst.paths(), ConfigLayout::kCurrent, 20261222);
  EXPECT_EQ(config.recentPaths[1], "C:\\B");
  EXPECT_EQ(inst.Get("/prog/config.NRV"), text);
  EXPECT_FALSE(inst.fs().Exists("/prog/CONFIG.nrv"));
}

TEST(ConfigFile, ConverterCountsEveryWrite) {
  MemInstall inst;
  inst.Put("/prog/CONFIG.nrv", "41\r\n19940613\r\nC:\\\r\nC:\\\r\nC:\\\r\n");
  ConfigFile config = LoadConfig(inst.paths(), ConfigLayout::kConverter, 20261222);
  // SaveConfig takes the configuration by pointer because it raises the counter in it: 41 becomes
  // 42 both in the caller's object and in the file.
  SaveConfig(inst.paths(), ConfigLayout::kConverter, &config, 20261222);
  EXPECT_EQ(config.runCounter, 42);
  EXPECT_EQ(inst.Get("/prog/CONFIG.nrv"), "42\r\n20261222\r\nC:\\\r\nC:\\\r\nC:\\\r\n");
}

TEST(ConfigFile, FailedWriteKeepsTheOldFileWhole) {
  MemInstall inst;
  const std::string text = "19940613\r\nC:\\A\r\nC:\\B\r\nC:\\C\r\n";
  inst.Put("/prog/CONFIG.nrv", text);
  // The faulty file system sits on top of the one in memory, so the checks through inst see the
  // real files, past the injected failures.
  FaultFileSystem faulty(inst.fs());
  DosPaths paths(faulty, inst.paths().driveMap(), "/prog");
  ConfigFile config = ParseConfig(text);
  config.recentPaths[0] = "C:\\NEW";
  for (FsCall call : {FsCall::kWrite, FsCall::kSync, FsCall::kRename}) {
    // The first call of the chosen kind fails. Write, sync and rename are tried in turn, so saving
    // is interrupted at three different stages.
    faulty.FailNth(call, 1, kErrWriteFailed);
    try {
      SaveConfig(paths, ConfigLayout::kCurrent, &config, 20261222);
      ADD_FAILURE() << "no error for call " << static_cast<int>(call);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kErrWriteFailed);
      // rfind with start position 0 matches only at the beginning, which makes this a test of the
      // prefix.
      EXPECT_EQ(std::string(e.what()).rfind("Runtime error 101 at ", 0), 0u) << e.what();
    }
    // Switches the failure off again before the next kind of call is armed.
    faulty.FailNth(call, 0, 0);
    EXPECT_EQ(inst.Get("/prog/CONFIG.nrv"), text);
  }
  std::vector<DirEntry> entries;
  inst.fs().ListDirectory("/prog", &entries);
  // The one entry is CONFIG.nrv itself, so each of the three failed attempts has cleaned up after
  // itself.
  EXPECT_EQ(entries.size(), 1u) << "a temporary file was left behind";
}

}  // namespace
}  // namespace norva
