// The export's start: its banner, the low-memory warning and the creator
// list's requirements, on a headless screen with a small help set.
#include <gtest/gtest.h>

#include "export/export_startup.h"
#include "export/program.h"
#include "help/help.h"
#include "help/help_files.h"
#include "help/help_source.h"
#include "screen/keys.h"
#include "screen/program.h"
#include "tests/export/export_fixture.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

// Each topic a one-line window "Text of topic N".
int ShownTopic(const ScreenImage& image) {
  static constexpr std::string_view kMark = "Text of topic ";
  for (int row = 1; row <= image.rows; ++row) {
    const std::string text = image.RowText(row);
    const size_t at = text.find(kMark);
    // atoi stops at the full stop after the number, so "Text of topic 11." gives 11. The 0
    // returned when no row matches is free for that use, as the fixture's topics start at 1.
    if (at != std::string::npos) return std::atoi(text.c_str() + at + kMark.size());
  }
  return 0;
}

class ExportLoadingTest : public ::testing::Test {
 protected:
  // The directories and help files must be written before HelpStartup is called. The callback then
  // notes the topic on screen at each read of a key, so a window closed by a single key appears
  // once in shown_.
  ExportLoadingTest()
      : mem_(NewMemFileSystem()),
        paths_(*mem_, DriveMap{{{'C', "/c"}}}, "/prog"),
        files_(paths_, "C:\\NORVA"),
        help_(h_.screen(), *mem_, "/prog"),
        prog_(h_.screen(), help_, paths_) {
    mem_->MakeDirectory("/c");
    mem_->MakeDirectory("/c/NORVA");
    mem_->MakeDirectory("/prog");
    std::string text;
    for (int t : {1, 3, 11, 13})
      text += "@topic " + std::to_string(t) + " Topic\n@compact\nText of topic " +
              std::to_string(t) + ".\n@end\n";
    HelpSource source;
    std::vector<std::string> errors;
    ParseHelpSource(text, "fixture", &source, &errors);
    WriteHelpFiles(*mem_, "/prog/norvaprg", source);
    help_.HelpStartup();
    prog_.dataPath = "C:\\NORVA";
    h_.script().OnRead([this](Screen& screen, int) {
      if (int t = ShownTopic(screen.Image())) shown_.push_back(t);
    });
  }

  // Members are initialised in the order declared here, whatever the order of the constructor's
  // list. Keep mem_ above paths_, and h_ above help_ and prog_, since each is built from those
  // before it.
  std::unique_ptr<FileSystem> mem_;
  DosPaths paths_;
  DataFiles files_;
  test::HeadlessScreen h_;
  Help help_;
  ExportProgram prog_;
  std::vector<int> shown_;
};

TEST_F(ExportLoadingTest, LowMemoryWarningUnlessTest) {
  test::InventoryBuilder b(files_);
  b.Creators({test::CreatorRec(10, "Adams, Neal")}, {});
  b.Title(1, "ONE", {});
  b.Finish();
  // The warning comes below 32768 bytes, so 32767 warns and 32768 does not. TEST counts only in
  // capitals and as the second argument after the program name.
  const struct {
    std::vector<std::string> args;
    uint64_t freeBytes;
    bool warned;
  } cases[] = {
      {{"nvx_expo"}, 32767, true},
      {{"nvx_expo"}, 32768, false},
      {{"nvx_expo", "DARLO", "TEST"}, 0, false},
      {{"nvx_expo", "TEST"}, 0, true},  // the first argument is no switch
      {{"nvx_expo", "X", "test"}, 0, true},
  };
  for (const auto& c : cases) {
    shown_.clear();
    prog_.args = c.args;
    prog_.freeMemory = [&] { return c.freeBytes; };
    // Esc closes the warning and is queued only where one is due; the check that no key is left
    // then shows that it was read.
    if (c.warned) h_.Key(key::kEsc);
    // The beeps add up over the rounds, so each round compares against the count at its start.
    const int beeps = h_.screen().WarningBeeps();
    LoadExportData(prog_);
    EXPECT_EQ(shown_, c.warned ? std::vector<int>{11} : std::vector<int>{}) << c.freeBytes;
    EXPECT_EQ(h_.screen().WarningBeeps() - beeps, c.warned ? 1 : 0);
    EXPECT_EQ(h_.script().Left(), 0u);
    // The data is loaded either way.
    EXPECT_EQ(prog_.inv.directory.size(), 1u);
    // Adams and the two fixed entries of the list.
    EXPECT_EQ(prog_.creators.Count(), 3);
  }
}

TEST_F(ExportLoadingTest, MissingMasterFileBeepsTwiceShowsTopic13AndEnds) {
  test::InventoryBuilder b(files_);
  // Creators is not called, so the master file does not exist when the load looks for it.
  b.Title(1, "ONE", {});
  b.Finish();
  prog_.args = {"nvx_expo"};
  prog_.freeMemory = [] { return uint64_t{1} << 30; };
  h_.Key(key::kEsc);
  try {
    LoadExportData(prog_);
    FAIL() << "went on without MST_AUTH.NRV";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), 1);
  }
  EXPECT_EQ(shown_, std::vector<int>{13});
  EXPECT_EQ(h_.screen().WarningBeeps(), 2);
  EXPECT_EQ(h_.screen().GetCursorShape(), CursorShape::kNormal);
}

TEST_F(ExportLoadingTest, BothCreatorFilesFitWhole) {
  // 1700 names in each file: the export holds them all.
  std::vector<CreatorRecord> master, personal;
  for (uint16_t i = 0; i < 1700; ++i) {
    // Master numbers run from 3 to 1702 and personal ones from 2000 to 3699: they neither meet
    // each other nor touch the fixed entries 1 and 2.
    master.push_back(test::CreatorRec(static_cast<uint16_t>(3 + i), "M" + std::to_string(i)));
    personal.push_back(test::CreatorRec(static_cast<uint16_t>(2000 + i), "P" + std::to_string(i)));
  }
  test::InventoryBuilder b(files_);
  b.Creators(master, personal);
  b.Finish();
  // TEST in this place keeps the memory warning away, so no key has to be queued.
  prog_.args = {"nvx_expo", "X", "TEST"};
  LoadExportData(prog_);
  EXPECT_EQ(prog_.creators.Count(), 2 + 3400);
  EXPECT_TRUE(prog_.creators.overflowMaster.empty());
  EXPECT_TRUE(prog_.creators.overflowPersonal.empty());
}

TEST(ExportBannerTest, BoxAndName) {
  test::HeadlessScreen h;
  auto mem = NewMemFileSystem();
  DosPaths paths(*mem, DriveMap{}, "/");
  StartupContext ctx{h.screen(), nullptr, paths, 20260101, [](int) { return 0; }};
  ShowExportBanner(ctx);
  // Columns count from 1, so substr(13) starts at column 14, the left side of the box. The 53
  // characters end at column 66, where the lower right corner is checked, and the name starts at
  // column 18.
  EXPECT_EQ(h.TrimmedRow(11).substr(13),
            "\xba   NORVA INVENTORY SYSTEM -- EXPORT UTILITY v1.05  \xba");
  EXPECT_EQ(h.AttrAt(18, 11), Attr(kWhite, kBlack));
  EXPECT_EQ(h.At(14, 9).ch, 0xd6);  // single horizontal, double vertical
  EXPECT_EQ(h.At(66, 15).ch, 0xbd);
  EXPECT_EQ(h.AttrAt(14, 9), Attr(kYellow, kBlack));
  EXPECT_EQ(h.screen().GetCursorShape(), CursorShape::kNormal);
}

}  // namespace
}  // namespace norva
