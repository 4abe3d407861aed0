// Adding issues, the edit routine and the bulk update in the real norvaprg,
// from start-up to quit in a pseudo-terminal; the data files are then read
// by the store's check tool and compared with the entries expected.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dbprog/issue_form.h"
#include "screen/keys.h"
#include "startup/config_file.h"
#include "startup/data_disk.h"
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

// What the check tool printed, with its exit code. The status stays -1 when the tool could not be
// started or did not exit normally, so it cannot pass for a good run.
struct CheckResult {
  int status = -1;
  std::string output;
  // ENTRY lines of one title without their record numbers.
  std::vector<std::string> Entries(uint16_t title) const {
    std::vector<std::string> out;
    std::istringstream in(output);
    std::string line;
    // The blank after the number is part of the prefix: without it title 1 would also collect the
    // lines of titles 10 to 19.
    const std::string prefix = "ENTRY " + std::to_string(title) + " ";
    while (std::getline(in, line)) {
      if (line.rfind(prefix, 0) != 0) continue;
      // ENTRY <title> <S|F> <record> ...: drop the record.
      std::istringstream words(line);
      std::string entry, number, file, record;
      words >> entry >> number >> file >> record;
      std::string rest;
      // The stream stops right after the record number, so rest keeps its leading blank. A line
      // "ENTRY 1 S 7 type=..." becomes "S type=...", the form that Short and Full build. Record
      // numbers are dropped because they depend on which records were free.
      std::getline(words, rest);
      out.push_back(file + rest);
    }
    return out;
  }
  // The TITLE line of a title, empty when it is not in TITLE1.NRV.
  std::string Title(uint16_t title) const {
    std::istringstream in(output);
    std::string line;
    const std::string prefix = "TITLE " + std::to_string(title) + " ";
    while (std::getline(in, line)) {
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return {};
  }
};

// Title name input: the name, then Enter.
void Title(TermSession& s, std::string_view name) {
  // In a helper, ASSERT_TRUE returns from the helper alone: the failure is recorded, but the
  // calling test goes on to its next step. That holds for all the helpers here, and it is why they
  // return void.
  ASSERT_TRUE(s.AtKeyRead("TITLE:")) << s.Dump();
  s.Type(name);
  s.Send("Enter");
}
// The add-mode form: TYPE, ISSUE, TO, CONDITION (as it is), N/MINT,
// VALUE, COST, QUANTITY, then F10.
void AddEntry(TermSession& s, std::string_view type, std::string_view issue, std::string_view to,
              std::string_view value, std::string_view cost, std::string_view quantity) {
  // Fields given as empty strings are passed with Tab and keep what the form shows. The entries
  // expected in these tests have condition 2 for that reason.
  ASSERT_TRUE(s.AtKeyRead("F9=Copy Last")) << s.Dump();
  s.Type(type);
  for (std::string_view field :
       {issue, to, std::string_view(), std::string_view(), value, cost, quantity}) {
    s.Send("Tab");
    if (!field.empty()) s.Type(field);
  }
  // Leaves QUANTITY for COMMENTS before F10 closes the form.
  s.Send("Tab");
  s.Send("F10");
}
void Answer(TermSession& s, std::string_view question, bool yes) {
  // Waits for the question first, so that the letter cannot go to the window before it.
  ASSERT_TRUE(s.AtKeyRead(question)) << s.Dump();
  s.Type(yes ? "y" : "n");
  s.Send("Enter");
}

// Runs the real program on a prepared data directory. A test sets options and titles first, then
// calls Start, drives the terminal and quits, and after that reads the files with Check,
// CheckClean or Bytes. pointer_ and inv_ are the test's own copies of what it wrote; they do not
// follow what the program does to the files.
class AddEditE2eTest : public test::NorvaprgE2eTest {
 protected:
  void SetUp() override {
    NorvaprgE2eTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this test the
    // next line would use files_ although its setup had stopped.
    if (HasFatalFailure()) return;
    pointer_ = PrepareDataDisk(*files_).settings;
  }

  // Call it after SetUp, which replaces pointer_, and before Start, so that the setting is in the
  // pointer file when the program begins.
  void SetKeepApart() {
    pointer_.KeepEqualEntriesApart = 'S';
    WritePointerFile(*files_, &pointer_);
  }

  // A title written with the store's own writers (empty entries: no chains),
  // the directory with it.
  void AddTitle(uint16_t number, std::string_view name, const std::vector<IssueEntry>& entries) {
    // The highest number is raised but not lowered, so titles may be added in any order and with
    // gaps. Titles 1, 2 and 4 leave the highest at 4 and number 3 free.
    if (number > inv_.directory.highestTitleNumber) inv_.directory.highestTitleNumber = number;
    NorvaprgE2eTest::AddTitle(number, name, entries);
    // inv_ collects all titles added so far, and the directory is written from it again each time.
    RewriteDirectory(*files_, inv_);
  }

