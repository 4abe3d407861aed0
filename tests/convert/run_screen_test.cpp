// The converter's screens headless, on a data directory in memory.
#include <gtest/gtest.h>

#include "convert/memory_check.h"
#include "convert/pointer_update.h"
#include "convert/run.h"
#include "startup/password.h"
#include "startup/text_file.h"
#include "tests/convert/convert_fixture.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using namespace testing;
using test::HeadlessOptions;
using test::HeadlessScreen;

// Both helpers copy byte for byte, so line ends survive and files can be compared as strings.
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes FromText(std::string_view s) { return Bytes(s.begin(), s.end()); }

class RunScreenTest : public ConvertTest {
 protected:
  // Index 3 is the version line and index 30 the password line. The text is kept in oldPointer_ so
  // that tests can parse it and check what became of the file.
  void OldPointerFile(const std::string& password) {
    std::vector<std::string> lines =
        SplitTextLines(FormatPointerFile(DefaultPointerSettings(), PointerLayout::kConverter));
    lines[3] = "2.5";
    lines[30] = password;
    oldPointer_ = JoinDosLines(lines);
    Put("NVX_PNTR.NRV", FromText(oldPointer_));
  }
  std::string oldPointer_;
};

TEST_F(RunScreenTest, StepLinesOneATitleThenTheReportAndThreeBeeps) {
  // 50 rows, so that no line has scrolled away when the run ends.
  HeadlessOptions options;
  options.rows = 50;
  HeadlessScreen h(options);
  PutV2(
      {TitleV2(1, "Zorro", 1, 0, 1.0, 2.0), TitleV2(2, "A much longer title name", 1, 0, 1.0, 2.0)},
      {V2(1, "a", 1, 1, 1.0), V2(2, "a", 1, 1, 1.0)});
  OldPointerFile("*OFF*");
  PointerSettings pointer = ParsePointerFile(oldPointer_, "test");
  // The keys are queued before the run: space leaves the intro, then y and Enter answer the
  // question. The conversion itself reads no more keys.
  h.Keys({' ', 'y', key::kEnter});
  EXPECT_EQ(norva::RunConversion(h.screen(), dataPaths_, &pointer), 0);
  EXPECT_EQ(h.TrimmedRow(4), "                   NORVA INVENTORY SYSTEM database converter");
  const std::vector<std::string> steps = {
      "           Creating \"TITLE1.NRV\"...Done",
      "           Creating \"TITLE2.NRV\"...Done",
      "         Converting \"Zorro\"...Done",
      "         Converting \"A much longer title name\"...Done",
      "           Creating \"TITLE3.NRV\"...Done",
      "           Updating \"NVX_PNTR.NRV\"...Done",
      "",
      "Conversion process complete...now load NORVA INVENTORY SYSTEM v3.00",
  };
  // The first line stands on row 10 and the last of the eight on row 17, with no gaps.
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(h.TrimmedRow(10 + static_cast<int>(i)), steps[i]) << h.Dump();
  EXPECT_EQ(h.screen().WarningBeeps(), 3);
  // No stray entries, figures alike: no note below the found figures.
  const int found = h.FindRow("Entries found in MAIN.NRV: 2 copies");
  ASSERT_NE(found, 0) << h.Dump();
  EXPECT_EQ(h.TrimmedRow(found + 1), "");
  EXPECT_EQ(h.TrimmedRow(found + 3),
            "You may delete the files MAIN.NRV, TITLESV2.NRV when you have");
}

