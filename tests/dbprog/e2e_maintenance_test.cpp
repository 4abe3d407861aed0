// The maintenance functions and the reports of the real norvaprg in a
// pseudo-terminal, on a small inventory built with the store's writers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "startup/config_file.h"
#include "startup/data_disk.h"
#include "startup/password.h"
#include "startup/pointer_file.h"
#include "startup/text_file.h"
#include "store/dos_path.h"
#include "store/fs.h"
#include "store/issue_list.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_directory.h"
#include "tests/dbprog/norvaprg_e2e_fixture.h"
#include "tests/support/e2e.h"

namespace norva {
namespace {

using test::Entry;
using test::SessionOptions;
using test::TermSession;

// Drives the program by keystrokes and then judges it by what it leaves on disk. The fixture
// writes three titles, one creator and changed pointer settings before a session starts. A test
// then starts the program, waits for an expected text before the keys that depend on it, quits,
// and compares the pointer file, the title records or the report text with values worked out from
// that inventory. The order matters: "before" snapshots are taken ahead of the session, and files
// are compared after Quit. Changing an inventory figure therefore means recomputing the report
// texts further down.
constexpr uint16_t kCreator = 1000;

class MaintenanceE2eTest : public test::NorvaprgE2eTest {
 protected:
  // A fatal assertion in the base SetUp returns from that function only, so the failure is checked
  // here before files_ is used. If BuildInventory itself fails fatally, googletest skips the test
  // body.
  void SetUp() override {
    NorvaprgE2eTest::SetUp();
    if (HasFatalFailure()) return;
    BuildInventory();
  }

  // Three titles; ALPHA and OMEGA have gaps and credit creator 1000, OMEGA
  // has a description.
  void BuildInventory() {
    // Starts from the settings of the freshly prepared disk and changes three of them. Tests that
    // rewrite the pointer file compare it whole, so the program has to carry these values through
    // unchanged.
    PointerSettings pointer = PrepareDataDisk(*files_).settings;
    pointer.optionNumber1 = 7;
    pointer.optionText = "MY OWN TEXT";
    pointer.optionFlag2 = 'X';
    WritePointerFile(*files_, &pointer);

    // The arguments are type, issue number, cost, value, condition code, copies and comment. The
    // reports show condition codes 2, 4, 6 and 8 as NM, VF, FN and VG. Creator slot 0 is reported
    // as Writer.
    IssueEntry signedCopy = Entry("1ST PRT", 5, 2.5, 4, 4, 2, "Signed");
    signedCopy.creators[0] = kCreator;
    IssueEntry drawn = Entry("2ND PRT", 1, 0.5, 1, 8, 1);
    // The same creator sits in two slots of one entry. The creator report must give one line with
    // both roles, "Penciller, Inker", and count one entry.
    drawn.creators[3] = kCreator;
    drawn.creators[5] = kCreator;
    // The held numbers 1, 2, 5 and 1, 3 leave the gaps 1ST PRT 3-4 and ANNUAL 2 for the
    // missing-issues report.
    AddTitle(1, "ALPHA",
             {Entry("1ST PRT", 1, 1, 2, 2, 1), Entry("1ST PRT", 2, 1, 2, 2, 1), signedCopy,
              Entry("ANNUAL", 1, 3, 3, 6, 1), Entry("ANNUAL", 3, 3, 2.5, 6, 1)});
    // A single issue numbered 7 has no gap: missing numbers are looked for between held issues,
    // not from 1 upwards, so MIDDLE stays out of that report.
    AddTitle(2, "MIDDLE", {Entry("1ST PRT", 7, 3, 3.5, 6, 1)});
    // Four copies in two entries, with the gap 2-3 between them.
    AddTitle(3, "OMEGA", {drawn, Entry("2ND PRT", 4, 0.5, 1, 8, 3)});

    RecordFile lines(fs_, files_->HostPath(kTitle3File), "TITLE3", TitleDescriptionLine::kSize);
    ASSERT_TRUE(lines.Open(OpenMode::kReadWrite));
    uint8_t raw[TitleDescriptionLine::kSize];
    // Writes records 0 and 1, both carrying title number 3. The directory entry is pointed at
    // record 0 below.
    for (int i = 0; i < 2; ++i) {
      TitleDescriptionLine line;
      line.titleNumber = 3;
      line.text.Assign(i == 0 ? "Second printings only." : "Kept in box 4.");
      line.EncodeTo(raw);
      lines.Write(static_cast<uint64_t>(i), raw);
    }
    lines.Close();
    // AddTitle has already put title 3 in the directory, so the lookup finds it. The link exists
    // only in memory until RewriteDirectory stores it; without that step the program would not
    // find the description.
    inv_.directory.FindByNumber(3)->firstLine = 0;
    RewriteDirectory(*files_, inv_);

    RecordFile authors(fs_, files_->HostPath(kAuthorsWriteFile), "AUTHORS", CreatorRecord::kSize);
    authors.Create();
    CreatorRecord creator;
    creator.number = kCreator;
    // Names are stored last name first. The picker is searched with "Zyx", while the creator
    // report prints "Quentin Zyxwv".
    creator.name.Assign("Zyxwv, Quentin");
    uint8_t rec[CreatorRecord::kSize];
    creator.EncodeTo(rec);
    authors.Append(rec);
    authors.Close();
  }