  // Gives the terminal 25 rows unless a test needs a taller one.
  std::unique_ptr<TermSession> Start(int rows = 25) {
    SessionOptions options = test::NorvaprgOptions(*inst_);
    options.rows = rows;
    return StartSession(options);
  }

  CheckResult Check() {
    CheckResult r;
    // Joins the error output to the normal output, so that a failed check shows its reason in the
    // test's message.
    std::string cmd = test::ReadyProgramDir() + "/nvx_check '" + dataDir_ + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    std::array<char, 4096> buf{};
    // Reads to the end before pclose: closing early could cut the tool off in the middle of its
    // output and change its exit status.
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

  // The check tool finds no fault; its output for the failure message.
  CheckResult CheckClean() {
    // Uses EXPECT, so the result is still returned and the caller's comparisons can add to the
    // picture of what went wrong.
    CheckResult r = Check();
    EXPECT_EQ(r.status, 0) << r.output;
    return r;
  }

  // A file that cannot be read is recorded as a failure, but the test continues with the bytes it
  // has.
  std::vector<uint8_t> Bytes(std::string_view leaf) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(fs_, files_->HostPath(leaf), &text, std::string(leaf)));
    return {text.begin(), text.end()};
  }

  PointerSettings pointer_;
};

constexpr std::string_view kCorrect = "Data above correct (y/n)? ";
constexpr std::string_view kMore = "Enter more information (y/n)? ";
// Seven credits, all 0, meaning no creator in any of them.
const std::string kNoCreators = " creators=0,0,0,0,0,0,0";

// The expected line of an entry without comment or credits. Cost and value are passed as text
// because the tool prints two decimals: a cost typed as 1.5 is expected as "1.50".
std::string Short(std::string_view type, int issue, int grade, int qty, std::string_view cost,
                  std::string_view value) {
  return "S type=\"" + std::string(type) + "\" issue=" + std::to_string(issue) +
         " grade=" + std::to_string(grade) + " qty=" + std::to_string(qty) +
         " cost=" + std::string(cost) + " value=" + std::string(value) + " comment=\"\"" +
         kNoCreators;
}
// The expected line of an entry in the second entry file. A comment is enough to put an entry
// there, even when it has no credits.
std::string Full(std::string_view type, int issue, int grade, int qty, std::string_view cost,
                 std::string_view value, std::string_view comment,
                 const std::string& creators = kNoCreators) {
  return "F type=\"" + std::string(type) + "\" issue=" + std::to_string(issue) +
         " grade=" + std::to_string(grade) + " qty=" + std::to_string(qty) +
         " cost=" + std::string(cost) + " value=" + std::string(value) + " comment=\"" +
         std::string(comment) + "\"" + creators;
}

TEST_F(AddEditE2eTest, EscapeAtTheFirstTitleWritesNothing) {
  // The arguments of Entry are type, issue, cost, value, condition and quantity, with an optional
  // comment last: here cost 1, value 2, condition 2 and one copy.
  AddTitle(1, "ALPHA", {Entry("REG", 1, 1, 2, 2, 1)});
  // Taken before the program starts, so that the comparison at the end also covers what start-up
  // and quitting do to these files.
  const std::vector<uint8_t> title1 = Bytes(kTitle1File), title2 = Bytes(kTitle2File),
                             main1 = Bytes(kMain1File);
  auto s = Start();
  s->Type("a");
  ASSERT_TRUE(s->AtKeyRead("TITLE NAME INPUT")) << s->Dump();
  s->Send("Escape");
  ASSERT_TRUE(s->AtKeyRead("MAIN MENU")) << s->Dump();
  // FindRow gives 0 for text that is not on screen: with nothing entered, Escape goes to the menu
  // without the question about more information.
  EXPECT_EQ(s->FindRow(kMore), 0);
  Quit(*s);
  EXPECT_EQ(Bytes(kTitle1File), title1);
  EXPECT_EQ(Bytes(kTitle2File), title2);
  EXPECT_EQ(Bytes(kMain1File), main1);
  CheckClean();
}

