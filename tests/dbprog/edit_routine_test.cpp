/*
 * Tests the title editor in parts and then as whole sessions on a headless screen. A flow test
 * stores titles and entries in in-memory files, queues the keys and only then calls EditRoutine,
 * which reads them from the script. What was shown comes from f.screens, copied at each key read;
 * what was saved is read back through Load and OnDisk. A script that runs dry throws and Left() of
 * 0 means no key remained, so together they pin how many keys a session takes.
 */
#include "dbprog/edit_routine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dbprog/title_description.h"
#include "screen/keys.h"
#include "tests/dbprog/flow_fixture.h"
#include "tests/dbprog/inventory_fixture.h"

namespace norva {
namespace {

using test::MakeEntry;

// With d rows on each side of the current entry the list takes 2d + 1 rows from row 2 on: d 10
// ends it at row 22 of 25, d 20 at row 42 of 43.
TEST(EditRoutineGeometryTest, HalfHeightPerScreenRows) {
  EXPECT_EQ(HalfHeight(25), 10);
  EXPECT_EQ(HalfHeight(43), 20);
  EXPECT_EQ(HalfHeight(50), 23);
}

// A page is d + 1 entries and the result is held within 1 to count: with d 10, Page Down from 1 of
// 50 gives 12, while from 5 of 12 it would give 16 and stops at 12.
TEST(MovePositionTest, BrowseKeys) {
  struct Case {
    int key, position, count, d, expected;
  };
  const Case cases[] = {
      {key::kPgDn, 5, 12, 10, 12},
      {key::kPgUp, 12, 12, 10, 1},
      {key::kPgDn, 1, 50, 10, 12},
      {key::kPgUp, 30, 50, 10, 19},
      {key::kPgDn, 1, 700, 23, 25},
      {key::kDown, 12, 12, 10, 12},
      {key::kDown, 3, 12, 10, 4},
      {key::kMouseDown, 3, 12, 10, 4},
      {key::kUp, 1, 12, 10, 1},
      {key::kMouseUp, 4, 12, 10, 3},
      {key::kHome, 9, 12, 10, 1},
      {key::kEnd, 2, 12, 10, 12},
      {'Q', 5, 12, 10, 5},
      {key::kLeft, 5, 12, 10, 5},
      // An empty title has no current entry: nothing moves.
      {key::kEnd, 1, 0, 10, 1},
      {key::kDown, 1, 0, 10, 1},
      {key::kUp, 1, 0, 23, 1},
      {key::kPgDn, 1, 0, 23, 1},
      {key::kHome, 1, 0, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + " from " + std::to_string(c.position) + " of " +
                 std::to_string(c.count));
    EXPECT_EQ(MovePosition(c.key, c.position, c.count, c.d), c.expected);
  }
}

// Of 705 entries the first five are dropped, so slot 1 holds issue 6. Slots outside 1 to count
// answer null; at position 700 with d 23 the drawing asks for slots up to 723.
TEST(EntryTableTest, TakesTheLast700AndAnswersEveryReachableSlot) {
  IssueList list;
  for (int i = 1; i <= 705; ++i) {
    IssueEntry e = MakeEntry("REG", static_cast<uint16_t>(i));
    e.titleNumber = 1;
    list.entries().push_back(e);
  }
  EntryTable table;
  table.Fill(list);
  EXPECT_TRUE(table.truncated());
  ASSERT_EQ(table.count(), 700);
  EXPECT_EQ(table.position, 1);
  ASSERT_NE(table.At(1), nullptr);
  EXPECT_EQ(table.At(1)->issueNumber, 6);
  EXPECT_EQ(table.At(700)->issueNumber, 705);
  // Drawing reaches position +- d on the tallest screen.
  for (int n : {0, -23, 701, 723}) EXPECT_EQ(table.At(n), nullptr) << n;
  // The table refers to the list's own entries: an edit reaches the list.
  table.At(700)->quantity = 9;
  EXPECT_EQ(list.back().quantity, 9);
}

// Position stays 1 while count is 0, so the position alone does not prove there is an entry:
// At(position) must be tested for null.
TEST(EntryTableTest, EmptyTitleHasNoCurrentEntry) {
  IssueList list;
  EntryTable table;
  table.Fill(list);
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.position, 1);
  EXPECT_FALSE(table.truncated());
  EXPECT_EQ(table.At(table.position), nullptr);
}

// The quantity shows from 2 up, as in (x3), and is left blank for 1 and 0; condition 0 reads ERR.
// The comment starts after 44 columns, which leaves 36 of the 80, so the 60 letters of the last
// case are cut to 36.
TEST(SummaryLineTest, Layout) {
  struct Case {
    IssueEntry e;
    std::string expected;
  };
  IssueEntry plain = MakeEntry("REG", 12, 2, 3, 1.5, 20.0, "signed");
  IssueEntry single = MakeEntry("2ND PRT", 9999, 14, 1, 99999.99, 0.05);
  IssueEntry longType = MakeEntry("ANNUAL", 0, 1, 255, 0, 12345.6);
  IssueEntry deleted = MakeEntry("*DELETE", 0, 0, 0, 0, 0);
  IssueEntry longComment = MakeEntry("A", 1, 4, 1, 0, 0, std::string(60, 'c'));
  // With title number 0 these lines would come out blank, whatever else the entries hold.
  for (IssueEntry* e : {&plain, &single, &longType, &deleted, &longComment}) e->titleNumber = 7;
  Case cases[] = {
      {plain, "    REG    12     $1.50/   $20.00  NM (x3)  signed"},
      {single, "2ND PRT  9999 $99999.99/    $0.05  CL       "},
      {longType, " ANNUAL     0     $0.00/$12345.60  MNT(x255)"},
      {deleted, "*DELETE     0     $0.00/    $0.00  ERR      "},
      {longComment, "      A     1     $0.00/    $0.00  VF       " + std::string(36, 'c')},
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    expected.resize(80, ' ');
    EXPECT_EQ(SummaryLine(&c.e), expected);
  }
}

TEST(SummaryLineTest, EmptySlotAndTitleZeroAreBlank) {
  IssueEntry blank = MakeEntry("REG", 1);
  blank.titleNumber = 0;
  EXPECT_EQ(SummaryLine(nullptr), std::string(80, ' '));
  EXPECT_EQ(SummaryLine(&blank), std::string(80, ' '));
}

// --- The routine on the screen

using test::FlowFixture;

// Issue numbers run from 1, so in a list of these an entry's issue number is also its position.
// Each counts as one copy with a value of 2.00, which later checks rely on.
std::vector<IssueEntry> Regular(int count) {
  std::vector<IssueEntry> out;
  for (int i = 1; i <= count; ++i) out.push_back(MakeEntry("REG", static_cast<uint16_t>(i)));
  return out;
}

std::vector<uint16_t> Issues(const std::vector<IssueEntry>& entries) {
  std::vector<uint16_t> out;
  for (const IssueEntry& e : entries) out.push_back(e.issueNumber);
  return out;
}

std::string Blank80() { return std::string(80, ' '); }

// At position 1 with d 10 the slots 0 down to -9 are empty, so rows 2 to 11 are blank. Row 12
// shows entry 1, row 22 entry 11, and entry 12 is still below the list.
TEST(EditRoutineFlowTest, ListIsCentredOnTheCurrentEntry) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, Regular(12));
  f.h.Type("X").Key(key::kEnter).Key('x');
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  const ScreenImage& shown = f.screens.back();  // at the key "x"
  std::vector<IssueEntry> entries = f.Load(1);
  for (int row = 2; row <= 11; ++row) EXPECT_EQ(shown.RowText(row), Blank80()) << row;
  EXPECT_EQ(shown.RowText(12), SummaryLine(&entries[0]));
  EXPECT_EQ(shown.RowText(22), SummaryLine(&entries[10]));
  EXPECT_EQ(shown.RowText(1).substr(0, 7), "EDIT: X");
  EXPECT_EQ(shown.RowText(1).substr(59, 16), "POSITION: 1/12  ");
  EXPECT_EQ(shown.At(1, 12).attr, Attr(kYellow, kLightGrey));
  EXPECT_EQ(shown.At(1, 13).attr, Attr(kLightGrey, kBlack));
  EXPECT_EQ(shown.RowText(25),
            "\x11\xd9,(E)dit   (D)elete title   (S)ave   (U)pdate   (X)it edit   (\x18\x19) for "
            "movement ");
  EXPECT_EQ(shown.At(1, 25).attr, Attr(kBlack, kGreen));
  EXPECT_EQ(shown.At(80, 25).attr, Attr(kBlack, kGreen));
  EXPECT_EQ(shown.At(80, 1).attr, Attr(kYellow, kBlue));
  EXPECT_EQ(f.prog.reportMode, 'S');
}