  // Starts norvaprg and brings it to the main menu; with a password set,
  // types it into the start-up's box.
  std::unique_ptr<TermSession> Start(const std::string& password = {},
                                     const std::map<std::string, std::string>& env = {}) {
    SessionOptions options = test::NorvaprgOptions(*inst_);
    // Inserting into a map keeps existing keys, so env can add variables but cannot override one
    // that NorvaprgOptions has already set.
    options.env.insert(env.begin(), env.end());
    return StartSession(options, password);
  }

  // Replaces what a field holds by text.
  static void Retype(TermSession& s, std::string_view text, int width) {
    // Del works forward from the cursor, hence Home first. The width must cover the old contents,
    // or their tail would remain behind the new text. The caller still has to send the key that
    // accepts the field.
    s.Key(key::kHome);
    for (int i = 0; i < width; ++i) s.Key(key::kDel);
    s.Type(text);
  }

  // Reads the file anew at each call; indexes into the result count from 0. EXPECT is used because
  // a googletest ASSERT cannot return from a function with a result, so after a failed read the
  // caller still gets a vector.
  std::vector<std::string> PointerLines() {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(fs_, files_->HostPath("\\nvx_pntr.nrv"), &text, "PNTR"));
    return SplitTextLines(text);
  }

  // Keeps the records in file order, which the respelling test needs to see that a title has
  // moved.
  std::vector<TitleRecord> Title1() {
    RecordFile f(fs_, files_->HostPath(kTitle1File), "TITLE1", TitleRecord::kSize);
    EXPECT_TRUE(f.Open(OpenMode::kRead));
    std::vector<TitleRecord> records;
    uint8_t raw[TitleRecord::kSize];
    for (uint64_t n = 0; n < f.count(); ++n) {
      f.Read(n, raw);
      records.push_back(TitleRecord::DecodeFrom(raw));
    }
    f.Close();
    return records;
  }

  std::string FileText(const std::string& hostPath) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(fs_, hostPath, &text, hostPath)) << hostPath;
    return text;
  }
};

TEST_F(MaintenanceE2eTest, RespelledTitleMovesInTitle1AndKeepsItsEntries) {
  // Must be read before the session, since the respelling rewrites this file.
  const std::vector<TitleRecord> before = Title1();
  ASSERT_EQ(before.size(), 3u);
  auto s = Start();
  s->Type("r");
  ASSERT_TRUE(s->AtKeyRead("RESPELL TITLE NAME")) << s->Dump();
  ASSERT_TRUE(s->AtKeyRead("TITLE:")) << s->Dump();
  s->Type("ALPHA");
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("New name:")) << s->Dump();
  // 40 is the full width of a title name, so no letter of the old name can survive.
  Retype(*s, "ZULU", 40);
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("Change the title name (y/n)?")) << s->Dump();
  s->Type("y");
  s->Send("Enter");
  Quit(*s);

  // ZULU sorts after OMEGA, so the order ALPHA, MIDDLE, OMEGA becomes MIDDLE, OMEGA, ZULU. The
  // copy of the old record requires that nothing but the name changes.
  TitleRecord zulu = before[0];
  zulu.name = CountedString<40>("ZULU");
  const std::vector<TitleRecord> expected = {before[1], before[2], zulu};
  const std::vector<TitleRecord> after = Title1();
  ASSERT_EQ(after.size(), expected.size());
  for (size_t i = 0; i < after.size(); ++i) {
    uint8_t want[TitleRecord::kSize];
    uint8_t got[TitleRecord::kSize];
    // Comparing the encoded bytes covers the whole stored record. The strings are built from
    // pointer ranges, so zero bytes do not cut them short.
    expected[i].EncodeTo(want);
    after[i].EncodeTo(got);
    EXPECT_EQ(std::string(want, want + TitleRecord::kSize),
              std::string(got, got + TitleRecord::kSize))
        << "record " << i;
  }

  Inventory loaded;
  LoadDirectory(*files_, loaded);
  // The title number must still be 1, because it selects the issues that LoadTitleIssues reads.
  // ALPHA has five entries but six copies, as the signed one counts twice.
  loaded.current.number = loaded.directory.FindTitleByName("ZULU");
  ASSERT_EQ(loaded.current.number, 1);
  LoadTitleIssues(*files_, loaded);
  EXPECT_EQ(loaded.issues.size(), 5u);
  EXPECT_EQ(loaded.current.copies, 6u);
}

