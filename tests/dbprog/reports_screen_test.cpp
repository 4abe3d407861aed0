// The report menu on a headless screen: the viewer and the printer target.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbprog/program.h"
#include "dbprog/reports.h"
#include "help/help.h"
#include "screen/keys.h"
#include "startup/data_disk.h"
#include "startup/printer.h"
#include "startup/text_file.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "store/issue_list.h"
#include "tests/dbprog/data_disk_screen_fixture.h"
#include "tests/dbprog/inventory_fixture.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

// Adds an empty /out directory to the data disk fixture. Printer and file reports go there, so
// what it holds after a run tells whether a report was written.
class ReportScreenTest : public test::DataDiskScreenTest {
 protected:
  ReportScreenTest() { fs_->MakeDirectory("/out"); }

  // Titles T01, T02, ... each holding one copy at cost 1 and value n.
  void AddTitles(int n) {
    Inventory& inv = prog_.inv;
    for (int i = 1; i <= n; ++i) {
      // The leading zero keeps name order the same as number order; T2 would sort after T10.
      const TitleRecord t = test::TitleWithoutEntries(static_cast<uint16_t>(i),
                                                      (i < 10 ? "T0" : "T") + std::to_string(i));
      inv.directory.InsertTitle(t);
      IssueEntry e = test::MakeEntry("A", 1, 2, 1, 1.0, i);
      e.titleNumber = t.titleNumber;
      // The list holds the entries of one title at a time. Without freeing it and resetting
      // current, the entry of T01 would still be there when the entry of T02 is inserted and
      // written.
      FreeIssueList(inv.issues);
      InsertIssue(inv.issues, e, false, false);
      inv.current = CurrentTitle{};
      inv.current.number = t.titleNumber;
      WriteTitleIssues(prog_.files(), inv);
    }
    // Comes after the loop, so one write covers a directory that holds all n titles.
    RewriteDirectory(prog_.files(), inv);
  }
};

TEST_F(ReportScreenTest, ViewerPagesThroughTheReport) {
  AddTitles(25);  // 31 lines: 23 to a page on 25 rows
  std::vector<std::string> seen;
  h_.script().OnRead([&](Screen& s, int) {
    const ScreenImage img = s.Image();
    std::string rows;
    // The bar after each row lets a search for "|T05 " match only text that starts in the first
    // column of a row.
    for (int r = 1; r <= img.rows; ++r) rows += img.RowText(r) + "|";
    seen.push_back(rows);
  });
  h_.Keys({'t', key::kEnter, key::kPgDn, key::kPgDn, key::kUp, key::kHome, key::kEsc, 'r'});
  ReportMenu(prog_);
  // One read for each of the eight keys; the fixed indexes below count on it.
  ASSERT_EQ(seen.size(), 8u);
  // seen[i] is the screen as key i is read.
  EXPECT_NE(seen[2].find("Lines 1-23 of 31"), std::string::npos) << seen[2];
  EXPECT_NE(seen[2].find("|TITLE LIST"), std::string::npos) << seen[2];
  EXPECT_NE(seen[3].find("Lines 9-31 of 31"), std::string::npos) << seen[3];
  EXPECT_NE(seen[3].find("|T05 "), std::string::npos) << seen[3];
  EXPECT_NE(seen[4].find("Lines 9-31 of 31"), std::string::npos) << "stays at the end";
  EXPECT_NE(seen[5].find("Lines 8-30 of 31"), std::string::npos) << seen[5];
  EXPECT_NE(seen[6].find("Lines 1-23 of 31"), std::string::npos) << seen[6];
  EXPECT_NE(seen[7].find("REPORT MENU"), std::string::npos);
}

TEST_F(ReportScreenTest, PrinterGetsTheLinesAndAFormFeed) {
  AddTitles(1);
  // Port 1 is sent to a file, so the test can compare the printed bytes, line ends and form feed
  // included.
  printer_.SetTarget(1, "/out/lpt1.txt");
  printer_.SetProbe([](const PrinterTarget&) { return PrinterStatus::kReady; });
  // The target list opens on the viewer here, so one Down reaches the printer. Space answers the
  // prompt that follows the printing and 'r' leaves the menu.
  h_.Keys({'t', key::kDown, key::kEnter, key::kSpace, 'r'});
  ReportMenu(prog_);
  // Keys left over would mean that the menu took another path than the script expects.
  EXPECT_EQ(h_.script().Left(), 0u) << h_.Dump();
  std::string printed;
  ASSERT_TRUE(ReadWholeFile(*fs_, "/out/lpt1.txt", &printed, "LPT1"));
  const std::string rule =
      "---------------------------------------- ------ ---------- ---------- ----------\r\n";
  EXPECT_EQ(
      printed,
      "TITLE LIST\r\n\r\n"
      "TITLE                                    COPIES       COST      VALUE  GAIN/LOSS\r\n" +
          rule +
          "T01                                           1       1.00       1.00       0.00\r\n" +
          rule +
          "COLLECTION TOTALS, 1 TITLE                    1       1.00       1.00       0.00\r\n"
          "\f");
  EXPECT_EQ(prog_.reportMode, 'P');
}