TEST(EditRoutineFlowTest, MonochromeColours) {
  test::HeadlessOptions mono;
  mono.mono = true;
  FlowFixture f(mono);
  f.AddTitle(1, "X");
  f.Store(1, Regular(3));
  f.h.Type("X").Key(key::kEnter).Key('x');
  EditRoutine(f.prog);
  // A monochrome display shows looks only: row 1 in the look of black on
  // green, not in that of the colour display's yellow on blue.
  const ScreenImage& shown = f.screens.back();
  EXPECT_EQ(shown.At(1, 1).attr, MonoCanonical(Attr(kBlack, kGreen)));
  EXPECT_NE(shown.At(1, 1).attr, MonoCanonical(Attr(kYellow, kBlue)));
  EXPECT_EQ(shown.At(80, 1).attr, MonoCanonical(Attr(kBlack, kGreen)));
  EXPECT_EQ(shown.At(1, 12).attr, MonoCanonical(Attr(kBlack, kLightGrey)));
  EXPECT_NE(shown.At(1, 12).attr, MonoCanonical(Attr(kYellow, kLightGrey)));
  EXPECT_EQ(shown.At(1, 13).attr, MonoCanonical(Attr(kLightGrey, kBlack)));
}

TEST(EditRoutineFlowTest, PageKeysStopAtTheEnds) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, Regular(12));
  f.h.Type("X").Key(key::kEnter);
  f.h.Keys({key::kDown, key::kDown, key::kDown, key::kDown, key::kPgDn, key::kPgUp, 'x'});
  EditRoutine(f.prog);
  // A screen is copied when a key is read, before that key acts, so 0 from the end shows the
  // effect of Page Up. Four Downs reach 5, Page Down would give 16 and stops at 12, and Page Up
  // takes off 11.
  auto position = [&](size_t fromEnd) {
    const ScreenImage& s = f.screens[f.screens.size() - 1 - fromEnd];
    return s.RowText(1).substr(69, 5);
  };
  EXPECT_EQ(position(2), "5/12 ");  // before Page Down
  EXPECT_EQ(position(1), "12/12");  // before Page Up
  EXPECT_EQ(position(0), "1/12 ");
}