// OMEGA's lines already occupy records 0 and 1 of the description file and MIDDLE has none, so the
// new text must be stored without overwriting or joining them. It is checked on the screen and
// then in the file.
TEST_F(MaintenanceE2eTest, DescriptionOfSixLinesIsStoredAndShownAgain) {
  const std::vector<std::string> lines = {"Line one",  "Line two",  "Line three",
                                          "Line four", "Line five", "Line six"};
  auto s = Start();
  s->Type("u");
  ASSERT_TRUE(s->AtKeyRead("TITLE:")) << s->Dump();
  s->Type("MIDDLE");
  s->Send("Enter");
  for (const std::string& line : lines) {
    s->Type(line);
    s->Send("Enter");
  }
  s->Send("F10");
  ASSERT_TRUE(s->AtKeyRead("MAIN MENU")) << s->Dump();

  ASSERT_TRUE(MenuChoice(*s, "u", "TITLE:")) << s->Dump();
  s->Type("MIDDLE");
  s->Send("Enter");
  for (const std::string& line : lines) EXPECT_TRUE(s->AtKeyRead(line)) << s->Dump();
  s->Send("Escape");
  Quit(*s);

  Inventory loaded;
  LoadDirectory(*files_, loaded);
  DescriptionLines shown;
  ReadDescription(*files_, loaded.directory, 2, loaded.current, shown);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(shown[i].str(), lines[i]);
  // OMEGA's lines are untouched.
  ReadDescription(*files_, loaded.directory, 3, loaded.current, shown);
  EXPECT_EQ(shown[0].str(), "Second printings only.");
  EXPECT_EQ(shown[1].str(), "Kept in box 4.");
  // The buffer held "Line three" here after the previous read, so an empty string also shows that
  // reading a shorter description clears the remaining lines.
  EXPECT_EQ(shown[2].str(), "");
}

// Goes through the whole cycle of off, set, required and off again. The inner blocks end one
// session before the file is read and the next session starts.
TEST_F(MaintenanceE2eTest, PasswordIsSetRequiredAtTheNextStartAndSwitchedOff) {
  const std::vector<std::string> before = PointerLines();
  ASSERT_EQ(before.size(), 25u);
  ASSERT_EQ(before[21], "*OFF*");
  {
    auto s = Start();
    s->Type("c");
    ASSERT_TRUE(s->AtKeyRead("New Password")) << s->Dump();
    s->Type("Comic5");
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("Repeat New Password")) << s->Dump();
    s->Type("Comic5");
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("Password changed")) << s->Dump();
    s->Send("Space");
    Quit(*s);
  }
  std::vector<std::string> after = PointerLines();
  ASSERT_EQ(after.size(), 25u);
  EXPECT_TRUE(IsPasswordHash(after[21])) << after[21];
  EXPECT_TRUE(PasswordMatches(after[21], "Comic5"));
  // Passwords are case-sensitive.
  EXPECT_FALSE(PasswordMatches(after[21], "comic5"));
  // Putting the old password line back lets one comparison prove that the other 24 lines did not
  // change.
  after[21] = before[21];
  EXPECT_EQ(after, before);

  {
    auto s = Start("Comic5");
    s->Type("c");
    // Once a password is set, the change function asks for the current one before it accepts a new
    // one.
    ASSERT_TRUE(s->AtKeyRead("Enter Password")) << s->Dump();
    s->Type("Comic5");
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("New Password")) << s->Dump();
    // An empty new password, repeated empty, switches protection off.
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("Repeat New Password")) << s->Dump();
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("Password switched off")) << s->Dump();
    s->Send("Space");
    Quit(*s);
  }
  EXPECT_EQ(PointerLines(), before);
  // Start types no password here, so reaching the main menu shows that the start-up no longer asks
  // for one.
  auto s = Start();
  Quit(*s);
}

