/*
 * Checks how new issue entries get from the keyboard into the data files, on three levels: the
 * list and number rules by themselves, the storing of a finished list into an inventory in memory,
 * and the whole AddNewIssues flow on a headless screen. Flow tests queue their keys first and then
 * run the flow, which reads them; Left() being 0 afterwards shows that every key was taken.
 * Results are read back through Load, OnDisk or Bytes. Two tests do the same work twice from equal
 * starting files, in separate saves and through the code under test, and compare the bytes.
 */
#include "dbprog/add_issues.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "screen/keys.h"
#include "store/description.h"
#include "store/save.h"
#include "tests/dbprog/flow_fixture.h"
#include "tests/dbprog/inventory_fixture.h"

namespace norva {
namespace {

using test::MakeEntry;
using test::MemInventory;

std::vector<std::string> Keys(const NewIssueList& list) {
  std::vector<std::string> out;
  for (const IssueEntry& e : list) {
    out.push_back(std::to_string(e.titleNumber) + ":" + std::to_string(e.issueNumber));
  }
  return out;
}

TEST(NewIssueListTest, OrdersByTitleNewestFirstWithinATitle) {
  NewIssueList list;
  struct Step {
    uint16_t title, issue;
  };
  // Titles go in mixed and issue numbers rise within each title, so newest first shows as 5:3,
  // 5:2, 5:1. The list also keeps a title's entries together, which the title by title loop in
  // SeveralTitlesWriteWhatTitleByTitleSavesWrote relies on.
  for (Step s : {Step{5, 1}, Step{2, 1}, Step{5, 2}, Step{9, 1}, Step{2, 2}, Step{5, 3}}) {
    IssueEntry e = MakeEntry("", s.issue);
    e.titleNumber = s.title;
    list.Insert(e);
  }
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"2:2", "2:1", "5:3", "5:2", "5:1", "9:1"}));
}

TEST(ExpandIssueRangeTest, Ranges) {
  struct Case {
    uint16_t issue, rangeEnd;
    size_t count;
    uint16_t last;
  };
  // An end below the issue, equal to it or 0 gives the one issue. 5 to 104 is exactly 100 entries
  // and passes whole, while 1 to 9999 is cut to 100 and ends at 100. Both ends count, so 0 to 1
  // gives two.
  for (Case c : {Case{5, 9, 5, 9}, Case{5, 5, 1, 5}, Case{5, 3, 1, 5}, Case{5, 0, 1, 5},
                 Case{5, 104, 100, 104}, Case{1, 9999, 100, 100}, Case{9990, 9999, 10, 9999},
                 Case{0, 1, 2, 1}}) {
    SCOPED_TRACE(std::to_string(c.issue) + " to " + std::to_string(c.rangeEnd));
    IssueEntry e = MakeEntry("REG", c.issue, 4, 2, 1.5, 3.0, "x");
    std::vector<IssueEntry> out = ExpandIssueRange(e, c.rangeEnd);
    ASSERT_EQ(out.size(), c.count);
    EXPECT_EQ(out.back().issueNumber, c.last);
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].issueNumber, c.issue + i);
      IssueEntry same = out[i];
      same.issueNumber = e.issueNumber;
      EXPECT_EQ(same.type, e.type);
      EXPECT_EQ(same.condition, e.condition);
      EXPECT_EQ(same.quantity, e.quantity);
      EXPECT_EQ(same.cost, e.cost);
      EXPECT_EQ(same.comment, e.comment);
    }
  }
}

// The order of the titles plays no part: 4, 2, 3 still gives 1. With no gap, as in 1 to 4, the
// next number above is taken, and an empty directory starts at 1.
TEST(NewTitleNumberTest, SmallestFreeNumber) {
  struct Case {
    std::vector<uint16_t> present;
    uint16_t expected;
  };
  for (const Case& c :
       {Case{{}, 1}, Case{{1, 2, 4}, 3}, Case{{1, 2, 3, 4}, 5}, Case{{4, 2, 3}, 1}, Case{{2}, 1}}) {
    MemInventory m;
    for (uint16_t n : c.present) m.AddTitle(n, "T" + std::to_string(n));
    EXPECT_EQ(NewTitleNumber(m.inv.directory), c.expected);
  }
}

TEST(NewTitleNumberTest, NumberOfADeletedTitleIsReused) {
  MemInventory m;
  for (uint16_t n : {1, 2, 3}) m.AddTitle(n, "T" + std::to_string(n));
  // The edit routine blanks a deleted title's node: number 0, empty name.
  *m.inv.directory.FindByNumber(2) = TitleRecord::Blank();
  EXPECT_EQ(NewTitleNumber(m.inv.directory), 2);
}