TEST_F(AddEditE2eTest, RangesTitlesInNumberOrderAndNewNumbers) {
  AddTitle(1, "ALPHA", {Entry("REG", 1, 1, 2, 2, 1)});
  AddTitle(2, "BETA", {Entry("REG", 1, 1, 2, 2, 1)});
  AddTitle(4, "DELTA", {Entry("REG", 1, 1, 2, 2, 1)});
  auto s = Start();
  s->Type("a");
  // A range into BETA, a single issue (TO below ISSUE) into ALPHA, then two
  // new titles: the first takes the free number 3, the next 5.
  Title(*s, "BETA");
  // 5 to 9 makes five entries, each with the same money and quantity. The type is typed in small
  // letters and expected as "REG".
  AddEntry(*s, "reg", "5", "9", "3", "1.5", "1");
  Answer(*s, kCorrect, true);
  Answer(*s, kMore, true);
  Title(*s, "ALPHA");
  // TO 3 lies below ISSUE 7, so one entry is made, for issue 7, with quantity 2.
  AddEntry(*s, "ANN", "7", "3", "4", "2", "2");
  Answer(*s, kCorrect, true);
  Answer(*s, kMore, true);
  s->Send("Escape");  // after entries, Escape asks for a title again
  Title(*s, "GAMMA");
  AddEntry(*s, "REG", "1", "", "5", "4", "1");
  Answer(*s, kCorrect, true);
  // A title that was not in the directory gets a description form after its first entry; BETA and
  // ALPHA above did not.
  ASSERT_TRUE(s->AtKeyRead("TITLE DESCRIPTION")) << s->Dump();
  s->Type("First issues only.");
  s->Send("F10");
  Answer(*s, kMore, true);
  Title(*s, "EPSILON");
  AddEntry(*s, "REG", "2", "2", "5", "4", "1");
  Answer(*s, kCorrect, true);
  ASSERT_TRUE(s->AtKeyRead("TITLE DESCRIPTION")) << s->Dump();
  s->Send("Escape");
  Answer(*s, kMore, false);
  Quit(*s);

  CheckResult r = CheckClean();
  // The comparison includes order: entries come back by type and then issue, whatever the order of
  // entry. That is why ANN 7 stands before REG 1 in ALPHA below.
  EXPECT_EQ(r.Entries(2), (std::vector<std::string>{
                              Short("REG", 1, 2, 1, "1.00", "2.00"),
                              Short("REG", 5, 2, 1, "1.50", "3.00"),
                              Short("REG", 6, 2, 1, "1.50", "3.00"),
                              Short("REG", 7, 2, 1, "1.50", "3.00"),
                              Short("REG", 8, 2, 1, "1.50", "3.00"),
                              Short("REG", 9, 2, 1, "1.50", "3.00"),
                          }));
  EXPECT_EQ(r.Entries(1), (std::vector<std::string>{Short("ANN", 7, 2, 2, "2.00", "4.00"),
                                                    Short("REG", 1, 2, 1, "1.00", "2.00")}));
  EXPECT_NE(r.Title(3).find("\"GAMMA\""), std::string::npos) << r.output;
  EXPECT_NE(r.Title(5).find("\"EPSILON\""), std::string::npos) << r.output;
  EXPECT_EQ(r.Entries(3), (std::vector<std::string>{Short("REG", 1, 2, 1, "4.00", "5.00")}));
  EXPECT_EQ(r.Entries(5), (std::vector<std::string>{Short("REG", 2, 2, 1, "4.00", "5.00")}));
  EXPECT_NE(r.Title(3).find("line=0"), std::string::npos) << r.output;
  EXPECT_NE(r.Title(5).find("line=-1"), std::string::npos) << r.output;
}

TEST_F(AddEditE2eTest, EqualEntriesMergeUnlessKeptApart) {
  for (bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "kept apart" : "merged");
    // The second round needs a fresh data directory, so SetUp is called again by hand. inv_ has to
    // be emptied as well, or the second AddTitle would build on the first round's directory. The
    // option comes last because SetUp replaces pointer_.
    SetUp();
    inv_ = Inventory();
    if (apart) SetKeepApart();
    AddTitle(1, "ALPHA", {Entry("REG", 1, 1, 2, 2, 1)});
    auto s = Start();
    s->Type("a");
    for (int i = 0; i < 2; ++i) {
      Title(*s, "ALPHA");
      // The same type, issue and condition twice, first two copies at 1.00 and then three at 2.00.
      AddEntry(*s, "REG", "5", "", "3", i == 0 ? "1" : "2", i == 0 ? "2" : "3");
      Answer(*s, kCorrect, true);
      Answer(*s, kMore, i == 0);
    }
    Quit(*s);
    CheckResult r = CheckClean();
    std::vector<std::string> expected = {Short("REG", 1, 2, 1, "1.00", "2.00")};
    if (apart) {
      expected.push_back(Short("REG", 5, 2, 2, "1.00", "3.00"));
      expected.push_back(Short("REG", 5, 2, 3, "2.00", "3.00"));
    } else {
      // Merging adds the quantities and averages the cost by copies: (2 x 1.00 + 3 x 2.00) / 5 =
      // 1.60.
      expected.push_back(Short("REG", 5, 2, 5, "1.60", "3.00"));
    }
    EXPECT_EQ(r.Entries(1), expected);
  }
}

// The edit routine opened on a title.
void OpenEdit(TermSession& s, std::string_view title) {
  // Starts from the main menu and ends with the list waiting for a key at its first entry.
  s.Type("e");
  ASSERT_TRUE(s.AtKeyRead("EDIT ROUTINE")) << s.Dump();
  s.Type(title);
  s.Send("Enter");
  ASSERT_TRUE(s.AtKeyRead("POSITION:")) << s.Dump();
}