TEST_F(MaintenanceE2eTest, DifferingRepeatChangesNothing) {
  {
    auto s = Start();
    s->Type("c");
    ASSERT_TRUE(s->AtKeyRead("New Password")) << s->Dump();
    s->Type("abc");
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("Repeat New Password")) << s->Dump();
    // Differs from the first entry in its last letter only.
    s->Type("abd");
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("password not changed")) << s->Dump();
    s->Send("Space");
    Quit(*s);
  }
  EXPECT_EQ(PointerLines()[21], "*OFF*");
}

TEST_F(MaintenanceE2eTest, OptionsAndFactorsAreWrittenAndReadBack) {
  std::vector<std::string> expected = PointerLines();
  ASSERT_EQ(expected.size(), 25u);
  {
    auto s = Start();
    s->Type("p");
    ASSERT_TRUE(s->AtKeyRead("Select Printer")) << s->Dump();
    // Moves from the first port to LPT2. The expected pointer lines below contain no change for
    // this choice.
    s->Send("Down");
    s->Send("Enter");
    ASSERT_TRUE(s->AtKeyRead("PRINTER / OPTIONS SETUP")) << s->Dump();
    EXPECT_GT(s->FindRow("Printer port:  LPT2"), 0) << s->Dump();
    s->Send("Enter");  // confirmations stay asked
    Retype(*s, "S", 1);
    s->Send("Enter");
    Retype(*s, "Y", 1);
    s->Send("Enter");
    Retype(*s, "1.1", 5);  // Mint
    for (int g = 2; g <= 14; ++g) s->Send("Enter");
    Retype(*s, "0.01", 5);  // Coverless
    // F10 is sent while the last field is still being edited, so its value must be taken without
    // an Enter.
    s->Send("F10");
    Quit(*s);
  }
  expected[5] = "S";
  // Factors are stored with a leading blank for the sign, ten decimals and a two-digit exponent;
  // 0.01 becomes " 1.0000000000E-02".
  expected[7] = " 1.1000000000E+00";
  expected[20] = " 1.0000000000E-02";
  expected[24] = "Y";
  EXPECT_EQ(PointerLines(), expected);

  auto s = Start();
  s->Type("p");
  ASSERT_TRUE(s->AtKeyRead("Select Printer")) << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("PRINTER / OPTIONS SETUP")) << s->Dump();
  EXPECT_TRUE(s->AtKeyRead("1.100")) << s->Dump();
  EXPECT_TRUE(s->AtKeyRead("0.010")) << s->Dump();
  // A lone "S" occurs in many words on the screen, so the field's own cell is examined instead of
  // searching for the text.
  EXPECT_EQ(s->CellAt(62, 9).glyph, "S") << s->Dump();
  s->Send("Escape");
  Quit(*s);
  EXPECT_EQ(PointerLines(), expected);
}

TEST_F(MaintenanceE2eTest, MintFactorZeroIsRefused) {
  const std::vector<std::string> before = PointerLines();
  auto s = Start();
  s->Type("p");
  ASSERT_TRUE(s->AtKeyRead("Select Printer")) << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("PRINTER / OPTIONS SETUP")) << s->Dump();
  // Passes the three option fields that come before the Mint factor.
  for (int i = 0; i < 3; ++i) s->Send("Enter");
  Retype(*s, "0", 5);
  s->Send("F10");
  ASSERT_TRUE(s->AtKeyRead("for Mint")) << s->Dump();
  s->Send("Space");
  // The refusal leaves the setup screen open; Escape gives it up, and the pointer file must be
  // unchanged.
  s->Send("Escape");
  Quit(*s);
  EXPECT_EQ(PointerLines(), before);
}