// The directory alone would offer 2, the smallest free number. Entries or totals left in the files
// under 2 would then pass to the new title, so each kind of remainder has to make CreateTitle go
// on to 4.
TEST(CreateTitleTest, NumberOfATitleLostFromTitle1IsNotGivenAgain) {
  struct Case {
    const char* what;
    IssueEntry entry;
    bool zeroTotals;
  };
  IssueEntry full = MakeEntry("", 3);
  full.comment = CountedString<60>("signed");
  const Case cases[] = {
      {"short entry and totals", MakeEntry("", 7), false},
      {"full entry, totals gone", full, true},
      {"totals only", MakeEntry("", 9), false},
  };
  for (const Case& c : cases) {
    MemInventory m;
    for (uint16_t n : {1, 2, 3})
      test::StoreNewTitle(m.files, m.inv, n, "T" + std::to_string(n), {c.entry});
    // Zeroed totals leave the commented entry as the only trace of title 2.
    if (c.zeroTotals) WriteTitleTotals(m.files, 2, CurrentTitle{});
    if (std::string_view(c.what) == "totals only") {
      // The entries are gone too; the totals with copies remain.
      m.inv.current = CurrentTitle{};
      m.inv.current.number = 2;
      // The empty list is written first to remove the stored entries. The totals with one copy are
      // written after it, so that they are what remains.
      FreeIssueList(m.inv.issues);
      WriteTitleIssues(m.files, m.inv);
      CurrentTitle t;
      t.copies = 1;
      WriteTitleTotals(m.files, 2, t);
    }
    // TITLE1.NRV lost title 2: the directory no longer has it.
    m.inv.directory.titles().remove_if([](const TitleRecord& t) { return t.titleNumber == 2; });
    m.inv.directory.highestTitleNumber = 3;
    EXPECT_EQ(CreateTitle(m.files, m.inv, "NEW"), 4) << c.what;
  }
}

// This CreateTitle takes no files and goes by the directory alone: 3 fills the gap between 2 and
// 4, then 5 follows the highest number and becomes the new highest. A new title has no records
// yet, which -1 marks in firstShort, firstFull and firstLine.
TEST(CreateTitleTest, InsertsInNameOrderAtOnce) {
  MemInventory m;
  m.AddTitle(1, "BATMAN");
  m.AddTitle(2, "SUPERMAN");
  m.AddTitle(4, "ZORRO");
  EXPECT_EQ(CreateTitle(m.inv, "FLASH"), 3);
  EXPECT_EQ(m.inv.directory.FindTitleByName("FLASH"), 3);
  std::vector<std::string> names;
  for (const TitleRecord& t : m.inv.directory) names.push_back(t.name.str());
  EXPECT_EQ(names, (std::vector<std::string>{"BATMAN", "FLASH", "SUPERMAN", "ZORRO"}));
  const TitleRecord* t = m.inv.directory.FindByNumber(3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->firstShort, -1);
  EXPECT_EQ(t->firstFull, -1);
  EXPECT_EQ(t->firstLine, -1);
  EXPECT_EQ(CreateTitle(m.inv, "HULK"), 5);
  EXPECT_EQ(m.inv.directory.highestTitleNumber, 5);
}

TEST(StoreNewIssuesTest, TitleByTitleInAscendingNumberThenDirectory) {
  MemInventory m;
  m.AddTitle(1, "B TITLE");
  m.AddTitle(2, "A TITLE");
  NewIssueList list;
  auto add = [&](uint16_t title, IssueEntry e) {
    e.titleNumber = title;
    list.Insert(e);
  };
  add(2, MakeEntry("REG", 7));
  add(1, MakeEntry("REG", 3, 2, 2, 1.0, 5.0));
  add(2, MakeEntry("ANN", 1, 3, 1, 2.0, 4.0, "signed"));
  std::vector<uint16_t> seen;
  // The callback gets the title once for each entry here, so title 2 with its two entries comes
  // twice. Numbers decide the order, not names: B TITLE is number 1 and goes first.
  StoreNewIssues(m.files, m.inv, list, [&](uint16_t t) { seen.push_back(t); });
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 2, 2}));

  std::vector<IssueEntry> one = m.Load(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].issueNumber, 3);
  EXPECT_EQ(m.inv.current.copies, 2u);
  std::vector<IssueEntry> two = m.Load(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].type.str(), "ANN");
  EXPECT_EQ(two[0].comment.str(), "signed");
  EXPECT_EQ(two[1].type.str(), "REG");
  // The directory was rewritten: it loads again with the chain heads set.
  TitleDirectory dir;
  DatabaseTotals totals;
  LoadDirectory(m.files, dir, totals);
  // Two copies of title 1 and one for each entry of title 2 make 4. The entry without a comment
  // sets firstShort, the signed one firstFull.
  EXPECT_EQ(totals.copies, 4u);
  ASSERT_NE(dir.FindByNumber(2), nullptr);
  EXPECT_NE(dir.FindByNumber(2)->firstShort, -1);
  EXPECT_NE(dir.FindByNumber(2)->firstFull, -1);
  EXPECT_EQ(dir.titles().front().name.str(), "A TITLE");
}