TEST_F(AddEditE2eTest, BrowsingAndLeavingWithoutSaving) {
  std::vector<IssueEntry> twelve;
  for (int i = 1; i <= 12; ++i)
    twelve.push_back(Entry("REG", static_cast<uint16_t>(i), 1, 2, 2, 1));
  AddTitle(1, "ALPHA", twelve);
  const std::vector<uint8_t> main1 = Bytes(kMain1File);
  auto s = Start();
  OpenEdit(*s, "ALPHA");
  ASSERT_TRUE(s->AtKeyRead("1/12")) << s->Dump();
  // The first entry stands on row 12 while it is current, and nothing comes before it, so the rows
  // above must be blank.
  for (int row = 2; row <= 11; ++row) EXPECT_EQ(s->Row(row), "") << row << s->Dump();
  EXPECT_EQ(s->Row(12), "    REG     1     $1.00/    $2.00  NM") << s->Dump();
  for (int i = 0; i < 4; ++i) s->Send("Down");
  ASSERT_TRUE(s->AtKeyRead("5/12")) << s->Dump();
  // From entry 5 one page down reaches the last of the twelve, and one page up from there the
  // first.
  s->Send("PageDown");
  ASSERT_TRUE(s->AtKeyRead("12/12")) << s->Dump();
  s->Send("PageUp");
  ASSERT_TRUE(s->AtKeyRead("1/12")) << s->Dump();

  s->Type("s");  // nothing changed yet
  ASSERT_TRUE(s->AtKeyRead(" No changes have been made ")) << s->Dump();
  s->Send("Space");
  // Edit the first entry's cost, then leave: the question, both answers.
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("F3=Delete")) << s->Dump();
  // Five Tabs from TYPE pass ISSUE, CONDITION, N/MINT and VALUE and stop at COST. The edit form
  // has no TO field, so the count differs from add mode.
  for (int i = 0; i < 5; ++i) s->Send("Tab");
  s->Key(key::kDel);
  s->Type("7");
  s->Send("Tab");
  s->Send("F10");
  Answer(*s, kCorrect, true);
  ASSERT_TRUE(s->AtKeyRead("$7.00/")) << s->Dump();
  s->Type("x");
  Answer(*s, "Changes have been made, exit anyway? ", false);
  ASSERT_TRUE(s->AtKeyRead("$7.00/")) << s->Dump();  // still in the list
  s->Type("x");
  Answer(*s, "Changes have been made, exit anyway? ", true);
  Quit(*s);
  // The edit was accepted in the list, but leaving without saving must keep it out of the file.
  EXPECT_EQ(Bytes(kMain1File), main1);
  CheckClean();
}

TEST_F(AddEditE2eTest, SavedEditAndDeletedEntry) {
  std::vector<IssueEntry> five;
  for (int i = 1; i <= 5; ++i) five.push_back(Entry("REG", static_cast<uint16_t>(i), 1, 2, 2, 1));
  AddTitle(1, "ALPHA", five);
  AddTitle(2, "BETA", {Entry("REG", 1, 1, 2, 2, 1)});
  auto s = Start();
  OpenEdit(*s, "ALPHA");
  // Entry 1: a comment (it moves to MAIN_2.NRV); entry 2: deleted with F3.
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("F3=Delete")) << s->Dump();
  // Seven Tabs lead from TYPE to COMMENTS.
  for (int i = 0; i < 7; ++i) s->Send("Tab");
  s->Type("Signed");
  s->Send("F10");
  Answer(*s, kCorrect, true);
  s->Send("Down");
  // Entry 1 keeps its place in the list although its new comment will move it to the other file on
  // saving.
  ASSERT_TRUE(s->AtKeyRead("2/5")) << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("F3=Delete")) << s->Dump();
  // F3 only marks the deletion in the form; F10 and the confirmation still follow, and the files
  // change with the save.
  s->Send("F3");
  s->Send("F10");
  Answer(*s, kCorrect, true);
  s->Type("s");
  Answer(*s, "Save new changes back to disk? ", true);
  ASSERT_TRUE(s->AtKeyRead("MAIN MENU")) << s->Dump();  // saving ends the routine
  // Another title's entries now take the freed records.
  ASSERT_TRUE(MenuChoice(*s, "a", "TITLE NAME INPUT")) << s->Dump();
  Title(*s, "BETA");
  // Issues 2 to 4 make three new entries, enough to use the records that ALPHA has given up. If a
  // freed record were still linked to ALPHA, the check or one of the two entry lists would show
  // it.
  AddEntry(*s, "REG", "2", "4", "2", "1", "1");
  Answer(*s, kCorrect, true);
  Answer(*s, kMore, false);
  Quit(*s);
  CheckResult r = CheckClean();
  // The tool lists the short entries before the full ones, so issue 1 comes last now that it has a
  // comment.
  EXPECT_EQ(r.Entries(1), (std::vector<std::string>{
                              Short("REG", 3, 2, 1, "1.00", "2.00"),
                              Short("REG", 4, 2, 1, "1.00", "2.00"),
                              Short("REG", 5, 2, 1, "1.00", "2.00"),
                              Full("REG", 1, 2, 1, "1.00", "2.00", "Signed"),
                          }));
  EXPECT_EQ(r.Entries(2).size(), 4u);
  // Five copies less the deleted one. The blank after the 4 keeps a number such as 40 from
  // matching.
  EXPECT_NE(r.Title(1).find("copies=4 "), std::string::npos) << r.output;
}