// Runs one report of the report menu into a text file of drive C:.
// downs: the moves from the target the list starts on (the one chosen last)
// to the text file.
void ReportToFile(TermSession& s, const std::string& item, const std::string& dosName, int downs) {
  // A failed ASSERT leaves this helper only, and the calling test goes on. Waiting for the report
  // menu first also makes sure that the previous report has been finished.
  ASSERT_TRUE(s.AtKeyRead("REPORT MENU")) << s.Dump();
  s.Type(item);
  // Two reports need a choice before the target list appears: "o" a title and "c" a creator. The
  // others go straight to the list.
  if (item == "o") {
    ASSERT_TRUE(s.AtKeyRead("TITLE:")) << s.Dump();
    s.Type("OMEGA");
    s.Send("Enter");
  } else if (item == "c") {
    ASSERT_TRUE(s.AtKeyRead("pick the creator")) << s.Dump();
    s.Type("Zyx");
    s.Send("Enter");
  }
  ASSERT_TRUE(s.AtKeyRead("Report to")) << s.Dump();
  for (int i = 0; i < downs; ++i) s.Send("Down");
  s.Send("Enter");
  ASSERT_TRUE(s.AtKeyRead("Write the report to the text file:")) << s.Dump();
  s.Type(dosName);
  s.Send("Enter");
  ASSERT_TRUE(s.AtKeyRead("Report written")) << s.Dump();
  s.Send("Space");
}

std::string Dos(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its line end too, and an empty string gives a blank line: {"A", ""} becomes
  // "A\r\n\r\n".
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

TEST_F(MaintenanceE2eTest, EveryReportIsWrittenToAFile) {
  auto s = Start();
  s->Type("g");
  // The list first stands on the screen, with the printer next and the text file after it, hence
  // two moves. The later calls need none, because the list reopens on the target chosen last.
  ReportToFile(*s, "t", "C:\\TITLES.TXT", 2);
  ReportToFile(*s, "o", "C:\\OMEGA.TXT", 0);
  ReportToFile(*s, "w", "C:\\ALL.TXT", 0);
  ReportToFile(*s, "m", "C:\\MISSING.TXT", 0);
  ReportToFile(*s, "c", "C:\\CREATOR.TXT", 0);

  // The same list on the screen.
  ASSERT_TRUE(s->AtKeyRead("REPORT MENU")) << s->Dump();
  s->Type("t");
  ASSERT_TRUE(s->AtKeyRead("Report to")) << s->Dump();
  s->Send("Down");  // from the file target, wrapping round to the screen
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("COLLECTION TOTALS, 3 TITLES")) << s->Dump();
  s->Send("Escape");
  ASSERT_TRUE(s->AtKeyRead("REPORT MENU")) << s->Dump();
  s->Type("r");
  Quit(*s);

  const std::string& c = inst_->driveC();
  const std::string rule =
      "---------------------------------------- ------ ---------- ---------- ----------";
  // Cost and value are multiplied by the copies. ALPHA costs 1 + 1 + 2 x 2.50 + 3 + 3 = 13.00 and
  // is worth 2 + 2 + 2 x 4 + 3 + 2.50 = 17.50, a gain of 4.50.
  EXPECT_EQ(
      FileText(c + "/TITLES.TXT"),
      Dos({"TITLE LIST", "",
           "TITLE                                    COPIES       COST      VALUE  GAIN/LOSS", rule,
           "ALPHA                                         6      13.00      17.50       4.50",
           "MIDDLE                                        1       3.00       3.50       0.50",
           "OMEGA                                         4       2.00       4.00       2.00", rule,
           "COLLECTION TOTALS, 3 TITLES                  11      18.00      25.00       7.00"}));
  // Issue lines show the price of one copy, and a count such as (x3) only when there is more than
  // one. The summary multiplies: 4 copies at 0.50 cost 2.00. The block is used again for the full
  // inventory.
  const std::vector<std::string> omega = {"TITLE: OMEGA",
                                          "  Second printings only.",
                                          "  Kept in box 4.",
                                          "",
                                          "   TYPE ISSUE      COST/    VALUE  COND     COMMENT",
                                          "2ND PRT     1     $0.50/    $1.00  VG",
                                          "2ND PRT     4     $0.50/    $1.00  VG (x3)",
                                          "",
                                          "COPIES: 4  COST: 2.00  VALUE: 4.00  GAIN/LOSS: 2.00"};
  EXPECT_EQ(FileText(c + "/OMEGA.TXT"), Dos(omega));

  std::vector<std::string> all = {"INVENTORY",
                                  "",
                                  "TITLE: ALPHA",
                                  "",
                                  "   TYPE ISSUE      COST/    VALUE  COND     COMMENT",
                                  "1ST PRT     1     $1.00/    $2.00  NM",
                                  "1ST PRT     2     $1.00/    $2.00  NM",
                                  "1ST PRT     5     $2.50/    $4.00  VF (x2)  Signed",
                                  " ANNUAL     1     $3.00/    $3.00  FN",
                                  " ANNUAL     3     $3.00/    $2.50  FN",
                                  "",
                                  "COPIES: 6  COST: 13.00  VALUE: 17.50  GAIN/LOSS: 4.50",
                                  "",
                                  "TITLE: MIDDLE",
                                  "",
                                  "   TYPE ISSUE      COST/    VALUE  COND     COMMENT",
                                  "1ST PRT     7     $3.00/    $3.50  FN",
                                  "",
                                  "COPIES: 1  COST: 3.00  VALUE: 3.50  GAIN/LOSS: 0.50",
                                  ""};
  all.insert(all.end(), omega.begin(), omega.end());
  // OMEGA's block ends without a blank line, so the separator before the grand totals is added
  // here.
  all.insert(
      all.end(),
      {"", "                                         COPIES       COST      VALUE  GAIN/LOSS",
       "COLLECTION TOTALS, 3 TITLES                  11      18.00      25.00       7.00"});
  EXPECT_EQ(FileText(c + "/ALL.TXT"), Dos(all));

  // A gap of several numbers is written as a range, a single one alone. MIDDLE does not appear
  // because it has no gap.
  EXPECT_EQ(FileText(c + "/MISSING.TXT"), Dos({"MISSING ISSUES", "", "ALPHA", "  1ST PRT 3-4",
                                               "  ANNUAL  2", "", "OMEGA", "  2ND PRT 2-3", ""}));
  // The total counts entries, not credits: three filled creator slots in two issues give "2
  // ENTRIES".
  EXPECT_EQ(FileText(c + "/CREATOR.TXT"),
            Dos({"CREATOR: Quentin Zyxwv", "", "ALPHA", "  1ST PRT     5  Writer", "", "OMEGA",
                 "  2ND PRT     1  Penciller, Inker", "", "2 ENTRIES"}));
}

