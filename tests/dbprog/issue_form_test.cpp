/*
 * Runs the issue entry form on a headless screen and checks what it leaves behind. A form test
 * fills f.prog.form through PrepareAdd or PrepareEdit, queues its keys in f.h and then calls
 * IssueEntryForm, which reads that queue until a key ends the form. Results come from f.prog.form,
 * the end key and the beep counts. The form's window is gone once the call returns, so painted
 * text is caught in an OnRead callback, which has to be set before the call. The first three tests
 * call the range, value and money functions directly, without a screen.
 */
#include "dbprog/issue_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/dbprog/program_fixture.h"

namespace norva {
namespace {

using test::ProgramFixture;

constexpr int kRows = 25;
// Rows are counted up from the bottom, because the form sits against it: on 25 rows TYPE and ISSUE
// stand on row 14 and CONDITION on row 16, while on 50 rows TYPE is on row 39.
constexpr int kIssueRow = kRows - 11;
constexpr int kConditionRow = kRows - 9;

// The entry as adding new issues prepares it: empty type, grade NM.
void PrepareAdd(ProgramFixture& f) {
  f.prog.currentTitleName = CountedString<40>("SPAWN");
  // No quantity is set here. F10 does not accept a new entry without one, so a test that ends an
  // add with F10 has to get a quantity in first.
  IssueEntry e;
  e.condition = 2;
  f.prog.form.workEntry = e;
  f.prog.form.nearMintValue = 0;
  // Zero means that no run is entered and the entry is a single issue.
  f.prog.form.rangeEnd = 0;
}

// The values differ from those of an empty entry, so that a clear, a restore or a copy shows up in
// the comparisons.
IssueEntry StoredEntry() {
  IssueEntry e;
  e.titleNumber = 4;
  e.type.Assign("2ND PRT");
  e.issueNumber = 12;
  e.condition = 1;
  e.quantity = 3;
  e.cost = Real48::FromDouble(2.5);
  e.value = Real48::FromDouble(8);
  e.comment.Assign("signed");
  // One creator number per slot, 0 for no credit. Slot 0 is WRITER and slot 3 is PENCIL1; the
  // numbers 3 and 4 are the two names PrepareEdit adds, shown as Jack Kirby and Stan Lee.
  e.creators = {3, 0, 0, 4, 0, 0, 0};
  return e;
}

void PrepareEdit(ProgramFixture& f) {
  f.AddCreators({"Kirby, Jack", "Lee, Stan"});
  f.prog.currentTitleName = CountedString<40>("SPAWN");
  // F2 restores from editedEntry, while the form makes its changes in workEntry. Both start out
  // equal, so any difference after the call is the form's doing.
  f.prog.form.editedEntry = StoredEntry();
  f.prog.form.workEntry = StoredEntry();
  f.prog.form.nearMintValue = 0;
}

TEST(IssueRangeTest, ToField) {
  struct Case {
    uint16_t issue, rangeEnd;
    RangeCheck expected;
  };
  // A run holds at most 100 issues, both ends counted: 5 to 104 is 104 - 5 + 1 = 100 and passes, 5
  // to 105 is 101 and does not. The same limit lets 0 to 99 through and stops 0 to 100. An end
  // equal to the issue is a run of one, and an end of 0 means no run, so it is not taken as lying
  // below issue 5.
  for (Case c : {Case{5, 104, RangeCheck::kAccepted}, Case{5, 105, RangeCheck::kTooLong},
                 Case{5, 5, RangeCheck::kAccepted}, Case{5, 4, RangeCheck::kBelowIssue},
                 Case{5, 0, RangeCheck::kAccepted}, Case{0, 99, RangeCheck::kAccepted},
                 Case{0, 100, RangeCheck::kTooLong}, Case{1, 9999, RangeCheck::kTooLong}}) {
    EXPECT_EQ(CheckIssueRange(c.issue, c.rangeEnd), c.expected) << c.issue << " to " << c.rangeEnd;
  }
}

TEST(NearMintValueTest, FactorOfTheGrade) {
  ConditionFactors factors;
  struct Case {
    double nearMint;
    int grade;
    double value;
  };
  // Grade 4 has the factor 0.75, so 20 gives 15 and 40 gives 30. Grade 1 raises the value, 40 to
  // 42, but 99999.99 in that grade stays as it is, the most the result may reach. Grade 0 leaves
  // the near mint value unchanged, and the 12.34 case shows that the result is in whole cents.
  for (Case c : {Case{20, 4, 15}, Case{40, 1, 42}, Case{40, 4, 30}, Case{40, 14, 1},
                 Case{12.34, 7, 4.32}, Case{40, 0, 40}, Case{99999.99, 1, 99999.99}}) {
    EXPECT_DOUBLE_EQ(NearMintValueFor(factors, c.grade, c.nearMint), c.value)
        << c.nearMint << " grade " << c.grade;
  }
}

TEST(FormMoneyTest, NoTrailingZeros) {
  struct Case {
    double v;
    std::string text;
  };
  // Zero gives an empty text, so that an unset amount leaves its field blank. Only zeros behind
  // the decimal point are dropped: 12.5 loses one, 100 keeps both of its own.
  for (const Case& c : {Case{15, "15"}, Case{12.5, "12.5"}, Case{0.05, "0.05"}, Case{0, ""},
                        Case{99999.99, "99999.99"}, Case{100, "100"}}) {
    EXPECT_EQ(FormatFormMoney(c.v), c.text) << c.v;
  }
}

TEST(IssueEntryFormTest, ToChecksOnLeavingTo) {
  struct Case {
    std::string to;
    uint16_t rangeEnd;
    bool topic25;
    int rowAfter;  // where the cursor goes
  };
  // All cases start from issue 5. 105 makes a run of 101, so TO is reset, topic 25 opens and the
  // cursor goes back to row 14. 3 lies below the issue and is reset too, but without a topic, and
  // the cursor still moves on to CONDITION. An empty TO and a typed 0 both count as no run.
  const Case cases[] = {
      {"104", 104, false, kConditionRow}, {"105", 0, true, kIssueRow},
      {"5", 5, false, kConditionRow},     {"3", 0, false, kConditionRow},
      {"", 0, false, kConditionRow},      {"0", 0, false, kConditionRow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("TO " + c.to);
    ProgramFixture f;
    PrepareAdd(f);
    std::vector<int> rows;
    f.h.script().OnRead([&](Screen& screen, int) {
      f.NoteShownTopic(screen);
      rows.push_back(screen.CursorRow());
    });
    // The first Enter passes TYPE, the second stores the 5 in ISSUE, and the last one leaves TO,
    // which is when the run is checked.
    f.h.Key(key::kEnter).Type("5").Key(key::kEnter).Type(c.to).Key(key::kEnter);
    if (c.topic25) f.h.Key(key::kEsc);  // closes the help window
    f.h.Key(key::kEsc);
    const int endKey = IssueEntryForm(f.prog, FormMode::kAdd);
    EXPECT_EQ(endKey, key::kEsc);
    EXPECT_EQ(f.prog.form.rangeEnd, c.rangeEnd);
    EXPECT_EQ(f.prog.form.workEntry.issueNumber, 5);
    EXPECT_EQ(f.SawTopic(25), c.topic25);
    // The callback runs at each key read, so the last row noted is where the cursor stood when the
    // closing Esc was read, after the check of TO had moved it.
    EXPECT_EQ(rows.back(), c.rowAfter);
    // The error beep for every reset TO, none for an accepted one.
    const bool reset = !c.to.empty() && c.to != "0" && c.rangeEnd == 0;
    EXPECT_EQ(f.h.screen().WarningBeeps(), reset ? 1 : 0);
  }
}

// F10 pressed inside TO must not slip past the run check. 1 to 9999 is too long, so the first F10
// opens topic 25 and resets the run; the form stays open until the second F10.
TEST(IssueEntryFormTest, F10InToStillChecksTheRun) {
  ProgramFixture f;
  PrepareAdd(f);
  // With a quantity stored, topic 25 is the only thing that can hold F10 back here.
  f.prog.form.workEntry.quantity = 1;
  f.h.script().OnRead([&](Screen& screen, int) { f.NoteShownTopic(screen); });
  f.h.Key(key::kEnter).Type("1").Key(key::kEnter).Type("9999").Key(key::kF10);
  f.h.Key(key::kEsc);  // topic 25
  f.h.Key(key::kF10);  // now accepted, cursor in ISSUE
  const int endKey = IssueEntryForm(f.prog, FormMode::kAdd);
  EXPECT_EQ(f.shownTopics, std::vector<int>{25});
  EXPECT_EQ(endKey, key::kF10);
  EXPECT_EQ(f.prog.form.rangeEnd, 0);
  EXPECT_EQ(f.prog.form.workEntry.issueNumber, 1);
}

// The confirmation is asked over the form; a no brings the form back with
// its entry but without the end of the run, a yes ends it.
TEST(IssueEntryFormTest, UnconfirmedEntryComesBackToTheForm) {
  ProgramFixture f;
  PrepareAdd(f);
  f.prog.form.workEntry.quantity = 1;
  f.h.Key(key::kEnter).Type("5").Key(key::kEnter).Type("7").Key(key::kEnter).Key(key::kF10);
  f.h.Key(key::kF10);
  std::vector<std::string> asked;
  std::vector<uint16_t> runEnds;
  const int endKey = IssueEntryForm(f.prog, FormMode::kAdd, [&] {
    // Column 21 of row 14 is where the ISSUE label begins. Reading it inside the callback proves
    // that the form is still on the screen while the question is asked.
    asked.push_back(f.h.Text(21, kIssueRow, 6));
    runEnds.push_back(f.prog.form.rangeEnd);
    // No to the first question, yes to the second. The run end noted is 7 at first and 0 the
    // second time, because the refusal clears it while issue 5 stays.
    return asked.size() == 2;
  });
  EXPECT_EQ(endKey, key::kF10);
  EXPECT_EQ(asked, (std::vector<std::string>{"ISSUE:", "ISSUE:"}));
  EXPECT_EQ(runEnds, (std::vector<uint16_t>{7, 0}));
  EXPECT_EQ(f.prog.form.workEntry.issueNumber, 5);
  EXPECT_FALSE(f.h.Contains("ISSUE:")) << "the window is closed";
  // Both F10 keys were read, so the form really came back for the second one.
  EXPECT_EQ(f.h.script().Left(), 0u);
}

TEST(IssueEntryFormTest, NearMintTimesFactorOnLeavingNearMintOnly) {
  struct Case {
    std::string nearMint;
    int endKey;
    double value;
  };
  // Condition VF (factor 0.75); VALUE starts at 7.5.
  for (const Case& c : {Case{"20", key::kEnter, 15}, Case{"20", key::kF10, 7.5},
                        Case{"0", key::kEnter, 7.5}, Case{"", key::kEnter, 7.5}}) {
    SCOPED_TRACE(c.nearMint + (c.endKey == key::kF10 ? " F10" : " Enter"));
    ProgramFixture f;
    PrepareAdd(f);
    f.prog.form.workEntry.condition = 4;
    f.prog.form.workEntry.quantity = 1;
    f.prog.form.workEntry.value = Real48::FromDouble(7.5);
    std::string valueField;
    // VALUE starts at column 28 of row 18, which is offset 27 in the row text. Each read
    // overwrites the string, so it ends up with the field as painted after NEAR MINT was left.
    f.h.script().OnRead(
        [&](Screen& screen, int) { valueField = screen.Image().RowText(kRows - 7).substr(27, 8); });
    // Four Enters go from TYPE over ISSUE, TO and CONDITION to the near mint field.
    f.h.Keys({key::kEnter, key::kEnter, key::kEnter, key::kEnter}).Type(c.nearMint).Key(c.endKey);
    // Enter only moves to the next field, so a further key is needed to end the form; F10 ends it
    // by itself.
    if (c.endKey == key::kEnter) f.h.Key(key::kEsc);
    const int endKey = IssueEntryForm(f.prog, FormMode::kAdd);
    EXPECT_DOUBLE_EQ(f.prog.form.workEntry.value.ToDouble(), c.value);
    if (c.endKey == key::kEnter) {
      // The field is padded with blanks, so it is cut at the first one before the comparison.
      EXPECT_EQ(valueField.substr(0, valueField.find(' ')), FormatFormMoney(c.value));
    } else {
      EXPECT_EQ(endKey, key::kF10);
      EXPECT_DOUBLE_EQ(f.prog.form.nearMintValue, 20);
    }
  }
}

TEST(IssueEntryFormTest, QuantityTestUsesTheStoredQuantity) {
  ProgramFixture f;
  PrepareAdd(f);
  f.h.script().OnRead([&](Screen& screen, int) { f.NoteShownTopic(screen); });
  for (int i = 0; i < 7; ++i) f.h.Key(key::kEnter);  // to QUANTITY
  f.h.Type("2").Key(key::kF10);                      // typed, not yet stored
  f.h.Key(key::kEsc);                                // topic 35
  // The 2 is not typed again: Enter takes it and moves on, and the second F10 then finds a stored
  // quantity.
  f.h.Key(key::kEnter).Key(key::kF10);
  const int endKey = IssueEntryForm(f.prog, FormMode::kAdd);
  EXPECT_EQ(f.shownTopics, std::vector<int>{35});
  EXPECT_EQ(endKey, key::kF10);
  EXPECT_EQ(f.prog.form.workEntry.quantity, 2);
}

// F10 looks at the stored quantity first: with none stored, topic 35 comes
// even while the current field holds a text the kit would refuse.
TEST(IssueEntryFormTest, NoStoredQuantityShowsTopic35BeforeTheFieldIsChecked) {
  ProgramFixture f;
  PrepareAdd(f);
  f.h.script().OnRead([&](Screen& screen, int) { f.NoteShownTopic(screen); });
  for (int i = 0; i < 7; ++i) f.h.Key(key::kEnter);  // to QUANTITY, left empty
  f.h.Key(key::kF10);
  f.h.Key(key::kEsc);  // topic 35
  // The refused F10 left the form open, so a second Esc is needed to end it.
  f.h.Key(key::kEsc);
  const int endKey = IssueEntryForm(f.prog, FormMode::kAdd);
  EXPECT_EQ(f.shownTopics, std::vector<int>{35});
  EXPECT_EQ(f.h.screen().WarningBeeps(), 0) << "not the kit's refusal";
  EXPECT_EQ(endKey, key::kEsc);
}

// The cursor walks the fields in the order of the form, each at its place and
// with its message on the bottom row; after INKER2 comes TYPE, before TYPE
// INKER2.
TEST(IssueEntryFormTest, CursorOrderPlacesAndMessages) {
  struct Stop {
    int col, row;
    std::string_view message;
  };
  // Columns and rows count from 1. The last seven stops are the creator fields, with slot 0 on row
  // 14 and each further slot one row lower, so PENCIL1, slot 3, is on row 17.
  const Stop stops[] = {
      {9, 14, ""},
      {28, 14, ""},
      {38, 14, ""},
      {14, 16, "<<   F4 = Pop-Up Condition List    >>"},
      {11, 18, ""},
      {28, 18, ""},
      {9, 20, ""},
      {31, 20, ""},
      {13, 22, ""},
      {54, 14, "<<   F4 = List of writers/authors   >>"},
      {54, 15, "<<   F4 = List of cover artists   >>"},
      {54, 16, "<<   F4 = List of cover artists   >>"},
      {54, 17, "<<   F4 = List of pencilers   >>"},
      {54, 18, "<<   F4 = List of pencilers   >>"},
      {54, 19, "<<   F4 = List of inkers   >>"},
      {54, 20, "<<   F4 = List of inkers   >>"},
  };
  ProgramFixture f;
  PrepareAdd(f);
  f.prog.form.workEntry.quantity = 1;
  struct Seen {
    int col, row;
    std::string bottom;
  };
  std::vector<Seen> seen;
  f.h.script().OnRead([&](Screen& screen, int) {
    seen.push_back({screen.CursorCol(), screen.CursorRow(), screen.Image().RowText(kRows)});
  });
  // One Enter per stop leads all the way round, so the cursor is back in TYPE when Up is read.
  for (size_t i = 0; i < std::size(stops); ++i) f.h.Key(key::kEnter);
  f.h.Keys({key::kUp, key::kEsc});
  IssueEntryForm(f.prog, FormMode::kAdd);

  // The callback notes the cursor before each key is taken: 16 Enters, Up and Esc make 18 notes.
  // Note 0 is the opening position, note 16 is TYPE again and note 17 is the field that Up
  // reached.
  ASSERT_EQ(seen.size(), std::size(stops) + 2);
  for (size_t i = 0; i <= std::size(stops); ++i) {
    const Stop& stop = stops[i % std::size(stops)];
    SCOPED_TRACE("stop " + std::to_string(i));
    EXPECT_EQ(seen[i].col, stop.col);
    EXPECT_EQ(seen[i].row, stop.row);
    if (stop.message.empty()) {
      EXPECT_EQ(seen[i].bottom.find("<<"), std::string::npos) << seen[i].bottom;
    } else {
      // The message is centred on 80 columns: the 29 characters of the inkers text start at offset
      // (80 - 29) / 2 = 25.
      EXPECT_EQ(seen[i].bottom.find(stop.message), (80 - stop.message.size()) / 2)
          << seen[i].bottom;
    }
  }
  EXPECT_EQ(seen.back().col, 54) << "Up from TYPE: INKER2";
  EXPECT_EQ(seen.back().row, 20);
}

// Keys that belong to the other mode, and F4 outside CONDITION and the
// creator fields, are refused with the kit's short beep and change nothing.
TEST(IssueEntryFormTest, KeysOfTheOtherModeAreRefused) {
  struct Case {
    FormMode mode;
    int fieldsBefore;  // Enter presses to reach the field
    int key;
  };
  // F2 and F3 belong to editing, F9 to adding. F4 is tried in TYPE and, after five Enters in edit
  // mode, in a field beyond CONDITION but before the creator fields.
  const Case cases[] = {
      {FormMode::kAdd, 0, key::kF2}, {FormMode::kAdd, 0, key::kF3},  {FormMode::kEdit, 0, key::kF9},
      {FormMode::kAdd, 0, key::kF4}, {FormMode::kEdit, 5, key::kF4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.mode == FormMode::kAdd ? " add" : " edit"));
    ProgramFixture f;
    if (c.mode == FormMode::kAdd) {
      PrepareAdd(f);
      f.prog.form.workEntry.quantity = 1;
      f.prog.form.lastEntry = StoredEntry();
    } else {
      PrepareEdit(f);
      // With an empty last entry, an F9 that took effect would wipe the type and quantity compared
      // below.
      f.prog.form.lastEntry = IssueEntry();
    }
    const IssueEntry before = f.prog.form.workEntry;
    for (int i = 0; i < c.fieldsBefore; ++i) f.h.Key(key::kEnter);
    f.h.Keys({c.key, key::kF10});
    const int endKey = IssueEntryForm(f.prog, c.mode);
    // One beep for the refused key and none for the F10 after it, which ends the form as usual.
    EXPECT_EQ(f.h.screen().ShortBeeps(), 1);
    EXPECT_EQ(endKey, key::kF10);
    EXPECT_EQ(f.prog.form.workEntry.type, before.type);
    EXPECT_EQ(f.prog.form.workEntry.quantity, before.quantity);
    EXPECT_EQ(f.prog.form.workEntry.condition, before.condition);
  }
}

TEST(IssueEntryFormTest, F1ShowsTheTopicOfTheField) {
  ProgramFixture f;
  PrepareAdd(f);
  // Stands for the topic of whoever called the form; it must be back after the form has shown
  // topics of its own.
  f.help.HelpTopic = 26;
  f.h.script().OnRead([&](Screen& screen, int) { f.NoteShownTopic(screen); });
  f.h.Keys({key::kEnter, key::kF1, key::kEsc});  // ISSUE
  // Six Enters lead from ISSUE to QUANTITY.
  for (int i = 0; i < 6; ++i) f.h.Key(key::kEnter);
  f.h.Keys({key::kF1, key::kEsc, key::kEsc});  // QUANTITY
  IssueEntryForm(f.prog, FormMode::kAdd);
  EXPECT_EQ(f.shownTopics, (std::vector<int>{kTopicFieldIssue, kTopicFieldQuantity}));
  EXPECT_EQ(f.help.HelpTopic, 26) << "restored when the form ends";
}

// The mark in TYPE is what makes an entry a deleted one, so it may come from F3 but not from the
// keyboard. Neither F10 nor Enter gets past the typed text, which is why the Esc is still read and
// becomes the end key.
TEST(IssueEntryFormTest, TypedDeleteMarkIsRefused) {
  for (int k : {key::kF10, key::kEnter}) {
    ProgramFixture f;
    PrepareAdd(f);
    f.prog.form.workEntry.quantity = 1;
    int lastCol = 0;
    f.h.script().OnRead([&](Screen& screen, int) { lastCol = screen.CursorCol(); });
    f.h.Type("*delete").Key(k).Key(key::kEsc);
    const int endKey = IssueEntryForm(f.prog, FormMode::kAdd);
    EXPECT_EQ(endKey, key::kEsc) << k;
    EXPECT_FALSE(f.prog.form.workEntry.IsDeleted()) << k;
    EXPECT_EQ(lastCol, 9) << "the cursor stays at the start of TYPE";
  }
}

// F3 empties the whole entry and puts the mark in TYPE, from whatever field it is pressed; here
// that is ISSUE. F10 then ends the form although the quantity is 0. Esc does not bring the old
// entry back into workEntry, so only the end key tells an accepted deletion from an abandoned one.
TEST(IssueEntryFormTest, DeleteThenAcceptOrAbandon) {
  for (int end : {key::kF10, key::kEsc}) {
    ProgramFixture f;
    PrepareEdit(f);
    f.h.Keys({key::kEnter, key::kF3, end});
    const int endKey = IssueEntryForm(f.prog, FormMode::kEdit);
    EXPECT_EQ(endKey, end);
    const IssueEntry& e = f.prog.form.workEntry;
    EXPECT_EQ(e.type, kDeletedMark);
    EXPECT_EQ(e.quantity, 0);
    EXPECT_EQ(e.titleNumber, 0);
    EXPECT_EQ(e.issueNumber, 0);
    EXPECT_EQ(e.condition, 0);
    EXPECT_TRUE(e.comment.empty());
    EXPECT_EQ(e.creators, (std::array<uint16_t, kCreatorSlots>{}));
  }
}

// Deleting sets the grade to 0, and the form must still paint a name for it. The callback runs
// twice and keeps the text of the second read, after F3.
TEST(IssueEntryFormTest, DeletedEntryShowsTheErrorGrade) {
  ProgramFixture f;
  PrepareEdit(f);
  std::string name;
  f.h.script().OnRead(
      [&](Screen& screen, int) { name = screen.Image().RowText(kConditionRow).substr(16, 14); });
  f.h.Keys({key::kF3, key::kEsc});
  IssueEntryForm(f.prog, FormMode::kEdit);
  EXPECT_EQ(name, "= -ERROR-     ");
}

TEST(IssueEntryFormTest, RestoreTakesBackTheStoredEntry) {
  ProgramFixture f;
  PrepareEdit(f);
  // F3 clears the entry first, so the values compared below can only be there because F2 put them
  // back.
  f.h.Keys({key::kF3, key::kEnter, key::kF2, key::kF10});
  const int endKey = IssueEntryForm(f.prog, FormMode::kEdit);
  IssueEntry expected = StoredEntry();
  const IssueEntry& e = f.prog.form.workEntry;
  EXPECT_EQ(endKey, key::kF10);
  EXPECT_EQ(e.type, expected.type);
  EXPECT_EQ(e.issueNumber, expected.issueNumber);
  EXPECT_EQ(e.quantity, expected.quantity);
  EXPECT_EQ(e.cost, expected.cost);
  EXPECT_EQ(e.comment, expected.comment);
  EXPECT_EQ(e.creators, expected.creators);
}

TEST(IssueEntryFormTest, CopyLastInAddModeOnly) {
  for (FormMode mode : {FormMode::kAdd, FormMode::kEdit}) {
    ProgramFixture f;
    if (mode == FormMode::kAdd) {
      PrepareAdd(f);
      f.prog.form.lastEntry = StoredEntry();
    } else {
      PrepareEdit(f);
      f.prog.form.lastEntry = IssueEntry();  // F9 would empty the entry
    }
    // A copy resets the near mint value to 0, while a refused F9 leaves the 5, so this tells the
    // two modes apart.
    f.prog.form.nearMintValue = 5;
    f.h.Keys({key::kF9, key::kF10});
    IssueEntryForm(f.prog, mode);
    // The same values are expected in both modes: adding gets them from lastEntry, editing keeps
    // those it started with.
    EXPECT_EQ(f.prog.form.workEntry.type.str(), "2ND PRT");
    EXPECT_EQ(f.prog.form.workEntry.quantity, 3);
    EXPECT_EQ(f.prog.form.workEntry.creators, StoredEntry().creators);
    EXPECT_EQ(f.prog.form.nearMintValue, mode == FormMode::kAdd ? 0 : 5);
  }
}

TEST(IssueEntryFormTest, WriterClearedByTheClearingEntryKeptOnEsc) {
  struct Case {
    std::vector<int> listKeys;
    uint16_t writer;
    std::string shown;
  };
  // One Down from where the list opens reaches the clearing entry, and Enter on it sets the credit
  // to 0 and blanks the name. Esc drops the choice wherever the bar stands, so creator 3 stays.
  const Case cases[] = {
      {{key::kDown, key::kEnter}, 0, "                       "},
      {{key::kDown, key::kDown, key::kEsc}, 3, "Jack Kirby             "},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    PrepareEdit(f);
    std::string writerBefore, writerAfter;
    f.h.script().OnRead([&](Screen& screen, int) {
      writerAfter = screen.Image().RowText(kRows - 11).substr(53, 23);
      // Filled at the first read only, before any key has changed the form; writerAfter goes on to
      // the last read, when the list is closed again.
      if (writerBefore.empty()) writerBefore = writerAfter;
    });
    for (int i = 0; i < 8; ++i) f.h.Key(key::kEnter);  // to WRITER
    f.h.Key(key::kF4);
    for (int k : c.listKeys) f.h.Key(k);
    f.h.Key(key::kF10);
    IssueEntryForm(f.prog, FormMode::kEdit);
    EXPECT_EQ(writerBefore, "Jack Kirby             ");
    EXPECT_EQ(f.prog.form.workEntry.creators[0], c.writer);
    EXPECT_EQ(writerAfter, c.shown);
    EXPECT_EQ(f.prog.form.workEntry.creators[3], 4) << "the other credits stay";
  }
}

// A credit is a creator's number picked from the F4 list. Text typed over the name has no number,
// so leaving the field must keep the 3.
TEST(IssueEntryFormTest, TypingIntoACreatorFieldChangesNoCredit) {
  ProgramFixture f;
  PrepareEdit(f);
  for (int i = 0; i < 8; ++i) f.h.Key(key::kEnter);
  f.h.Type("XYZ").Key(key::kEnter).Key(key::kF10);
  IssueEntryForm(f.prog, FormMode::kEdit);
  EXPECT_EQ(f.prog.form.workEntry.creators[0], 3);
}

TEST(IssueEntryFormTest, ConditionPopUpOpensOnNearMint) {
  struct Case {
    std::vector<int> popupKeys;
    uint8_t grade;
    std::string name;
  };
  // The list opens on grade 2 even though the entry has grade 1, so Enter alone gives 2 and two
  // Downs give 4. Esc does not close it: the Down and Enter that follow still choose grade 3. Two
  // Ups go from 2 to 1 and then wrap round to the last grade, 14.
  const Case cases[] = {
      {{key::kEnter}, 2, "= Near Mint   "},
      {{key::kEsc, key::kDown, key::kEnter}, 3, "= Very Fine + "},
      {{key::kDown, key::kDown, key::kEnter}, 4, "= Very Fine   "},
      {{key::kUp, key::kUp, key::kEnter}, 14, "= Coverless   "},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    PrepareEdit(f);  // the entry is Mint
    std::string name;
    f.h.script().OnRead(
        [&](Screen& screen, int) { name = screen.Image().RowText(kConditionRow).substr(16, 14); });
    // Edit mode has no TO, so two Enters are enough to reach CONDITION.
    f.h.Keys({key::kEnter, key::kEnter, key::kF4});
    for (int k : c.popupKeys) f.h.Key(k);
    f.h.Key(key::kF10);
    IssueEntryForm(f.prog, FormMode::kEdit);
    EXPECT_EQ(f.prog.form.workEntry.condition, c.grade);
    EXPECT_EQ(name, c.name);
  }
}

TEST(IssueEntryFormTest, LayoutOfTheAddForm) {
  ProgramFixture f;
  PrepareAdd(f);
  ScreenImage image;
  f.h.script().OnRead([&](Screen& screen, int) { image = screen.Image(); });
  f.h.Key(key::kEsc);
  IssueEntryForm(f.prog, FormMode::kAdd);
  // Takes columns counted from 1, as the screen does, and turns them into the offset from 0 that
  // substr needs.
  auto at = [&](int col, int row, size_t n) { return image.RowText(row).substr(col - 1, n); };
  EXPECT_EQ(at(3, 14, 5), "TYPE:");
  EXPECT_EQ(at(21, 14, 6), "ISSUE:");
  EXPECT_EQ(at(34, 14, 3), "TO:");
  EXPECT_EQ(at(3, 16, 10), "CONDITION:");
  EXPECT_EQ(at(17, 16, 14), "= Near Mint   ");
  EXPECT_EQ(at(45, 17, 8), "PENCIL1:");
  EXPECT_EQ(at(42, 21, 1), ".");
  EXPECT_NE(image.RowText(12).find("\"SPAWN\""), std::string::npos);
  EXPECT_NE(image.RowText(24).find("F9=Copy Last"), std::string::npos);
  EXPECT_NE(image.RowText(1).find("  F1 = HELP  "), std::string::npos);
  EXPECT_EQ(image.At(3, 14).attr, Attr(kLightCyan, kBlack));
  // The form closes its own window.
  EXPECT_NE(image.RowText(14).find("TYPE:"), std::string::npos);
  EXPECT_FALSE(f.h.Contains("TYPE:"));
}

// The edit form on a 50-row screen: everything against the bottom rows, the
// edit key line, no TO and no top line.
TEST(IssueEntryFormTest, EditFormOnATallScreen) {
  test::HeadlessOptions options;
  options.rows = 50;
  ProgramFixture f(options);
  PrepareEdit(f);
  ScreenImage image;
  f.h.script().OnRead([&](Screen& screen, int) { image = screen.Image(); });
  f.h.Key(key::kEsc);
  IssueEntryForm(f.prog, FormMode::kEdit);
  ASSERT_EQ(image.rows, 50);
  const std::string keyLine =
      "ESC=Abort      F1=Help      F2=Restore      F3=Delete      F10=Accept";
  EXPECT_EQ(image.RowText(49).find(keyLine), (80 - keyLine.size()) / 2);
  // The frame takes the bottom 15 rows, 36 to 50, over the full width.
  EXPECT_EQ(image.At(1, 36).ch, 0xD5) << "frame: double horizontal, single vertical";
  EXPECT_EQ(image.At(80, 50).ch, 0xBE);
  // With its quotes the title is 7 characters long and centred, so it starts at offset (80 - 7) /
  // 2 = 36. That puts the opening quote in column 37 and the S, whose colour is checked next, in
  // column 38.
  EXPECT_EQ(image.RowText(37).find("\"SPAWN\""), 36u);
  EXPECT_EQ(image.At(38, 37).attr, Attr(kWhite, kBlack));
  EXPECT_EQ(image.RowText(39).substr(2, 5), "TYPE:");
  EXPECT_EQ(image.RowText(39).substr(33, 3), "   ") << "no TO in edit mode";
  EXPECT_EQ(image.RowText(39).substr(53, 10), "Jack Kirby");
  EXPECT_EQ(image.RowText(42).substr(53, 8), "Stan Lee") << "PENCIL1";
  EXPECT_EQ(image.RowText(41).substr(16, 14), "= Mint        ");
  EXPECT_EQ(image.At(17, 41).attr, Attr(kLightGrey, kBlack));
  EXPECT_EQ(image.RowText(1).find("F1 = HELP"), std::string::npos);
  // Single horizontal lines of code page 437, on rows 38 and 48 just inside the frame.
  EXPECT_EQ(image.At(2, 38).ch, 0xC4);
  EXPECT_EQ(image.At(79, 48).ch, 0xC4);
}

}  // namespace
}  // namespace norva