TEST_F(AddEditE2eTest, NegativeCostIsStoredAsZero) {
  // The first entry is stored with cost -5; the second is not opened and shows that other costs
  // stay as they are.
  AddTitle(1, "ALPHA", {Entry("REG", 1, -5, 2, 2, 1), Entry("REG", 2, 3, 2, 2, 1)});
  auto s = Start();
  OpenEdit(*s, "ALPHA");
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("F3=Delete")) << s->Dump();
  // Nothing is typed: passing the entry through the form and saving it is enough to turn the
  // negative cost into 0.00.
  s->Send("F10");
  Answer(*s, kCorrect, true);
  s->Type("s");
  Answer(*s, "Save new changes back to disk? ", true);
  Quit(*s);
  CheckResult r = CheckClean();
  EXPECT_EQ(r.Entries(1), (std::vector<std::string>{Short("REG", 1, 2, 1, "0.00", "2.00"),
                                                    Short("REG", 2, 2, 1, "3.00", "2.00")}));
}

TEST_F(AddEditE2eTest, DeletingATitle) {
  AddTitle(1, "ALPHA", {Entry("REG", 1, 1, 2, 2, 1), Entry("REG", 2, 1, 2, 2, 1, "Signed")});
  AddTitle(2, "BETA", {Entry("REG", 1, 1, 2, 2, 3)});
  auto s = Start();
  OpenEdit(*s, "ALPHA");
  s->Type("d");
  Answer(*s, "Delete the entire title from your database? ", true);
  ASSERT_TRUE(s->AtKeyRead("Positive you want to delete title/issue info?")) << s->Dump();
  // Deleting takes two steps, a yes or no and then the word YES in capitals. Any other word must
  // leave the title in place, so the whole path is walked again below.
  s->Type("yes");  // small letters do not count
  s->Send("Enter");
  // Waits until the question is gone, or the next key could still end up in its input field.
  ASSERT_TRUE(s->AtKeyReadWithout("Positive you want")) << s->Dump();
  s->Type("d");
  Answer(*s, "Delete the entire title from your database? ", true);
  ASSERT_TRUE(s->AtKeyRead("Positive you want to delete title/issue info?")) << s->Dump();
  s->Type("YES");
  s->Send("Enter");
  Quit(*s);
  CheckResult r = CheckClean();
  EXPECT_EQ(r.Title(1), "") << r.output;
  EXPECT_TRUE(r.Entries(1).empty()) << r.output;
  // BETA alone remains, with its one entry of three copies.
  EXPECT_NE(r.output.find("TOTALS titles=1 copies=3 "), std::string::npos) << r.output;
  // Title 1's totals record is zero.
  std::vector<uint8_t> title2 = Bytes(kTitle2File);
  // The slice below reads up to the end of the second record, so a shorter file has to stop the
  // test here.
  ASSERT_GE(title2.size(), 2 * TitleTotalsRecord::kSize);
  // Totals records are placed by title number, counting from 0: title 1 fills the bytes from kSize
  // up to 2 * kSize. The record is cleared and the file keeps its length, so BETA's totals stay in
  // their place.
  EXPECT_EQ(std::vector<uint8_t>(title2.begin() + TitleTotalsRecord::kSize,
                                 title2.begin() + 2 * TitleTotalsRecord::kSize),
            std::vector<uint8_t>(TitleTotalsRecord::kSize, 0));
}

// "U", the kind (0 values, 1 comments), the range, the new value, automatic.
void StartUpdate(TermSession& s, int kind, std::string_view start, std::string_view end,
                 std::string_view value, bool automatic) {
  s.Type("u");
  ASSERT_TRUE(s.AtKeyRead("UPDATE")) << s.Dump();
  // The kinds stand below each other in the menu, so the kind's number is also the number of Downs
  // needed.
  for (int i = 0; i < kind; ++i) s.Send("Down");
  s.Send("Enter");
  ASSERT_TRUE(s.AtKeyRead("Start: ")) << s.Dump();
  s.Key(key::kDel);
  s.Type(start);
  s.Send("Enter");
  ASSERT_TRUE(s.AtKeyRead("End: ")) << s.Dump();
  s.Key(key::kDel);
  s.Type(end);
  s.Send("Enter");
  // The last prompt depends on the kind chosen; a wrong count of Downs is caught here, before the
  // value is typed.
  ASSERT_TRUE(s.AtKeyRead(kind == 0 ? "New N/MINT value: " : "New Comments: ")) << s.Dump();
  s.Type(value);
  s.Send("Enter");
  Answer(s, "Automatic Update? ", automatic);
}