TEST_F(MaintenanceE2eTest, ReportGoesToThePrinterPort) {
  const std::string port = inst_->root() + "/lpt1.out";
  // The variable redirects the first printer port to a host file, which can then be read like any
  // report.
  auto s = Start({}, {{"NORVA_LPT1", port}});
  s->Type("g");
  ASSERT_TRUE(s->AtKeyRead("REPORT MENU")) << s->Dump();
  s->Type("m");
  ASSERT_TRUE(s->AtKeyRead("Report to")) << s->Dump();
  // One move from the screen, where a new session's list starts, to the printer.
  s->Send("Down");
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("Report printed")) << s->Dump();
  s->Send("Space");
  ASSERT_TRUE(s->AtKeyRead("REPORT MENU")) << s->Dump();
  s->Type("r");
  Quit(*s);
  // The printed text equals the file version plus a closing form feed, which ejects the page.
  EXPECT_EQ(FileText(port), Dos({"MISSING ISSUES", "", "ALPHA", "  1ST PRT 3-4", "  ANNUAL  2", "",
                                 "OMEGA", "  2ND PRT 2-3", ""}) +
                                "\f");
}

TEST_F(MaintenanceE2eTest, ExistingReportFileIsReplacedOnlyWhenConfirmed) {
  ASSERT_EQ(fs_.MakeDirectory(inst_->driveC() + "/OUT"), 0);
  ReplaceWholeFile(fs_, inst_->driveC() + "/OUT/KEEP.TXT", "mine\r\n", "KEEP");
  auto s = Start();
  s->Type("g");
  ASSERT_TRUE(s->AtKeyRead("REPORT MENU")) << s->Dump();
  s->Type("m");
  ASSERT_TRUE(s->AtKeyRead("Report to")) << s->Dump();
  s->Send("Up");  // wraps to the text file
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("Write the report to the text file:")) << s->Dump();
  // An unknown directory is refused, and the input field stays open for another name.
  s->Type("C:\\NOWHERE\\X.TXT");
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("No such directory")) << s->Dump();
  s->Send("Space");
  // 30 deletions more than cover the 16 characters of the refused name.
  Retype(*s, "C:\\OUT\\KEEP.TXT", 30);
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("The file exists. Replace it (y/n)?")) << s->Dump();
  // The question defaults to no, so Enter alone must leave the existing file as it was.
  s->Send("Enter");  // no
  s->Send("Escape");
  ASSERT_TRUE(s->AtKeyRead("REPORT MENU")) << s->Dump();
  s->Type("r");
  Quit(*s);
  EXPECT_EQ(FileText(inst_->driveC() + "/OUT/KEEP.TXT"), "mine\r\n");
}

}  // namespace
}  // namespace norva
