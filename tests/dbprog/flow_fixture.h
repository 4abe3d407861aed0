// The database program's state for the add and edit flows on a headless
// screen: scripted keys, a small help set whose topics wait for a key as
// they do for the user, and the in-memory data directory of
// inventory_fixture.h. Each key read notes the help topic on the screen and
// keeps a copy of the screen, so a test can look at what was shown before
// any key of the script.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbprog/program.h"
#include "help/help.h"
#include "screen/keys.h"
#include "startup/pointer_file.h"
#include "startup/printer.h"
#include "store/fault_fs.h"
#include "tests/dbprog/inventory_fixture.h"
#include "tests/dbprog/program_fixture.h"
#include "tests/support/headless.h"

namespace norva::test {

// Passes every call on; tells onOpen the path of each file opened, so a test
// can look at the screen while a flow works on its files.
class OpenSnoopFileSystem : public ForwardingFileSystem {
 public:
  explicit OpenSnoopFileSystem(FileSystem& base) : ForwardingFileSystem(base) {}
  std::function<void(const std::string& path)> onOpen;

  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override {
    if (onOpen) onOpen(path);
    return base_.Open(path, mode, file);
  }
  IoCode Create(const std::string& path, std::unique_ptr<RandomFile>* file) override {
    if (onOpen) onOpen(path);
    return base_.Create(path, file);
  }
};

// One title's part of an add: its name, one REG entry confirmed (condition
// 2, quantity 2, cost 1.00, value 3.00) and, when the add creates the title,
// the description typed in its dialog (none: Esc).
struct AddStep {
  std::string name;
  uint16_t issue = 0;
  bool creates = false;
  std::vector<std::string> description;
  bool noRoom = false;  // the "No room" message after the dialog takes a key
};

// Queues the keys of a whole add: every step, "more" after all but the last.
inline void QueueAdd(HeadlessScreen& h, const std::vector<AddStep>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const AddStep& s = steps[i];
    h.Type(s.name).Key(key::kEnter);
    h.Type("REG").Key(key::kTab).Type(std::to_string(s.issue)).Key(key::kTab).Key(key::kTab);
    h.Key(key::kTab).Key(key::kTab).Type("3").Key(key::kTab).Type("1").Key(key::kTab);
    h.Type("2").Key(key::kTab).Key(key::kF10);
    h.Type("Y").Key(key::kEnter);  // Data above correct
    if (s.creates) {
      for (const std::string& line : s.description) h.Type(line).Key(key::kEnter);
      h.Key(s.description.empty() ? key::kEsc : key::kF10);
      if (s.noRoom) h.Key(' ');
    }
    if (i + 1 < steps.size()) h.Type("Y");
    h.Key(key::kEnter);  // Enter more information
  }
}

inline constexpr int kFlowTopics[] = {1, 3, 14, 15, 25, 31, 34, 35, 40, 42, 56, 57, 58, 59, 61};

struct FlowFixture {
  explicit FlowFixture(const HeadlessOptions& options = {})
      : h(options),
        printer(*mem.fs, "/prog", [](const std::string&) { return std::string(); }),
        help(h.screen(), *mem.fs, "/prog"),
        prog(h.screen(), help, faultPaths, printer) {
    SetUpFixtureProgram(*mem.fs, help, prog, kFlowTopics);
    h.script().OnRead([this](Screen& screen, int) {
      ScreenImage image = screen.Image();
      screens.push_back(image);
      NoteTopic(image);
    });
  }

  // A title in memory and on disk (TITLE1.NRV rewritten), heads -1.
  void AddTitle(uint16_t number, std::string_view name) {
    prog.directory().InsertTitle(TitleWithoutEntries(number, name));
    if (number > prog.directory().highestTitleNumber) prog.directory().highestTitleNumber = number;
    RewriteDirectory(prog.files(), prog.inv);
    LoadDirectory(prog.files(), prog.inv);
  }
  // Entries stored under a title as the add flow stores them.
  void Store(uint16_t number, const std::vector<IssueEntry>& entries) {
    prog.current().number = number;
    LoadTitleIssues(prog.files(), prog.inv);
    for (IssueEntry e : entries) {
      e.titleNumber = number;
      InsertIssue(prog.issues(), e, false, prog.inv.keepEqualEntriesApart);
    }
    WriteTitleIssues(prog.files(), prog.inv);
    RewriteDirectory(prog.files(), prog.inv);
    LoadDirectory(prog.files(), prog.inv);
  }
  // What the files hold now: the directory and one title's entries, read
  // afresh.
  Inventory OnDisk(uint16_t number) {
    Inventory inv;
    inv.keepEqualEntriesApart = prog.pointer.KeepEqualEntriesApart == 'S';
    LoadDirectory(prog.files(), inv);
    inv.current.number = number;
    LoadTitleIssues(prog.files(), inv);
    return inv;
  }
  std::vector<IssueEntry> Load(uint16_t number) {
    Inventory inv = OnDisk(number);
    return {inv.issues.begin(), inv.issues.end()};
  }

  // True when some screen seen at a key read showed the text.
  bool Saw(std::string_view text) const {
    for (const ScreenImage& s : screens) {
      for (int row = 1; row <= s.rows; ++row) {
        if (s.RowText(row).find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
  // True when some screen seen at a key read showed the text at (col,row).
  bool SawAt(int col, int row, std::string_view text) const {
    for (const ScreenImage& s : screens) {
      if (row <= s.rows &&
          s.RowText(row).compare(static_cast<size_t>(col - 1), text.size(), text) == 0) {
        return true;
      }
    }
    return false;
  }
  bool SawTopic(int t) const {
    for (int s : topics) {
      if (s == t) return true;
    }
    return false;
  }

  MemInventory mem;
  OpenSnoopFileSystem snoop{*mem.fs};
  // The program's data files go through here, so a test can fail a call.
  FaultFileSystem fault{snoop};
  DosPaths faultPaths{fault, DriveMap{}, "/"};
  HeadlessScreen h;
  PrinterPorts printer;
  Help help;
  DbProgram prog;
  std::vector<ScreenImage> screens;
  std::vector<int> topics;

 private:
  void NoteTopic(const ScreenImage& image) {
    const int shown = ShownTopic(image);
    if (shown != 0 && shown != lastShown) topics.push_back(shown);
    lastShown = shown;
  }
  int lastShown = 0;
};

}  // namespace norva::test