TEST_F(AddEditE2eTest, BulkValuesAutomaticThenAsked) {
  std::vector<IssueEntry> entries;
  // Entry receives cost 4, value 1, condition 3 and one copy, for ANN 1, 5 and 10 and then REG 2
  // and 5.
  for (int i : {1, 5, 10}) entries.push_back(Entry("ANN", static_cast<uint16_t>(i), 4, 1, 3, 1));
  for (int i : {2, 5}) entries.push_back(Entry("REG", static_cast<uint16_t>(i), 4, 1, 3, 1));
  AddTitle(1, "ALPHA", entries);
  auto s = Start();
  OpenEdit(*s, "ALPHA");
  // 1 to 10: ANN 1, 5, 10 without a question, then each REG is asked.
  StartUpdate(*s, 0, "1", "10", "10", true);
  Answer(*s, "Update? ", true);  // REG 2
  // Both questions have the same text. Waiting for issue 5 makes sure that the No goes to REG 5
  // and not to a screen still showing REG 2.
  ASSERT_TRUE(s->AtKeyRead("ISSUE:     5")) << s->Dump();
  Answer(*s, "Update? ", false);  // REG 5
  ASSERT_TRUE(s->AtKeyRead(" Finished ")) << s->Dump();
  s->Send("Space");
  s->Type("s");
  Answer(*s, "Save new changes back to disk? ", false);  // stays in the list
  s->Type("s");
  Answer(*s, "Save new changes back to disk? ", true);
  Quit(*s);
  CheckResult r = CheckClean();
  // The typed 10 is the near mint value; the entries are in condition 3, and the value stored for
  // them is 9.00. REG 5 was refused and keeps its 1.00.
  EXPECT_EQ(r.Entries(1), (std::vector<std::string>{
                              Short("ANN", 1, 3, 1, "4.00", "9.00"),
                              Short("ANN", 5, 3, 1, "4.00", "9.00"),
                              Short("ANN", 10, 3, 1, "4.00", "9.00"),
                              Short("REG", 2, 3, 1, "4.00", "9.00"),
                              Short("REG", 5, 3, 1, "4.00", "1.00"),
                          }));
}

TEST_F(AddEditE2eTest, BulkCommentsAppendAndEqual) {
  // Long enough that the addition does not fit: 58 characters, a blank and "XYZ" would make 62.
  // The expected result ends after " X", at 60.
  const std::string c58(58, 'c');
  AddTitle(1, "ALPHA",
           {Entry("ANN", 5, 1, 1, 2, 1, "ABC"), Entry("REG", 5, 1, 1, 2, 1, c58),
            Entry("XTRA", 5, 1, 1, 2, 1, "XYZ")});
  auto s = Start();
  OpenEdit(*s, "ALPHA");
  // The range 5 to 5 takes in issue 5 of all three types. Automatic is answered with yes, yet each
  // differing comment still opens a window.
  StartUpdate(*s, 1, "5", "5", "XYZ", true);
  ASSERT_TRUE(s->AtKeyRead(" * Comment Update * ")) << s->Dump();
  ASSERT_TRUE(s->AtKeyRead("OLD: ABC")) << s->Dump();
  // Appends the new text after a blank, so "ABC" becomes "ABC XYZ".
  s->Type("a");
  ASSERT_TRUE(s->AtKeyRead("OLD: " + c58)) << s->Dump();
  s->Type("a");
  // XTRA 5 holds XYZ already: no window, straight to the end.
  ASSERT_TRUE(s->AtKeyRead(" Finished ")) << s->Dump();
  s->Send("Space");
  s->Type("s");
  Answer(*s, "Save new changes back to disk? ", true);
  Quit(*s);
  CheckResult r = CheckClean();
  EXPECT_EQ(r.Entries(1), (std::vector<std::string>{
                              Full("ANN", 5, 2, 1, "1.00", "1.00", "ABC XYZ"),
                              Full("REG", 5, 2, 1, "1.00", "1.00", c58 + " X"),
                              Full("XTRA", 5, 2, 1, "1.00", "1.00", "XYZ"),
                          }));
}

TEST_F(AddEditE2eTest, NoConfirmModeAsksNoConfirmation) {
  AddTitle(1, "ALPHA", {Entry("REG", 1, 1, 2, 2, 1)});
  auto s = Start();
  s->Type("p");
  ASSERT_TRUE(s->AtKeyRead(" Select Printer ")) << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("PRINTER / OPTIONS SETUP")) << s->Dump();
  s->Type("y");  // skip every confirmation
  s->Send("F10");
  ASSERT_TRUE(s->AtKeyRead("MAIN MENU")) << s->Dump();
  ASSERT_TRUE(MenuChoice(*s, "a", "TITLE NAME INPUT")) << s->Dump();
  Title(*s, "ALPHA");
  AddEntry(*s, "REG", "2", "", "2", "1", "1");
  // The question about correct data is skipped in this mode, so the next one is about more
  // information. That one still comes, because it decides where to go and confirms nothing.
  ASSERT_TRUE(s->AtKeyRead(kMore)) << s->Dump();
  s->Type("n");
  s->Send("Enter");
  ASSERT_TRUE(s->AtKeyRead("MAIN MENU")) << s->Dump();
  int code = -1;
  // Leaves through the menu helper that expects the program to end at once, since quitting asks
  // nothing in this mode.
  ASSERT_TRUE(MenuChoiceEnds(*s, "q", &code)) << s->Dump();  // no question either
  CheckResult r = CheckClean();
  EXPECT_EQ(r.Entries(1), (std::vector<std::string>{Short("REG", 1, 2, 1, "1.00", "2.00"),
                                                    Short("REG", 2, 2, 1, "1.00", "2.00")}));
}