// With no current entry neither Enter nor E may open the form; an open form would take the keys
// meant for the list, and the final x would not end the routine.
TEST(EditRoutineFlowTest, EmptyTitleIgnoresMovementAndEdit) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, {});
  f.h.Type("X").Key(key::kEnter);
  f.h.Keys({key::kEnd, key::kDown, key::kUp, key::kPgDn, key::kEnter, 'e', 'x'});
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_EQ(f.screens.back().RowText(1).substr(69, 4), "1/0 ");
  EXPECT_EQ(f.screens.back().RowText(12), Blank80());
}

// Edit entry 1: its VALUE becomes 9.
void EditFirstValue(FlowFixture& f) {
  // Enter opens the form on the current entry, the four Tabs lead to VALUE, and after F10 the Y
  // answers "Data above correct". The list must be waiting for a key when this part of the script
  // is reached.
  f.h.Key(key::kEnter);
  f.h.Keys({key::kTab, key::kTab, key::kTab, key::kTab, key::kDel}).Type("9");
  f.h.Key(key::kTab).Key(key::kF10).Type("Y").Key(key::kEnter);
}

// An edit changes the entries in memory only, and the files keep 2.00 until S is confirmed. A bare
// Enter counts as no, so after the first x the change is still pending for either ending.
TEST(EditRoutineFlowTest, LeavingWithChangesAsksFirst) {
  struct Case {
    bool save;
    double valueOnDisk;
  };
  for (Case c : {Case{false, 2.0}, Case{true, 9.0}}) {
    SCOPED_TRACE(c.save ? "saved" : "discarded");
    FlowFixture f;
    f.AddTitle(1, "X");
    f.Store(1, Regular(3));
    f.h.Type("X").Key(key::kEnter);
    EditFirstValue(f);
    f.h.Key('x').Key(key::kEnter);  // "exit anyway?" no: the list stays
    if (c.save) {
      f.h.Key('s').Type("Y").Key(key::kEnter);
    } else {
      f.h.Key('x').Type("Y").Key(key::kEnter);
    }
    EditRoutine(f.prog);
    EXPECT_EQ(f.h.script().Left(), 0u);
    EXPECT_TRUE(f.Saw("Changes have been made, exit anyway? "));
    EXPECT_EQ(f.Load(1).front().value.ToDouble(), c.valueOnDisk);
    EXPECT_EQ(f.OnDisk(1).current.copies, 3u);
  }
}