TEST(StoreNewIssuesTest, EqualEntriesMergeUnlessKeptApart) {
  for (bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "kept apart" : "merged");
    MemInventory m;
    m.inv.keepEqualEntriesApart = apart;
    m.AddTitle(1, "X");
    NewIssueList list;
    IssueEntry a = MakeEntry("REG", 5, 2, 2, 1.0, 3.0);
    IssueEntry b = MakeEntry("REG", 5, 2, 3, 2.0, 4.0);
    a.titleNumber = b.titleNumber = 1;
    list.Insert(a);
    list.Insert(b);
    StoreNewIssues(m.files, m.inv, list, nullptr);
    std::vector<IssueEntry> got = m.Load(1);
    if (apart) {
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0].quantity + got[1].quantity, 5);
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].quantity, 5);
      // The merged cost is weighted by quantity: (2 x 1.00 + 3 x 2.00) / 5 = 1.60. The expected
      // figure goes through Real48 as well, since the stored one has been rounded to that format.
      EXPECT_DOUBLE_EQ(got[0].cost.ToDouble(), Real48::FromDouble(1.6).ToDouble());
    }
    EXPECT_EQ(m.inv.current.copies, 5u);
  }
}

// Issue 2 has to land between the stored 1 and 3, so the stored entries must be loaded before the
// new one goes in. Writing the new list alone would lose them.
TEST(StoreNewIssuesTest, NewEntriesJoinTheStoredOnes) {
  MemInventory m;
  m.AddTitle(1, "X");
  m.Store(1, {MakeEntry("REG", 1), MakeEntry("REG", 3)});
  NewIssueList list;
  IssueEntry e = MakeEntry("REG", 2);
  e.titleNumber = 1;
  list.Insert(e);
  StoreNewIssues(m.files, m.inv, list, nullptr);
  std::vector<uint16_t> issues;
  for (const IssueEntry& x : m.Load(1)) issues.push_back(x.issueNumber);
  EXPECT_EQ(issues, (std::vector<uint16_t>{1, 2, 3}));
}

TEST(StoreNewIssuesTest, SeveralTitlesWriteWhatTitleByTitleSavesWrote) {
  // Titles whose records lie mixed in both files, with free records left
  // between them by deleted entries.
  MemInventory m;
  for (uint16_t t = 1; t <= 4; ++t) m.AddTitle(t, std::string(1, static_cast<char>('A' + t)));
  for (uint16_t round = 0; round < 3; ++round)
    for (uint16_t t = 1; t <= 4; ++t)
      m.Store(t, {MakeEntry("", static_cast<uint16_t>(10 * round + 1)),
                  MakeEntry("", static_cast<uint16_t>(10 * round + 2), 3, 1, 1.0, 2.0, "c")});
  m.inv.current.number = 2;
  LoadTitleIssues(m.files, m.inv);
  int k = 0;
  // Every second entry, from the first on, gets the deleted mark, and the write that follows
  // leaves their records free for the new entries.
  for (IssueEntry& e : m.inv.issues)
    if (k++ % 2 == 0) e.type = CountedString<7>(kDeletedMark);
  WriteTitleIssues(m.files, m.inv);
  RewriteDirectory(m.files, m.inv);

  NewIssueList list;
  for (uint16_t t : {1, 2, 4})
    for (uint16_t i : {5, 15, 40}) {
      IssueEntry e = MakeEntry("", i, 2, 1, 1.5, 2.5, i == 15 ? "new" : "");
      e.titleNumber = t;
      list.Insert(e);
    }
  const std::vector<std::string_view> leaves = {kMain1File, kMain2File, kTitle1File, kTitle2File};
  std::map<std::string_view, std::vector<uint8_t>> before, separate;
  for (std::string_view leaf : leaves) before[leaf] = m.Bytes(leaf);
  // The memory side is copied together with the file bytes, since the directory holds the chain
  // heads that point into those files. Restoring one without the other would leave them out of
  // step.
  const Inventory start = m.inv;

  // Title by title, each write reading the files for its slots.
  uint16_t current = 0;
  // Works because the list keeps each title's entries together: a change of number writes the
  // finished title and loads the next. 0 means that no title is open yet, and the last one is
  // written after the loop.
  for (const IssueEntry& e : list) {
    if (e.titleNumber != current) {
      if (current != 0) WriteTitleIssues(m.files, m.inv);
      current = m.inv.current.number = e.titleNumber;
      LoadTitleIssues(m.files, m.inv);
    }
    InsertIssue(m.inv.issues, e, false, false);
  }
  WriteTitleIssues(m.files, m.inv);
  RewriteDirectory(m.files, m.inv);
  for (std::string_view leaf : leaves) separate[leaf] = m.Bytes(leaf);

  for (std::string_view leaf : leaves) m.WriteBytes(leaf, before[leaf]);
  m.inv = start;
  StoreNewIssues(m.files, m.inv, list, nullptr);
  for (std::string_view leaf : leaves) EXPECT_EQ(m.Bytes(leaf), separate[leaf]) << leaf;
  // If the saves had changed nothing, the comparison above would prove nothing.
  ASSERT_NE(before[kMain1File], separate[kMain1File]);
  ASSERT_NE(before[kMain2File], separate[kMain2File]);
}