// Backspace with nothing before the cursor stays in its field in every
// form: the screen, the checks and the files agree afterwards.
TEST_F(AddEditE2eTest, BackspaceAtAFieldStartStaysInTheField) {
  AddTitle(1, "ALPHA", {Entry("REG", 1, 1, 2, 2, 1)});
  AddTitle(2, "BETA", {Entry("REG", 1, 1, 2, 2, 1)});
  auto s = Start();
  s->Type("a");
  Title(*s, "GAMMA");
  // ISSUE 5, Tab, Tab, Home, Backspace, 9: the 9 goes before CONDITION's 2.
  ASSERT_TRUE(s->WaitForText("F9=Copy Last")) << s->Dump();
  s->Type("REG");
  s->Send("Tab");
  s->Type("5");
  s->Send("Tab");
  s->Send("Tab");
  // The cursor is now at the start of CONDITION, which holds 2. A Backspace that went back a field
  // would put the 9 into TO, which the row 14 check below would show.
  s->Key(key::kHome);
  s->Key(key::kBackspace);
  s->Type("9");
  ASSERT_TRUE(s->WaitForText("CONDITION: 92")) << s->Dump();
  EXPECT_EQ(s->Row(14).find("TO: 9"), std::string::npos) << s->Dump();
  // 92 is outside 1 to 14, so leaving the field brings up the message.
  s->Send("Tab");  // the form checks the field the 9 went into
  ASSERT_TRUE(s->WaitForText("Out of range. Enter a whole number from 1 to 14")) << s->Dump();
  // Removes the 9 again and leaves CONDITION at 2, the value expected in the stored entries.
  // Shift+Tab then goes back to TO for the 9 that belongs there, making the range 5 to 9.
  s->Key(key::kBackspace);
  s->Key(key::kShiftTab);
  s->Type("9");
  // From TO the Tabs pass CONDITION and N/MINT unchanged, fill VALUE 3, COST 1 and QUANTITY 1, and
  // end in COMMENTS.
  for (std::string_view field : {"", "", "3", "1", "1", ""}) {
    s->Send("Tab");
    s->Type(field);
  }
  s->Send("F10");
  Answer(*s, kCorrect, true);
  // A new title's description: Backspace in an empty line and at a line's
  // start leaves the line above alone.
  ASSERT_TRUE(s->WaitForText("TITLE DESCRIPTION")) << s->Dump();
  s->Type("First line");
  // Tries Backspace twice on the second line, first while it is empty and then at its start with
  // text behind it. The first line must stay whole both times, and "A " must land before "Second".
  s->Send("Down");
  s->Key(key::kBackspace);
  s->Type("Second");
  s->Key(key::kHome);
  s->Key(key::kBackspace);
  s->Type("A ");
  ASSERT_TRUE(s->WaitForText("2: A Second")) << s->Dump();
  EXPECT_NE(s->FindRow("1: First line"), 0) << s->Dump();
  s->Send("F10");
  Answer(*s, kMore, true);

  // QUANTITY 2, Tab to COMMENTS, Backspace, End, Backspace, 0.
  Title(*s, "ALPHA");
  ASSERT_TRUE(s->WaitForText("F9=Copy Last")) << s->Dump();
  s->Type("ANN");
  for (std::string_view field : {"3", "", "", "", "4", "1", "2", ""}) {
    s->Send("Tab");
    s->Type(field);
  }
  // COMMENTS is empty, so neither Backspace has anything to remove. If one reached back into
  // QUANTITY, the 2 would be lost or the 0 would follow it.
  s->Key(key::kBackspace);
  s->Key(key::kEnd);
  s->Key(key::kBackspace);
  s->Type("0");
  ASSERT_TRUE(s->WaitForText("COMMENTS: 0")) << s->Dump();
  // The blank after the 2 rules out a quantity of 20.
  EXPECT_NE(s->FindRow("QUANTITY: 2 "), 0) << s->Dump();
  s->Send("F10");
  Answer(*s, kCorrect, true);
  Answer(*s, kMore, true);

  // CONDITION "2", End, Backspace, Backspace: an empty CONDITION, then 5.
  Title(*s, "ALPHA");
  ASSERT_TRUE(s->WaitForText("F9=Copy Last")) << s->Dump();
  s->Type("XTRA");
  s->Send("Tab");
  s->Type("4");
  s->Send("Tab");
  s->Send("Tab");
  s->Key(key::kEnd);
  // The first Backspace removes the 2 and the second finds the field empty. The 5 must then stand
  // alone in CONDITION, and no range message may appear.
  s->Key(key::kBackspace);
  s->Key(key::kBackspace);
  s->Type("5");
  for (std::string_view field : {"", "4", "1", "1", ""}) {
    s->Send("Tab");
    s->Type(field);
  }
  ASSERT_TRUE(s->WaitForText("QUANTITY: 1 ")) << s->Dump();
  EXPECT_EQ(s->FindRow("Enter a whole number"), 0) << s->Dump();
  s->Send("F10");
  Answer(*s, kCorrect, true);
  Answer(*s, kMore, false);

  // The edit routine: N/MINT typed after a Backspace sets VALUE.
  ASSERT_TRUE(s->WaitForText("MAIN MENU")) << s->Dump();
  s->Type("e");
  ASSERT_TRUE(s->WaitForText("EDIT ROUTINE")) << s->Dump();
  s->Type("BETA");
  s->Send("Enter");
  ASSERT_TRUE(s->WaitForText("POSITION:")) << s->Dump();
  s->Send("Enter");
  ASSERT_TRUE(s->WaitForText("F3=Delete")) << s->Dump();
  // Three Tabs from TYPE pass ISSUE and CONDITION and reach N/MINT.
  for (int i = 0; i < 3; ++i) s->Send("Tab");
  s->Key(key::kBackspace);
  s->Type("10");
  s->Send("Tab");
  // Calculated with the program's own function and this disk's factors, for condition 2 and a near
  // mint value of 10, so the test does not depend on a fixed factor. The same number is expected
  // on screen in the form's money format and in the file with two decimals.
  const double value = NearMintValueFor(pointer_.conditionFactors, 2, 10.0);
  ASSERT_TRUE(s->WaitForText("VALUE: " + FormatFormMoney(value) + " ")) << s->Dump();
  s->Send("F10");
  Answer(*s, kCorrect, true);
  s->Type("s");
  Answer(*s, "Save new changes back to disk? ", true);
  Quit(*s);

  CheckResult r = CheckClean();
  std::vector<std::string> gamma;
  // TO 9 after ISSUE 5 gives the five issues 5 to 9, all in condition 2, which shows that the
  // stray 9 left no trace.
  for (int issue = 5; issue <= 9; ++issue)
    gamma.push_back(Short("REG", issue, 2, 1, "1.00", "3.00"));
  EXPECT_EQ(r.Entries(3), gamma);
  // The one-character comment "0" puts ANN 3 among the full entries, which are listed after the
  // short ones.
  EXPECT_EQ(r.Entries(1), (std::vector<std::string>{
                              Short("REG", 1, 2, 1, "1.00", "2.00"),
                              Short("XTRA", 4, 5, 1, "1.00", "4.00"),
                              Full("ANN", 3, 2, 2, "1.00", "4.00", "0"),
                          }));
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.2f", value);
  EXPECT_EQ(r.Entries(2), (std::vector<std::string>{Short("REG", 1, 2, 1, "1.00", shown)}));
  Inventory stored;
  LoadDirectory(*files_, stored);
  CurrentTitle scratch;
  DescriptionLines lines{};
  // GAMMA is title 3, the next number after ALPHA and BETA. The description is read back with the
  // store's own reader, and the lines after the second must be empty.
  ReadDescription(*files_, stored.directory, 3, scratch, lines);
  EXPECT_EQ(lines[0].str(), "First line");
  EXPECT_EQ(lines[1].str(), "A Second");
  for (size_t i = 2; i < kDescriptionLines; ++i) EXPECT_EQ(lines[i].str(), "") << i;
}

TEST_F(AddEditE2eTest, TallScreenInATallTerminal) {
  pointer_.extendedScreen = 'Y';
  WritePointerFile(*files_, &pointer_);
  AddTitle(1, "ALPHA", {Entry("REG", 1, 1, 2, 2, 1), Entry("REG", 2, 1, 2, 2, 1)});
  // The option alone is not enough for this layout: the terminal is opened with 50 rows to match
  // it.
  auto s = Start(50);
  OpenEdit(*s, "ALPHA");
  ASSERT_TRUE(s->AtKeyRead("1/2")) << s->Dump();
  // The current entry stands on row 25 here instead of row 12, the next one follows below it, and
  // the command line moves to the last row.
  EXPECT_EQ(s->Row(25), "    REG     1     $1.00/    $2.00  NM") << s->Dump();  // row d + 2
  EXPECT_EQ(s->Row(26), "    REG     2     $1.00/    $2.00  NM") << s->Dump();
  EXPECT_NE(s->Row(50).find("(E)dit"), std::string::npos) << s->Dump();
  s->Type("x");
  Quit(*s);
  CheckClean();
}

}  // namespace
}  // namespace norva