// Every question and message of the routine at its place on 25 rows.
TEST(EditRoutineFlowTest, QuestionsStandInTheirPlaces) {
  // One session passes through each question and answers no to both the deletion and the save. The
  // change therefore stays pending, the last x has to be confirmed too, and the file still holds
  // 2.00.
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, Regular(2));
  f.h.Type("X").Key(key::kEnter);
  f.h.Key('s').Key(' ');  // no changes yet
  EditFirstValue(f);
  f.h.Key('x').Key(key::kEnter);                                        // exit anyway? no
  f.h.Key('d').Type("Y").Key(key::kEnter).Type("NO").Key(key::kEnter);  // not deleted
  f.h.Key('s').Type("N").Key(key::kEnter);                              // not saved
  f.h.Key('x').Type("Y").Key(key::kEnter);
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  struct Place {
    int col, row;
    const char* text;
  };
  // SawAt compares at the exact column and row, so a text shifted by one column fails. Both
  // deletion questions use the same place, one after the other.
  for (Place p :
       {Place{26, 23, " No changes have been made "}, Place{26, 24, "Data above correct (y/n)? "},
        Place{21, 23, "Changes have been made, exit anyway? "},
        Place{21, 22, "Delete the entire title from your database? "},
        Place{21, 22, "Positive you want to delete title/issue info? "},
        Place{24, 23, "Save new changes back to disk? "}}) {
    EXPECT_TRUE(f.SawAt(p.col, p.row, p.text)) << p.text;
  }
  EXPECT_EQ(f.Load(1).front().value.ToDouble(), 2.0);
}

// A cost below zero (from an older file) is stored as 0 by an edit.
TEST(EditRoutineFlowTest, NegativeCostIsStoredAsZero) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, {MakeEntry("REG", 1, 2, 1, -5.0, 2.0)});
  // Shows that storing keeps the negative cost, so the 0 found at the end comes from the edit.
  ASSERT_EQ(f.Load(1).front().cost.ToDouble(), -5.0);
  f.h.Type("X").Key(key::kEnter);
  // No field is touched here: confirming the form is enough to turn the cost into 0 and to count
  // as a change, or S would not ask its question.
  f.h.Key(key::kEnter).Key(key::kF10).Type("Y").Key(key::kEnter);
  f.h.Key('s').Type("Y").Key(key::kEnter);
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  std::vector<IssueEntry> got = f.Load(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cost.ToDouble(), 0.0);
  EXPECT_EQ(got[0].value.ToDouble(), 2.0);
}

