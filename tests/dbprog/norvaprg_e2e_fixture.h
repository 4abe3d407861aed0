// The real norvaprg in a pseudo-terminal on a temporary installation: a data
// directory C:\DATA that the configuration's recent paths name, titles
// written with the store's own writers, start-up to the main menu and quit.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "startup/config_file.h"
#include "startup/text_file.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "store/issue_list.h"
#include "store/records.h"
#include "store/title_directory.h"
#include "tests/dbprog/inventory_fixture.h"
#include "tests/support/e2e.h"

namespace norva::test {

// A menu key sent once the menu reads keys is taken: what it opens shows by
// the next key read.
inline bool MenuChoice(TermSession& s, std::string_view key, std::string_view shows) {
  s.Type(key);
  return s.AtKeyRead(shows);
}

// The same for a key that ends the program.
inline bool MenuChoiceEnds(TermSession& s, std::string_view key, int* code) {
  s.Type(key);
  return s.WaitForExit(code);
}

inline IssueEntry Entry(std::string_view type, uint16_t issue, double cost, double value,
                        uint8_t cond, uint8_t qty, std::string_view comment = {}) {
  IssueEntry e;
  e.type.Assign(type);
  e.issueNumber = issue;
  e.cost = Real48::FromDouble(cost);
  e.value = Real48::FromDouble(value);
  e.condition = cond;
  e.quantity = qty;
  e.comment.Assign(comment);
  return e;
}

// norvaprg started in the installation's program directory.
inline SessionOptions NorvaprgOptions(const TempInstall& inst) {
  return test::InstallSession(inst, "norvaprg");
}

class NorvaprgE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.emplace(TempInstall::Create());
    dataDir_ = inst_->driveC() + "/DATA";
    ASSERT_EQ(fs_.MakeDirectory(dataDir_), 0);
    paths_ = std::make_unique<DosPaths>(fs_, DriveMap{}, dataDir_);
    files_ = std::make_unique<DataFiles>(*paths_, dataDir_);
    ConfigFile config;
    config.recentPaths = {"C:\\DATA", "C:\\DATA", "C:\\DATA"};
    ReplaceWholeFile(fs_, inst_->programDir() + "/CONFIG.nrv",
                     FormatConfig(config, ConfigLayout::kCurrent, TodayDateNumber()), "CONFIG");
  }

  // A title and its entries in TITLE1.NRV's directory in memory and in the
  // entry files; the directory itself is written by the caller.
  void AddTitle(uint16_t number, std::string_view name, const std::vector<IssueEntry>& entries) {
    StoreNewTitle(*files_, inv_, number, name, entries);
  }

  // Starts norvaprg and brings it to the main menu; with a password set,
  // types it into the start-up's box.
  std::unique_ptr<TermSession> StartSession(const SessionOptions& options,
                                            const std::string& password = {}) {
    auto s = std::make_unique<TermSession>(options);
    EXPECT_TRUE(s->AtKeyRead("NORVA drive letter/directory path")) << s->Dump();
    s->Send("Enter");
    if (!password.empty()) {
      EXPECT_TRUE(s->AtKeyRead("Enter Password")) << s->Dump();
      s->Type(password);
      s->Send("Enter");
    }
    EXPECT_TRUE(s->AtKeyRead("MAIN MENU")) << s->Dump();
    return s;
  }

  void Quit(TermSession& s) {
    ASSERT_TRUE(s.AtKeyRead("MAIN MENU")) << s.Dump();
    ASSERT_TRUE(MenuChoice(s, "q", "Are you sure you want to quit?")) << s.Dump();
    s.Type("y");
    s.Send("Enter");
    int code = -1;
    ASSERT_TRUE(s.WaitForExit(&code)) << s.Dump();
    EXPECT_EQ(code, 0);
  }

  FileSystem& fs_ = *PosixFileSystem();
  std::optional<TempInstall> inst_;
  std::string dataDir_;
  std::unique_ptr<DosPaths> paths_;
  std::unique_ptr<DataFiles> files_;
  Inventory inv_;
};

}  // namespace norva::test