TEST_F(RunScreenTest, RecordedFiguresThatDisagreeAreSaidPlainly) {
  HeadlessOptions options;
  options.rows = 50;
  HeadlessScreen h(options);
  // TITLESV2 records 1 copy starting at the second record; MAIN.NRV holds 3.
  PutV2({TitleV2(1, "Zorro", 1, 2, 1.0, 2.0)},
        {V2(1, "a", 1, 1, 1.0), V2(1, "a", 2, 1, 1.0), V2(1, "a", 3, 1, 1.0)});
  OldPointerFile("*OFF*");
  PointerSettings pointer = ParsePointerFile(oldPointer_, "test");
  h.Keys({' ', 'y', key::kEnter});
  norva::RunConversion(h.screen(), dataPaths_, &pointer);
  const int table = h.FindRow("BEFORE v3.00");
  ASSERT_NE(table, 0) << h.Dump();
  // The left column is what TITLESV2.NRV records, the right what was found: 3 records of one copy
  // each, 3 x 2.00 = 6.00 in value and 3 x 1.00 = 3.00 in cost. The recorded start at the second
  // record does not keep the first from being counted.
  EXPECT_EQ(h.TrimmedRow(table + 2), "        1 = Total base count =  3");
  EXPECT_EQ(h.TrimmedRow(table + 3), "$    2.00 = Total base value = $6.00");
  EXPECT_EQ(h.TrimmedRow(table + 4), "$    1.00 = Total base cost  = $3.00");
  EXPECT_EQ(h.TrimmedRow(table + 6),
            "Entries found in MAIN.NRV: 3 copies, value $6.00, cost $3.00");
  EXPECT_EQ(h.TrimmedRow(table + 7),
            "TITLESV2.NRV records other figures than MAIN.NRV holds for its titles;");
  EXPECT_EQ(h.TrimmedRow(table + 8), "every entry found in MAIN.NRV was converted.");
}

TEST_F(RunScreenTest, IntroQuestionAnsweredNoWritesNothing) {
  HeadlessScreen h;
  PutV2({TitleV2(1, "Zorro", 1)}, {V2(1, "a", 1, 1, 1.0)});
  OldPointerFile("*OFF*");
  PointerSettings pointer = ParsePointerFile(oldPointer_, "test");
  std::vector<DirEntry> before;
  mem_->ListDirectory("/c/NORVA", &before);
  // The callback runs at each key read, while the screen still shows what the key answers. It
  // tests only at the space, so the box must be up again by then, after the q before it.
  h.script().OnRead([&](Screen&, int key) {
    if (key == ' ') {
      EXPECT_EQ(h.Text(27, 24, 27), " Press <SPACE> to continue ");
      EXPECT_EQ(h.AttrAt(27, 24), Attr(kCyan, kBlack));
    }
  });
  // q is not accepted, space goes on, and Enter alone takes the default answer N.
  h.Keys({'q', ' ', key::kEnter});
  norva::RunConversion(h.screen(), dataPaths_, &pointer);
  // The line written on the last row scrolls the screen up by one.
  EXPECT_EQ(h.TrimmedRow(19), "                   Ready to start the conversion process? N");
  EXPECT_EQ(h.TrimmedRow(24), " Halting conversion process...");
  std::vector<DirEntry> after;
  mem_->ListDirectory("/c/NORVA", &after);
  // The number of files shows that nothing was created, and the pointer file's text shows that it
  // was not updated.
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(Text(File("NVX_PNTR.NRV")), oldPointer_);
}