// The message waits for a key, which the space supplies. The x then leaves without a question, and
// the file must be the same byte for byte.
TEST(EditRoutineFlowTest, SaveWithoutChangesSaysSo) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, Regular(2));
  std::vector<uint8_t> main1 = f.mem.Bytes(kMain1File);
  f.h.Type("X").Key(key::kEnter).Key('s').Key(' ').Key('x');
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_TRUE(f.Saw(" No changes have been made "));
  EXPECT_EQ(f.mem.Bytes(kMain1File), main1);
}

// The first question takes a plain Y, the second the whole word YES. Typing "yes" counts as a
// refusal, and since nothing was changed the x leaves at once.
TEST(EditRoutineFlowTest, DeletionNeedsYesInCapitals) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, Regular(2));
  f.h.Type("X").Key(key::kEnter);
  f.h.Key('d').Type("Y").Key(key::kEnter).Type("yes").Key(key::kEnter).Key('x');
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_TRUE(f.Saw("Positive you want to delete title/issue info? "));
  EXPECT_EQ(f.OnDisk(1).directory.FindTitleByName("X"), 1);
  EXPECT_EQ(f.Load(1).size(), 2u);
}

TEST(EditRoutineFlowTest, DeletedTitleLeavesItsNamesakeAndNoRecords) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.AddTitle(2, "X");
  f.Store(1, {MakeEntry("REG", 1), MakeEntry("REG", 2, 2, 1, 1, 2, "note")});
  f.Store(2, Regular(2));
  DescriptionLines d{};
  d[0].Assign("about title 1");
  // WriteDescription returns where the description starts and StoreFirstLine enters that in the
  // directory in memory, so the directory has to be rewritten after both.
  StoreFirstLine(f.prog.directory(), f.prog.current(), 1,
                 static_cast<int16_t>(WriteDescription(f.prog.files(), 1, d)));
  RewriteDirectory(f.prog.files(), f.prog.inv);
  // Set to the title about to go, so that the check for an empty name further down shows the
  // deletion clearing it.
  f.prog.lastTitleName.Assign("X");
  f.h.Type("X").Key(key::kEnter);
  f.h.Key('d').Type("Y").Key(key::kEnter).Type("YES").Key(key::kEnter);
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  Inventory disk = f.OnDisk(1);
  ASSERT_EQ(disk.directory.size(), 1u);
  EXPECT_EQ(disk.directory.front().titleNumber, 2);
  EXPECT_EQ(disk.issues.size(), 0u);
  EXPECT_EQ(disk.current.copies, 0u);
  EXPECT_EQ(disk.totals.copies, 2u);
  EXPECT_EQ(f.Load(2).size(), 2u);
  EXPECT_TRUE(f.prog.lastTitleName.empty());
  // No record of title 1 is left in any file.
  auto owners = [&](std::string_view leaf, size_t size) {
    std::vector<uint8_t> bytes = f.mem.Bytes(leaf);
    std::vector<uint16_t> out;
    for (size_t off = 0; off + size <= bytes.size(); off += size)
      out.push_back(GetU16(&bytes[off]));
    return out;
  };
  for (auto [leaf, size] : {std::pair{kMain1File, IssueShortRecord::kSize},
                            std::pair{kMain2File, IssueFullRecord::kSize},
                            std::pair{kTitle3File, TitleDescriptionLine::kSize}}) {
    for (uint16_t owner : owners(leaf, size)) EXPECT_NE(owner, 1) << leaf;
  }
}