// --- The flow on the screen

using test::FlowFixture;

// One entry typed into the add-mode form and accepted: TYPE, ISSUE, TO,
// CONDITION (left at its 2), N/MINT (empty), VALUE, COST, QUANTITY.
void TypeEntry(FlowFixture& f, std::string_view type, std::string_view issue, std::string_view to,
               std::string_view quantity = "2") {
  f.h.Type(type).Key(key::kTab).Type(issue).Key(key::kTab).Type(to).Key(key::kTab);
  f.h.Key(key::kTab).Key(key::kTab).Type("3").Key(key::kTab).Type("1").Key(key::kTab);
  f.h.Type(quantity).Key(key::kTab).Key(key::kF10);
}
// No is the default, so it takes Enter alone. Answers must be queued in the order the flow asks
// its questions, as a key goes to whatever reads next.
void Answer(FlowFixture& f, bool yes) {
  if (yes) f.h.Type("Y");
  f.h.Key(key::kEnter);
}

std::vector<uint16_t> Issues(const std::vector<IssueEntry>& entries) {
  std::vector<uint16_t> out;
  for (const IssueEntry& e : entries) out.push_back(e.issueNumber);
  return out;
}

TEST(AddNewIssuesFlowTest, EscapeAtTheFirstTitleWritesNothing) {
  FlowFixture f;
  f.AddTitle(1, "X");
  std::vector<uint8_t> title1 = f.mem.Bytes(kTitle1File);
  std::vector<uint8_t> main1 = f.mem.Bytes(kMain1File);
  f.h.Key(key::kEsc);
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_EQ(f.mem.Bytes(kTitle1File), title1);
  EXPECT_EQ(f.mem.Bytes(kMain1File), main1);
  EXPECT_FALSE(f.Saw("Enter more information (y/n)? "));
}

TEST(AddNewIssuesFlowTest, RangeGivesOneEntryPerIssue) {
  struct Case {
    const char* to;
    std::vector<uint16_t> issues;
  };
  for (const Case& c : {Case{"9", {5, 6, 7, 8, 9}}, Case{"5", {5}}, Case{"", {5}}}) {
    SCOPED_TRACE(c.to);
    FlowFixture f;
    f.AddTitle(1, "X");
    f.h.Type("X").Key(key::kEnter);
    TypeEntry(f, "reg", "5", c.to);
    Answer(f, true);   // Data above correct
    Answer(f, false);  // Enter more information
    AddNewIssues(f.prog);
    EXPECT_EQ(f.h.script().Left(), 0u);
    std::vector<IssueEntry> got = f.Load(1);
    EXPECT_EQ(Issues(got), c.issues);
    for (const IssueEntry& e : got) {
      EXPECT_EQ(e.type.str(), "REG");
      EXPECT_EQ(e.quantity, 2);
      EXPECT_EQ(e.condition, 2);
      EXPECT_EQ(e.value.ToDouble(), 3.0);
      EXPECT_EQ(e.cost.ToDouble(), 1.0);
    }
    // Each issue of the range has the typed quantity 2, so 5 to 9 gives 10 copies. The entry
    // remembered is the last of the range, here 9.
    EXPECT_EQ(f.OnDisk(1).current.copies, 2 * c.issues.size());
    EXPECT_EQ(f.prog.lastTitleName.str(), "X");
    EXPECT_EQ(f.prog.form.lastEntry.issueNumber, c.issues.back());
  }
}