// Paper and files show a long comment whole; the 80-column viewer cuts it.
TEST_F(ReportScreenTest, PaperAndFilesShowTheWholeComment) {
  const std::string comment(60, 'c');
  Inventory& inv = prog_.inv;
  const TitleRecord t = test::TitleWithoutEntries(1, "LONG");
  inv.directory.InsertTitle(t);
  IssueEntry e = test::MakeEntry("A", 1, 2, 1, 1.0, 1);
  e.titleNumber = t.titleNumber;
  e.comment.Assign(comment);
  InsertIssue(inv.issues, e, false, false);
  inv.current.number = t.titleNumber;
  WriteTitleIssues(prog_.files(), inv);
  RewriteDirectory(prog_.files(), inv);
  printer_.SetTarget(1, "/out/lpt1.txt");
  printer_.SetProbe([](const PrinterTarget&) { return PrinterStatus::kReady; });

  // The figures take 44 columns and the comment 60, so the whole line is 104 wide and the viewer
  // has room for 36 characters of the comment.
  const std::string line = "      A     1     $1.00/    $1.00  NM       " + comment;
  // The target list reopens on the target used last. Hence Down leads from the viewer to the
  // printer, Down again from there to the file, and two Ups back to the viewer; the order of the
  // three runs matters.
  h_.Keys({'w', key::kDown, key::kEnter, key::kSpace});  // printer
  h_.Keys({'w', key::kDown, key::kEnter});               // file
  h_.Type("/out/inv.txt").Keys({key::kEnter, key::kSpace});
  int viewerRow = 0;
  h_.script().OnRead([&](Screen& s, int k) {
    // Esc is pressed only in the viewer, so this read sees the report page and not a menu or
    // prompt.
    if (k != key::kEsc) return;
    const ScreenImage img = s.Image();
    for (int r = 1; r <= img.rows; ++r) {
      if (img.RowText(r) == line.substr(0, 80)) viewerRow = r;
    }
  });
  h_.Keys({'w', key::kUp, key::kUp, key::kEnter, key::kEsc, 'r'});  // viewer
  ReportMenu(prog_);
  EXPECT_EQ(h_.script().Left(), 0u) << h_.Dump();
  for (const char* path : {"/out/lpt1.txt", "/out/inv.txt"}) {
    std::string text;
    ASSERT_TRUE(ReadWholeFile(*fs_, path, &text, path));
    // A line end on both sides proves that the comment is neither cut nor wrapped nor padded.
    EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos) << path << "\n" << text;
  }
  EXPECT_NE(viewerRow, 0) << h_.Dump();
}

TEST_F(ReportScreenTest, PrinterFaultPrintsNothing) {
  AddTitles(1);
  printer_.SetTarget(1, "/out/lpt1.txt");
  printer_.SetProbe([](const PrinterTarget&) { return PrinterStatus::kPaperOut; });
  // Esc closes the fault's help topic; the report menu comes back.
  h_.Keys({'t', key::kDown, key::kEnter, key::kEsc, key::kEsc, 'r'});
  bool menuAgain = false;
  h_.script().OnRead([&](Screen& s, int k) {
    if (k != 'r') return;
    const ScreenImage img = s.Image();
    for (int r = 1; r <= img.rows; ++r) {
      if (img.RowText(r).find("REPORT MENU") != std::string::npos) menuAgain = true;
    }
  });
  ReportMenu(prog_);
  EXPECT_TRUE(menuAgain);
  EXPECT_EQ(h_.script().Left(), 0u);
  // The file must be missing, not merely empty: a printer that is out of paper leaves no trace at
  // its target.
  EXPECT_FALSE(fs_->Exists("/out/lpt1.txt"));
}

TEST_F(ReportScreenTest, EscAtEveryStepLeavesWithoutAReport) {
  AddTitles(2);
  // Gives the creator list of the last case a name to show.
  ASSERT_TRUE(prog_.creators.Add(1000, "Lee, Ann"));
  // In the file name case Up wraps from the viewer to the file target, and a complete path is
  // typed before Esc, so a file created too early would turn up in /out.
  struct Case {
    const char* stage;
    std::vector<int> keys;  // from the report menu back to it
  } cases[] = {
      {"target list", {'t', key::kEsc}},
      {"file name", {'m', key::kUp, key::kEnter, '/', 'o', 'u', 't', '/', 'x', key::kEsc}},
      {"title input", {'o', key::kEsc}},
      {"creator list", {'c', key::kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    for (int k : c.keys) h_.Key(k);
    h_.Key('r');
    ReportMenu(prog_);
    EXPECT_EQ(h_.script().Left(), 0u) << c.stage << "\n" << h_.Dump();
    std::vector<DirEntry> written;
    ASSERT_EQ(fs_->ListDirectory("/out", &written), 0);
    EXPECT_TRUE(written.empty()) << c.stage;
  }
}

}  // namespace
}  // namespace norva
