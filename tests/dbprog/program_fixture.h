// A whole database program state for screen tests: a headless screen with
// scripted keys, a small help set (so that shown topics wait for a key as
// they do for the user), and the in-memory inventory of inventory_fixture.h.
//
//   ProgramFixture f;
//   f.AddTitles({"SPIDER-MAN", "X-MEN"});
//   f.h.Type("spi").Key(key::kEnter);
//   EXPECT_EQ(TitleNameInput(f.prog, ""), "SPI");
//
// Every help topic shown is noted in shownTopics (in order), with the key
// that closed it; a test queues that key (Esc) where it expects the topic.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbprog/program.h"
#include "help/help.h"
#include "help/help_source.h"
#include "screen/keys.h"
#include "startup/printer.h"
#include "store/creator_names.h"
#include "tests/dbprog/inventory_fixture.h"
#include "tests/support/headless.h"

namespace norva::test {

// Topics a test may see: each a one-line warning window.
inline constexpr int kFixtureTopics[] = {1, 3, 11, 13, 25, 26, 27, 28, 31, 34, 35, 41, 42, 52, 59};

inline std::string FixtureHelpSource(std::span<const int> topics = kFixtureTopics) {
  std::string text;
  for (int t : topics) {
    text += "@topic " + std::to_string(t) + " Topic " + std::to_string(t) + "\n@compact\n";
    text += "Text of topic " + std::to_string(t) + ".\n@end\n";
  }
  return text;
}

// The topic whose fixture text is on the screen, 0 for none.
inline int ShownTopic(const ScreenImage& image) {
  static constexpr std::string_view kMark = "Text of topic ";
  for (int row = 1; row <= image.rows; ++row) {
    std::string text = image.RowText(row);
    size_t at = text.find(kMark);
    if (at != std::string::npos) return std::atoi(text.c_str() + at + kMark.size());
  }
  return 0;
}

// The help files of the topics in /prog, and the program's state as the
// start-up leaves it for a data directory /data.
inline void SetUpFixtureProgram(FileSystem& fs, Help& help, DbProgram& prog,
                                std::span<const int> topics) {
  fs.MakeDirectory("/prog");
  HelpSource source;
  std::vector<std::string> errors;
  ParseHelpSource(FixtureHelpSource(topics), "fixture", &source, &errors);
  WriteHelpFiles(fs, "/prog/norvaprg", source);
  help.HelpStartup();
  help.HelpTopic = kTopicNone;
  prog.dataPath = "/data";
  prog.args = {"norvaprg"};
  prog.freeMemory = [] { return uint64_t{1} << 30; };
  prog.pointer = DefaultPointerSettings();
}

struct ProgramFixture {
  explicit ProgramFixture(const HeadlessOptions& options = {})
      : h(options),
        printer(*mem.fs, "/prog", [](const std::string&) { return std::string(); }),
        help(h.screen(), *mem.fs, "/prog"),
        prog(h.screen(), help, mem.paths, printer) {
    SetUpFixtureProgram(*mem.fs, help, prog, kFixtureTopics);
    h.script().OnRead([this](Screen& screen, int) { NoteShownTopic(screen); });
  }

  // Titles numbered 1, 2, ... in the order given (the directory sorts them).
  void AddTitles(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) AddTitle(n);
  }
  void AddTitle(std::string_view name) {
    prog.directory().InsertTitle(TitleWithoutEntries(++lastTitleNumber, name));
    prog.directory().highestTitleNumber = lastTitleNumber;
    ++prog.directory().titleCount;
  }

  // Creators as the master file would give them (numbers 3, 4, ...).
  void AddCreators(std::initializer_list<std::string_view> names) {
    CreatorNameList& list = prog.creators;
    for (std::string_view n : names) {
      uint16_t number = static_cast<uint16_t>(list.Count() + 1);
      list.Add(number, n, CreatorFile::kMaster);
    }
    list.EndMasterPart();
    SortCreators(list, 3, list.Count());
  }

  // True when the window of help topic t was on the screen at a key read.
  bool SawTopic(int t) const {
    for (int s : shownTopics) {
      if (s == t) return true;
    }
    return false;
  }

  // Notes the topic whose text is on the screen, once per showing.
  void NoteShownTopic(Screen& screen) {
    const int shown = ShownTopic(screen.Image());
    if (shown != 0 && shown != lastShown) shownTopics.push_back(shown);
    lastShown = shown;
  }

  MemInventory mem;
  HeadlessScreen h;
  PrinterPorts printer;
  Help help;
  DbProgram prog;
  uint16_t lastTitleNumber = 0;
  int lastShown = 0;
  std::vector<int> shownTopics;
};

}  // namespace norva::test