TEST(AddNewIssuesFlowTest, EscapeAtALaterTitleAsksAgain) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.h.Type("X").Key(key::kEnter);
  TypeEntry(f, "REG", "5", "");
  Answer(f, true);
  Answer(f, true);  // more
  // Once an entry has been accepted, Escape at the title does not end the flow: the title is asked
  // for again and issue 5 is kept.
  f.h.Key(key::kEsc);
  f.h.Type("X").Key(key::kEnter);
  TypeEntry(f, "REG", "6", "");
  Answer(f, true);
  Answer(f, false);
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_EQ(Issues(f.Load(1)), (std::vector<uint16_t>{5, 6}));
}

TEST(AddNewIssuesFlowTest, NotConfirmedEntryIsTypedAgain) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.h.Type("X").Key(key::kEnter);
  TypeEntry(f, "REG", "5", "");
  Answer(f, false);  // not correct: the form again, with its values
  // The form opens with the typed values: Tab goes on to ISSUE, Del takes out the 5 and 7 replaces
  // it. Only 7 may be stored, so the rejected entry must not have reached the list.
  f.h.Key(key::kTab).Key(key::kDel).Type("7").Key(key::kF10);
  Answer(f, true);
  Answer(f, false);
  AddNewIssues(f.prog);
  EXPECT_EQ(Issues(f.Load(1)), (std::vector<uint16_t>{7}));
}

// The questions in the bottom box, each at its column of row 24; the box
// runs from row 23 to 25 with frame style 3.
TEST(AddNewIssuesFlowTest, QuestionsStandInTheBottomBox) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.h.Type("X").Key(key::kEnter);
  TypeEntry(f, "REG", "5", "");
  Answer(f, true);
  Answer(f, false);
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_TRUE(f.SawAt(26, 24, "Data above correct (y/n)? "));
  EXPECT_TRUE(f.SawAt(24, 24, "Enter more information (y/n)? "));
  const ScreenImage* more = nullptr;
  for (const ScreenImage& s : f.screens) {
    // Column 24 is index 23 in the row's text, and the question is 30 characters long. The pointer
    // refers into f.screens, so it is good only while that vector does not grow. The last matching
    // screen wins.
    if (s.RowText(24).compare(23, 30, "Enter more information (y/n)? ") == 0) more = &s;
  }
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->At(1, 23).ch, 214);
  EXPECT_EQ(more->At(80, 25).ch, 189);
  EXPECT_EQ(more->At(1, 24).ch, 186);
  EXPECT_EQ(more->At(24, 24).attr, Attr(kWhite, kBlack));
}

// The processing window as the files are worked on: the screen filled with
// character 176, the framed window, its line, and the title in quotes in
// place of "Initializing".
TEST(AddNewIssuesFlowTest, ProcessingWindowNamesEachTitle) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.AddTitle(2, "A LONGER NAME");
  // Typed in the reverse of their numbers: A LONGER NAME is title 2, but X, title 1, has to be
  // processed first.
  for (const char* title : {"A LONGER NAME", "X"}) {
    f.h.Type(title).Key(key::kEnter);
    TypeEntry(f, "REG", "5", "");
    Answer(f, true);
    Answer(f, std::string_view(title) != "X");
  }
  std::vector<ScreenImage> seen;
  // Takes a picture of the screen whenever MAIN_1 is opened, in either spelling, since the window
  // is there only while the files are worked on.
  f.snoop.onOpen = [&](const std::string& path) {
    if (path.find("main_1") != std::string::npos || path.find("MAIN_1") != std::string::npos) {
      seen.push_back(f.h.screen().Image());
    }
  };
  AddNewIssues(f.prog);
  f.snoop.onOpen = nullptr;
  EXPECT_EQ(f.h.script().Left(), 0u);
  ASSERT_FALSE(seen.empty());
  auto inWindow = [](const ScreenImage& s, int row) {
    // 47 characters from index 16 are columns 17 to 63, which lie between the frame's sides at 16
    // and 64.
    std::string t = s.RowText(row).substr(16, 47);  // columns 17 to 63
    size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  const ScreenImage& first = seen.front();
  EXPECT_EQ(first.At(1, 1).ch, 176);
  EXPECT_EQ(first.At(1, 1).attr, Attr(kWhite, kBlue));
  EXPECT_EQ(first.At(80, 25).ch, 176);
  EXPECT_EQ(first.At(16, 10).ch, 213);  // frame style 4
  EXPECT_EQ(first.At(64, 16).ch, 190);
  EXPECT_EQ(first.At(65, 11).ch, 219);  // its shadow
  EXPECT_EQ(first.At(17, 12).ch, 205);
  EXPECT_EQ(first.At(63, 12).ch, 205);
  EXPECT_EQ(inWindow(first, 11), "Processing new data...");
  EXPECT_EQ(inWindow(first, 14), "-=*=- Initializing -=*=-");
  EXPECT_EQ(first.At(40, 11).attr, Attr(kWhite, kBlack));
  std::vector<std::string> names;
  for (const ScreenImage& s : seen) {
    std::string n = inWindow(s, 14);
    if (names.empty() || names.back() != n) names.push_back(n);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"-=*=- Initializing -=*=-", "\"X\"", "\"A LONGER NAME\""}));
}