TEST(EditRoutineFlowTest, DeletedEntryLeavesTheChainWhole) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.AddTitle(2, "Y");
  f.Store(1, Regular(5));
  f.h.Type("X").Key(key::kEnter);
  f.h.Key(key::kDown).Key(key::kEnter).Key(key::kF3).Key(key::kF10).Type("Y").Key(key::kEnter);
  f.h.Key('s').Type("Y").Key(key::kEnter);
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  // Title 2 gets its entries only after the deletion, so if they take over the space of the
  // deleted one, a link left pointing there would show up in title 1's list.
  f.Store(2, {MakeEntry("ANN", 1), MakeEntry("ANN", 2)});
  EXPECT_EQ(Issues(f.Load(1)), (std::vector<uint16_t>{1, 3, 4, 5}));
  EXPECT_EQ(Issues(f.Load(2)), (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(f.OnDisk(1).current.copies, 4u);
}

// A terminal of 30 rows cannot hold 43, so the routine stays at 25 even though the extended screen
// is asked for. The current row follows from HalfHeight: 20 + 2 = 22 on 43 rows. Afterwards the
// screen is back at 25.
TEST(EditRoutineFlowTest, TallScreenWhenTheTerminalHoldsIt) {
  struct Case {
    int terminalRows;
    int rows;        // while the routine runs
    int currentRow;  // d + 2
  };
  for (Case c : {Case{50, 50, 25}, Case{43, 43, 22}, Case{30, 25, 12}}) {
    SCOPED_TRACE(c.terminalRows);
    test::HeadlessOptions options;
    options.terminalRows = c.terminalRows;
    FlowFixture f(options);
    f.prog.pointer.extendedScreen = 'Y';
    f.AddTitle(1, "X");
    f.Store(1, Regular(3));
    f.h.Type("X").Key(key::kEnter).Key('x');
    EditRoutine(f.prog);
    const ScreenImage& shown = f.screens.back();
    ASSERT_EQ(shown.rows, c.rows);
    EXPECT_EQ(shown.RowText(c.currentRow), SummaryLine(&f.Load(1)[0]));
    EXPECT_EQ(shown.RowText(c.rows).substr(2, 10), ",(E)dit   ");
    EXPECT_EQ(f.h.screen().Rows(), 25);
  }
}

// The Esc closes the help topic that reports the overflow. Of 701 entries the first is dropped, so
// position 1 shows the second stored entry, index 1.
TEST(EditRoutineFlowTest, MoreThan700EntriesShowTheLast700) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, Regular(701));
  f.h.Type("X").Key(key::kEnter).Key(key::kEsc).Key('x');
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_TRUE(f.SawTopic(kTopicOver700Entries));
  const ScreenImage& shown = f.screens.back();
  EXPECT_EQ(shown.RowText(1).substr(69, 6), "1/700 ");
  EXPECT_EQ(shown.RowText(12), SummaryLine(&f.Load(1)[1]));
}

// The routine must return without reading another key, because the script holds nothing after the
// name.
TEST(EditRoutineFlowTest, UnknownTitleLeavesAtOnce) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.h.Type("NOPE").Key(key::kEnter);
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_EQ(f.prog.directory().FindTitleByName("X"), 1);
}

TEST(EditRoutineFlowTest, FailedSaveEndsWithTheRuntimeError) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, Regular(3));
  f.h.Type("X").Key(key::kEnter);
  f.h.Key(key::kEnter).Keys({key::kTab, key::kTab, key::kTab, key::kTab, key::kDel}).Type("9");
  f.h.Key(key::kTab).Key(key::kF10).Type("Y").Key(key::kEnter);
  f.h.Key('s').Type("Y").Key(key::kEnter);
  // Armed only after the fixture has stored its entries, since writes fail from the next one on
  // and the setup would fail as well.
  f.fault.FailFrom(FsCall::kWrite, 1, kErrWriteFailed);
  try {
    EditRoutine(f.prog);
    ADD_FAILURE() << "the save was reported as done";
  } catch (const RuntimeError& e) {
    // rfind with position 0 tests for a prefix; the text after "at" is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Runtime error 101 at ", 0), 0u) << e.what();
  }
  // With the whole script used up, the error came from the confirmed save and not from an earlier
  // step.
  EXPECT_EQ(f.h.script().Left(), 0u);
}

}  // namespace
}  // namespace norva