TEST_F(RunScreenTest, AFailedConversionIsRolledBackWhole) {
  HeadlessScreen h;
  PutV2({TitleV2(1, "Zorro", 2)}, {V2(1, "a", 1, 1, 1.0), V2(1, "b", 1, 1, 1.0, "c")});
  OldPointerFile("*OFF*");
  PointerSettings pointer = ParsePointerFile(oldPointer_, "test");
  // Kept from before the run, to show after the rollback that the old data files were not altered.
  const Bytes titles = File("TITLESV2.NRV"), main = File("MAIN.NRV");
  // The sixth creation is TITLE1.NRV's second, with the chain heads: after
  // the journal, the first list, TITLE2.NRV, MAIN_1.NRV and MAIN_2.NRV (the
  // fifth), which are written and synced by then.
  fault_.FailNth(FsCall::kCreate, 6, kErrWriteFailed);
  h.Keys({' ', 'y', key::kEnter});
  // Stays empty if nothing is thrown, so the comparison below fails in that case too.
  std::string error;
  try {
    norva::RunConversion(h.screen(), dataPaths_, &pointer);
  } catch (const RuntimeError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "Runtime error 101 at create TITLE1.NRV");
  EXPECT_EQ(Text(File("NVX_PNTR.NRV")), oldPointer_);
  // These names cover files made before the failure, such as MAIN_1.NRV, files the run never
  // reached, such as TITLE3.NRV, and the journal. None may remain.
  for (const char* made : {"NVX_PNTR.V2", "MAIN_1.NRV", "MAIN_2.NRV", "TITLE1.NRV", "TITLE2.NRV",
                           "TITLE3.NRV", "nvx_save.jnl"}) {
    EXPECT_FALSE(mem_->Exists(Data(made))) << made;
  }
  EXPECT_EQ(File("TITLESV2.NRV"), titles);
  EXPECT_EQ(File("MAIN.NRV"), main);
}

TEST_F(RunScreenTest, PointerFileKeptAsV2CopyNeverReplacingOne) {
  OldPointerFile("Joker");  // readable, as an earlier version left it
  PointerSettings pointer = ParsePointerFile(oldPointer_, "test");
  // The password goes in as plain text and comes out as a hash in both files, the copy and the new
  // pointer file.
  UpdatePointerFile(dataPaths_, &pointer);
  const std::vector<std::string> copy = SplitTextLines(Text(File("NVX_PNTR.V2")));
  std::vector<std::string> old = SplitTextLines(oldPointer_);
  ASSERT_EQ(copy.size(), old.size());
  EXPECT_TRUE(IsPasswordHash(copy[30])) << copy[30];
  EXPECT_TRUE(PasswordMatches(copy[30], "Joker"));
  // The hash is put into the old text's password line so that all the other lines can be compared
  // in one go.
  old[30] = copy[30];
  EXPECT_EQ(copy, old);  // every other line as it was, the version 2.5 too
  const std::vector<std::string> now = SplitTextLines(Text(File("NVX_PNTR.NRV")));
  EXPECT_EQ(now.at(3), "3.19");
  EXPECT_TRUE(PasswordMatches(now.at(30), "Joker"));

  // A second rewrite keeps the first copy, the only one of the old file.
  const Bytes first = File("NVX_PNTR.V2");
  UpdatePointerFile(dataPaths_, &pointer);
  EXPECT_EQ(File("NVX_PNTR.V2"), first);
}

TEST(LowMemoryCheck, WarnsBelowFifteenPercentUntilEsc) {
  HeadlessScreen h;
  // 150 of 1000 is exactly 15 percent and gives no warning, while 149 is 14.9 percent and does.
  EXPECT_FALSE(LowMemoryCheck(h.screen(), 1000, 150));
  int reads = 0;
  h.script().OnRead([&](Screen&, int) {
    ++reads;
    EXPECT_EQ(h.Text(7, 9, 1), "\xD5");  // double horizontal, single vertical
    EXPECT_NE(h.FindRow(" *  W A R N I N G  * "), 0);
    EXPECT_EQ(h.AttrAt(30, 9), Attr(kRed, kBlack, true));
    EXPECT_EQ(h.Text(9, 11, 63), "Your available memory has fallen below an acceptable level. Due");
    EXPECT_EQ(h.Text(9, 15, 63), "NVX after prolonged periods of use.                            ");
    EXPECT_NE(h.FindRow("< Press ESC to continue >"), 0);
  });
  // x and Enter are read but do not close the box, so the callback sees it three times. The single
  // beep shows that a wrong key does not sound the warning again.
  h.Keys({'x', key::kEnter, key::kEsc});
  EXPECT_TRUE(LowMemoryCheck(h.screen(), 1000, 149));
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(h.screen().WarningBeeps(), 1);
  EXPECT_EQ(h.FindRow("W A R N I N G"), 0);  // taken down
}

}  // namespace
}  // namespace norva