// The entry remembered for F9 is the last one typed, not the blank entry
// of a title whose form was left with Escape.
TEST(AddNewIssuesFlowTest, EscapedFormKeepsTheLastEntry) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.h.Type("X").Key(key::kEnter);
  TypeEntry(f, "REG", "5", "");
  Answer(f, true);
  Answer(f, true);  // more
  // Escape in the form, unlike Escape at the title, leads to the question about more information,
  // hence the answer that follows.
  f.h.Type("X").Key(key::kEnter).Key(key::kEsc);
  Answer(f, false);
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_EQ(f.prog.form.lastEntry.type.str(), "REG");
  EXPECT_EQ(f.prog.form.lastEntry.issueNumber, 5);
  EXPECT_EQ(Issues(f.Load(1)), (std::vector<uint16_t>{5}));
}

TEST(AddNewIssuesFlowTest, NoConfirmModeAsksNoConfirmation) {
  FlowFixture f;
  f.prog.noConfirmMode = 'Y';
  f.AddTitle(1, "X");
  f.h.Type("X").Key(key::kEnter);
  TypeEntry(f, "REG", "5", "");
  Answer(f, false);  // Enter more information
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_FALSE(f.Saw("Data above correct"));
  EXPECT_EQ(Issues(f.Load(1)), (std::vector<uint16_t>{5}));
}

TEST(AddNewIssuesFlowTest, EqualEntriesMergeOnProcessing) {
  // S keeps the two equal entries apart with quantity 2 each, while A merges them into one of 2 +
  // 2 = 4.
  for (char setting : {'A', 'S'}) {
    SCOPED_TRACE(setting);
    FlowFixture f;
    f.prog.pointer.KeepEqualEntriesApart = setting;
    f.AddTitle(1, "X");
    for (int i = 0; i < 2; ++i) {
      f.h.Type("X").Key(key::kEnter);
      TypeEntry(f, "REG", "5", "");
      Answer(f, true);
      Answer(f, i == 0);
    }
    AddNewIssues(f.prog);
    std::vector<IssueEntry> got = f.Load(1);
    ASSERT_EQ(got.size(), setting == 'S' ? 2u : 1u);
    EXPECT_EQ(got.front().quantity, setting == 'S' ? 2 : 4);
  }
}

TEST(AddNewIssuesFlowTest, NewTitleTakesTheSmallestFreeNumber) {
  FlowFixture f;
  f.AddTitle(1, "A");
  f.AddTitle(2, "B");
  f.AddTitle(4, "D");
  // 3 is the gap between 2 and 4, so NEW takes it and E, coming later, gets 5. The description
  // dialog comes only for a new title, after the confirmation and before the question about more.
  f.h.Type("new").Key(key::kEnter);
  TypeEntry(f, "REG", "1", "");
  Answer(f, true);
  f.h.Type("first line").Key(key::kF10);  // the new title's description
  Answer(f, true);
  // The new title is offered at once: its name is found, no second title.
  f.h.Type("NEW").Key(key::kEnter);
  TypeEntry(f, "REG", "2", "");
  Answer(f, true);
  Answer(f, true);
  f.h.Type("E").Key(key::kEnter);
  TypeEntry(f, "REG", "1", "");
  Answer(f, true);
  f.h.Key(key::kEsc);  // E's description: none
  Answer(f, false);
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  Inventory disk = f.OnDisk(3);
  EXPECT_EQ(disk.directory.FindTitleByName("NEW"), 3);
  EXPECT_EQ(disk.directory.FindTitleByName("E"), 5);
  EXPECT_EQ(Issues({disk.issues.begin(), disk.issues.end()}), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(disk.description[0].str(), "first line");
  EXPECT_EQ(disk.directory.FindByNumber(5)->firstLine, -1);
}

// TITLE3.NRV of description lines, one (owner, text) per record.
std::vector<uint8_t> Title3Bytes(const std::vector<std::pair<uint16_t, std::string>>& lines) {
  std::vector<uint8_t> out(lines.size() * TitleDescriptionLine::kSize);
  for (size_t i = 0; i < lines.size(); ++i) {
    TitleDescriptionLine l;
    l.titleNumber = lines[i].first;
    l.text.Assign(lines[i].second);
    l.EncodeTo(out.data() + i * TitleDescriptionLine::kSize);
  }
  return out;
}

// Takes in the whole directory, so a file left behind makes two results differ just as a changed
// one does.
std::map<std::string, std::vector<uint8_t>> DataBytes(FlowFixture& f) {
  std::map<std::string, std::vector<uint8_t>> out;
  std::vector<DirEntry> entries;
  f.mem.fs->ListDirectory("/data", &entries);
  for (const DirEntry& e : entries) out[e.name] = f.mem.Bytes(e.name);
  return out;
}

// ALPHA and BETA (described) with entries, DELTA; TITLE3 also holds a blank
// record between BETA's lines and a line left by a title 3 no longer there.
void DescribedStock(FlowFixture& f) {
  f.AddTitle(1, "ALPHA");
  f.AddTitle(2, "BETA");
  f.AddTitle(4, "DELTA");
  f.Store(1, {MakeEntry("REG", 1, 2, 2, 1.0, 3.0)});
  f.Store(2, {MakeEntry("REG", 4, 2, 2, 1.0, 3.0)});
  f.mem.WriteBytes(kTitle3File,
                   Title3Bytes({{0, ""}, {2, "Beta one"}, {0, ""}, {3, "lost"}, {2, "Beta two"}}));
  StoreFirstLine(f.prog.directory(), f.prog.current(), 2, 1);
  RewriteDirectory(f.prog.files(), f.prog.inv);
}

// The add as it was made while each new title's description had a save of
// its own at its dialog, through the same store calls in the same order.
void AddInSeparateSaves(FlowFixture& f, const std::vector<test::AddStep>& steps) {
  Inventory& inv = f.prog.inv;
  NewIssueList list;
  for (const test::AddStep& s : steps) {
    IssueEntry e = MakeEntry("REG", s.issue, 2, 2, 1.0, 3.0);
    e.titleNumber = inv.directory.FindTitleByName(s.name);
    // 0 means that no title has this name yet. An earlier step may have created it, so the second
    // NEW step finds number 3 and adds only an entry.
    if (e.titleNumber == 0) {
      e.titleNumber = CreateTitle(f.prog.files(), inv, s.name);
      inv.current.firstLine = -1;
      if (!s.description.empty()) {
        DescriptionLines lines{};
        for (size_t i = 0; i < s.description.size(); ++i) lines[i].Assign(s.description[i]);
        // The description lines are stored once Commit is through, but the link to them stays in
        // memory until StoreNewIssues rewrites the directory.
        Save save(f.prog.files());
        const int32_t first = WriteDescription(f.prog.files(), e.titleNumber, lines);
        StoreFirstLine(inv.directory, inv.current, e.titleNumber, static_cast<int16_t>(first));
        save.Commit();
      }
    }
    list.Insert(e);
  }
  inv.keepEqualEntriesApart = f.prog.pointer.KeepEqualEntriesApart == 'S';
  StoreNewIssues(f.prog.files(), inv, list, {});
}

TEST(AddNewIssuesFlowTest, NewTitlesWithDescriptionsWriteWhatSeparateSavesWrote) {
  // Two described new titles (the second placed after the first), one
  // without, and entries under old and just created titles.
  const std::vector<test::AddStep> steps = {
      {"NEW", 1, true, {"Golden age", "", "box 3"}},
      {"ALPHA", 7, false, {}},
      {"ZED", 2, true, {"One line"}},
      {"NEW", 2, false, {}},
      {"QUIET", 1, true, {}},
  };
  std::map<std::string, std::vector<uint8_t>> separate;
  {  // one headless screen at a time
    FlowFixture f;
    DescribedStock(f);
    AddInSeparateSaves(f, steps);
    separate = DataBytes(f);
  }
  FlowFixture f;
  DescribedStock(f);
  test::QueueAdd(f.h, steps);
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_EQ(DataBytes(f), separate);
  Inventory disk = f.OnDisk(3);
  // NEW gets 3 although TITLE3.NRV still holds a line of an earlier title 3. Stored entries or
  // totals keep a number from being given again, as the CreateTitle test above shows, but a
  // leftover description line does not.
  ASSERT_EQ(disk.directory.FindTitleByName("NEW"), 3);
  EXPECT_EQ(disk.description[2].str(), "box 3");
  EXPECT_EQ(disk.directory.FindByNumber(5)->firstLine, 5);  // ZED after NEW's three
  EXPECT_EQ(disk.directory.FindByNumber(6)->firstLine, -1);
}

// A full TITLE3.NRV: the first new title's lines take the last records a
// description can start at, so the second finds no room at its own dialog.
// Both titles and their entries are stored all the same.
TEST(AddNewIssuesFlowTest, NoRoomForADescriptionIsToldAtItsDialog) {
  FlowFixture f;
  f.AddTitle(1, "ALPHA");
  f.mem.WriteBytes(kTitle3File, Title3Bytes(std::vector<std::pair<uint16_t, std::string>>(
                                    INT16_MAX, {1, "full"})));
  test::QueueAdd(f.h, {{"NEW", 1, true, {"fits", "just"}}, {"ZED", 1, true, {"no room"}, true}});
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  Inventory disk = f.OnDisk(2);
  // The file holds records 0 to 32766, so NEW's two lines become 32767 and 32768. A start has to
  // fit an int16_t, whose largest value is 32767. The next record, 32769, is past it, so ZED gets
  // no description.
  EXPECT_EQ(disk.directory.FindByNumber(2)->firstLine, INT16_MAX);
  EXPECT_EQ(disk.description[1].str(), "just");
  EXPECT_EQ(disk.directory.FindByNumber(3)->firstLine, -1);
  EXPECT_EQ(Issues(f.Load(3)), (std::vector<uint16_t>{1}));
  EXPECT_EQ(f.mem.Bytes(kTitle3File).size(), (INT16_MAX + 2u) * TitleDescriptionLine::kSize);
  // Told before the last "Enter more information", not when processing.
  size_t told = f.screens.size();
  size_t lastAsked = 0;
  for (size_t i = 0; i < f.screens.size(); ++i) {
    for (int row = 1; row <= f.screens[i].rows; ++row) {
      const std::string text = f.screens[i].RowText(row);
      if (text.find("No room for another description") != std::string::npos && told > i) told = i;
      if (text.find("Enter more information") != std::string::npos) lastAsked = i;
    }
  }
  EXPECT_LT(told, lastAsked);
}

TEST(AddNewIssuesFlowTest, DeleteMarkIsNoTitleName) {
  FlowFixture f;
  // The name is refused with a message that a key takes down. The flow is then back at its first
  // title with nothing typed, where Escape ends it.
  f.h.Type("*DELETE").Key(key::kEnter);
  f.h.Key(' ');  // the message
  f.h.Key(key::kEsc);
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_TRUE(f.Saw("That name marks deleted titles"));
  EXPECT_EQ(f.prog.directory().size(), 0u);
}

TEST(AddNewIssuesFlowTest, MoreThan150EntriesEndTheFlow) {
  FlowFixture f;
  f.AddTitle(1, "X");
  // 100 + 50 range entries, then one more question passes the limit.
  const char* ranges[][2] = {{"1", "100"}, {"101", "150"}, {"151", ""}};
  for (auto& r : ranges) {
    f.h.Type("X").Key(key::kEnter);
    TypeEntry(f, "REG", r[0], r[1], "1");
    Answer(f, true);
    Answer(f, true);  // yes, but the third counts as no
  }
  f.h.Key(key::kEsc);  // help topic 14
  AddNewIssues(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_TRUE(f.SawTopic(kTopicTooManyEntries));
  // All 151 are stored: the limit ends the typing but drops nothing. 100 + 50 = 150 is still
  // allowed, which is why a third round can be typed at all.
  EXPECT_EQ(f.Load(1).size(), 151u);
}

TEST(AddNewIssuesFlowTest, FailedProcessingEndsWithTheRuntimeError) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.h.Type("X").Key(key::kEnter);
  TypeEntry(f, "REG", "5", "");
  Answer(f, true);
  Answer(f, false);
  // Set only now, so that adding the title above could still write. All keys are used up before
  // the error, so it comes from the processing after the last answer.
  f.fault.FailFrom(FsCall::kWrite, 1, kErrWriteFailed);
  EXPECT_THROW(AddNewIssues(f.prog), RuntimeError);
  EXPECT_EQ(f.h.script().Left(), 0u);
}

}  // namespace
}  // namespace norva
