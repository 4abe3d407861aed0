/*
 * Checks the bulk update at two levels. The first tests run the walk, the creator choice and the
 * comment choice directly on lists in memory, with hooks that log what was shown and asked and
 * replay scripted answers. The later ones drive the whole edit routine: titles and issues are
 * stored, the full key sequence is queued, and only then does EditRoutine run and read it. What
 * follows is checked on the captured screens and on the entries loaded back. A script with no keys
 * left shows that the routine asked as many questions as the test planned for.
 */
#include "dbprog/bulk_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbprog/edit_routine.h"
#include "screen/keys.h"
#include "tests/dbprog/flow_fixture.h"
#include "tests/dbprog/inventory_fixture.h"

namespace norva {
namespace {

using test::MakeEntry;

// Takes each entry by value, so the title number can be set without touching the caller's entries.
// The order given is the order of the list, and tests that depend on the walk's order must pass
// entries already sorted.
IssueList ListOf(const std::vector<IssueEntry>& entries) {
  IssueList list;
  for (IssueEntry e : entries) {
    e.titleNumber = 1;
    list.entries().push_back(e);
  }
  return list;
}

// Hooks that record what was shown and asked and answer from a script.
struct Recorder {
  std::vector<std::string> shown;
  std::vector<std::string> asked;
  std::vector<bool> answers;
  size_t next = 0;
  // Points into the list being walked. It is set by the show hook and read by the ask hook, so the
  // walk must show an entry before asking about it, and the list must outlive the walk.
  const IssueEntry* current = nullptr;

  static std::string Key(const IssueEntry& e) {
    return e.type.str() + std::to_string(e.issueNumber);
  }
  // The lambdas capture this, so the recorder must stay in place while the hooks are in use. Tests
  // call this anew for each walk.
  BulkWalkHooks Hooks() {
    BulkWalkHooks h;
    h.show = [this](const IssueEntry& e) {
      shown.push_back(Key(e));
      current = &e;
    };
    h.ask = [this] {
      asked.push_back(Key(*current));
      // A question beyond the script fails the test but is then answered no, so the walk can still
      // run to its end. The index moves only when an answer was available.
      if (next >= answers.size()) ADD_FAILURE() << "unexpected question for " << Key(*current);
      return next < answers.size() && answers[next++];
    };
    // Stands in for the comment window by choosing append for any pair it is given; the other
    // choices are covered by CommentUpdateTest.
    h.commentUpdate = [](const CountedString<60>& old, const CountedString<60>& add) {
      return ApplyCommentChoice(old, add, CommentChoice::kAppend);
    };
    return h;
  }
};

// The third argument of MakeEntry is the condition, which selects the factor. With a new value of
// 10.0, condition 3 gives 9.00, condition 1 gives 10.50 (more than the near mint value) and
// condition 14 gives 0.25. Costs must come out exactly as they went in.
TEST(BulkWalkTest, ValuesFromNearMintTimesFactorLeaveCost) {
  IssueList list =
      ListOf({MakeEntry("REG", 1, 3, 2, 4.25, 1.0), MakeEntry("REG", 2, 1, 1, 3.0, 1.0),
              MakeEntry("REG", 3, 14, 1, 3.0, 1.0)});
  BulkUpdateParams p;
  p.kind = UpdateKind::kValues;
  p.start = 0;
  p.end = 9999;
  p.newNearMint = 10.0;
  // A variable and not a literal, because the walk may switch it off and the caller sees the
  // result.
  bool automatic = true;
  Recorder r;
  EXPECT_TRUE(WalkBulkUpdate(list, p, ConditionFactors(), automatic, r.Hooks()));
  std::vector<double> values, costs;
  for (const IssueEntry& e : list) {
    values.push_back(e.value.ToDouble());
    costs.push_back(e.cost.ToDouble());
  }
  EXPECT_NEAR(values[0], 9.00, 1e-9);
  EXPECT_NEAR(values[1], 10.50, 1e-9);
  EXPECT_NEAR(values[2], 0.25, 1e-9);
  EXPECT_EQ(costs, (std::vector<double>{4.25, 3.0, 3.0}));
  EXPECT_TRUE(r.asked.empty());
}

// Automatic mode holds while issue numbers stay equal or rise. With range 1 to 10, ANN 1, 5 and 10
// pass unasked and ANN 11 is out of range; REG 2 is lower than 10, so the mode goes off. It stays
// off: REG 5 and REG 7 are asked about too, although the numbers rise again. With range 5 to 5 the
// sequence is 5, 5, 5, which never falls.
TEST(BulkWalkTest, AutomaticRunsOnlyThroughTheFirstAscendingRun) {
  struct Case {
    const char* name;
    uint16_t start, end;
    std::vector<std::string> updated;
    std::vector<std::string> asked;
    bool automaticAfter;
  };
  // Display order: ANN 1, ANN 5, ANN 10, ANN 11, REG 2, REG 5, REG 7, XTRA 5.
  const Case cases[] = {
      {"same issue in every type keeps automatic", 5, 5, {"ANN5", "REG5", "XTRA5"}, {}, true},
      {"a lower issue switches it off",
       1,
       10,
       {"ANN1", "ANN5", "ANN10", "REG2", "REG5", "REG7", "XTRA5"},
       {"REG2", "REG5", "REG7", "XTRA5"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IssueList list = ListOf({MakeEntry("ANN", 1), MakeEntry("ANN", 5), MakeEntry("ANN", 10),
                             MakeEntry("ANN", 11), MakeEntry("REG", 2), MakeEntry("REG", 5),
                             MakeEntry("REG", 7), MakeEntry("XTRA", 5)});
    BulkUpdateParams p;
    p.kind = UpdateKind::kValues;
    p.start = c.start;
    p.end = c.end;
    p.newNearMint = 40.0;
    bool automatic = true;
    Recorder r;
    // Exactly as many answers as expected questions, all yes, so an entry asked about is still
    // updated and one question too many fails in the hook.
    r.answers.assign(c.asked.size(), true);
    WalkBulkUpdate(list, p, ConditionFactors(), automatic, r.Hooks());
    std::vector<std::string> updated;
    for (const IssueEntry& e : list) {
      // The new value doubles as the mark of an updated entry: these entries have the default
      // condition, at which 40.0 is stored unchanged.
      if (e.value.ToDouble() == 40.0) updated.push_back(Recorder::Key(e));
    }
    EXPECT_EQ(updated, c.updated);
    EXPECT_EQ(r.asked, c.asked);
    // Entries are shown even when automatic mode asks nothing, while those outside the range are
    // not shown at all.
    EXPECT_EQ(r.shown, c.updated);
    EXPECT_EQ(automatic, c.automaticAfter);
  }
}

// The result of the walk tells whether at least one entry was updated: no then yes gives true, no
// twice gives false. A no affects just that entry, and the walk goes on to the next.
TEST(BulkWalkTest, NoLeavesTheEntry) {
  IssueList list =
      ListOf({MakeEntry("REG", 1, 2, 1, 1.0, 7.0), MakeEntry("REG", 2, 2, 1, 1.0, 7.0)});
  BulkUpdateParams p;
  p.kind = UpdateKind::kValues;
  p.start = 1;
  p.end = 2;
  p.newNearMint = 10;
  bool automatic = false;
  Recorder r;
  r.answers = {false, true};
  EXPECT_TRUE(WalkBulkUpdate(list, p, ConditionFactors(), automatic, r.Hooks()));
  EXPECT_EQ(list.front().value.ToDouble(), 7.0);
  EXPECT_EQ(list.back().value.ToDouble(), 10.0);

  // A fresh recorder also resets the answer index, which the first walk left at 2.
  r = Recorder();
  r.answers = {false, false};
  EXPECT_FALSE(WalkBulkUpdate(list, p, ConditionFactors(), automatic, r.Hooks()));
}

// An entry with condition 0 is ungraded. Both it and the deleted entry are skipped before being
// shown, whichever kind of update runs.
TEST(BulkWalkTest, DeletedAndUngradedEntriesArePassedOver) {
  IssueEntry deleted = MakeEntry("*DELETE", 0, 0, 0, 0, 0);
  IssueEntry ungraded = MakeEntry("REG", 3, 0, 1, 1.0, 5.0);
  for (UpdateKind kind : {UpdateKind::kValues, UpdateKind::kComments, UpdateKind::kCreators}) {
    IssueList list = ListOf({deleted, ungraded, MakeEntry("REG", 4)});
    BulkUpdateParams p;
    p.kind = kind;
    // Starts at 0 so that the deleted entry, with issue number 0, lies inside the range and is
    // skipped for being deleted, not for its number.
    p.start = 0;
    p.end = 9999;
    p.newNearMint = 10;
    p.newComment.Assign("NEW");
    p.creatorChange = CreatorChange::kSet;
    p.newCreator = 1000;
    bool automatic = true;
    Recorder r;
    EXPECT_TRUE(WalkBulkUpdate(list, p, ConditionFactors(), automatic, r.Hooks()));
    EXPECT_EQ(r.shown, (std::vector<std::string>{"REG4"}));
    auto it = list.begin();
    EXPECT_EQ(it->type.str(), "*DELETE");
    EXPECT_TRUE(it->comment.empty());
    ++it;
    EXPECT_EQ(it->value.ToDouble(), 5.0);
    EXPECT_TRUE(it->comment.empty());
    EXPECT_EQ(it->creators[0], 0);
  }
}

// The credit field is counted from 1, so field 3 is the third element, 77. The other six values
// are all different, so a write to the wrong slot would show.
TEST(BulkWalkTest, CreatorCredit) {
  struct Case {
    CreatorChange change;
    uint16_t number;
    uint16_t expected;
  };
  for (Case c : {Case{CreatorChange::kSet, 1000, 1000}, Case{CreatorChange::kClear, 0, 0},
                 Case{CreatorChange::kNothing, 0, 77}}) {
    IssueEntry e = MakeEntry("REG", 1);
    e.creators = {11, 22, 77, 44, 55, 66, 88};
    IssueList list = ListOf({e});
    BulkUpdateParams p;
    p.kind = UpdateKind::kCreators;
    p.start = 1;
    p.end = 1;
    p.creatorField = 3;
    p.creatorChange = c.change;
    p.newCreator = c.number;
    bool automatic = true;
    Recorder r;
    // Even a change of nothing counts as an update.
    EXPECT_TRUE(WalkBulkUpdate(list, p, ConditionFactors(), automatic, r.Hooks()));
    std::array<uint16_t, 7> want = {11, 22, c.expected, 44, 55, 66, 88};
    EXPECT_EQ(list.front().creators, want);
  }
}

// Numbers 1 and 2 stand for the two fixed entries of the pick list, no change and clear; real
// credits start at 3. Escape outweighs the number, so even 1000 means no change.
TEST(CreatorChangeForTest, FixedEntriesAreNeverCredits) {
  EXPECT_EQ(CreatorChangeFor(key::kEsc, 1000), CreatorChange::kNothing);
  EXPECT_EQ(CreatorChangeFor(key::kEnter, 1), CreatorChange::kNothing);
  EXPECT_EQ(CreatorChangeFor(key::kEnter, 2), CreatorChange::kClear);
  EXPECT_EQ(CreatorChangeFor(key::kEnter, 3), CreatorChange::kSet);
}

TEST(CommentUpdateTest, Choices) {
  // 58 characters plus a space leave room for one more in a field of 60, so appending "XYZ" keeps
  // just its "X". The joining space is added even when the old comment is empty, which gives "
  // XYZ".
  std::string c58(58, 'o');
  struct Case {
    std::string old, add;
    CommentChoice choice;
    std::string expected;
  };
  const Case cases[] = {
      {"ABC", "XYZ", CommentChoice::kAppend, "ABC XYZ"},
      {c58, "XYZ", CommentChoice::kAppend, c58 + " X"},
      {"", "XYZ", CommentChoice::kAppend, " XYZ"},
      {"ABC", "XYZ", CommentChoice::kReplace, "XYZ"},
      {"ABC", "XYZ", CommentChoice::kIgnore, "ABC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        ApplyCommentChoice(CountedString<60>(c.old), CountedString<60>(c.add), c.choice).str(),
        c.expected);
  }
  // An empty new comment or one equal to the old needs no choice. An empty old comment still does,
  // because only the new one is tested for being empty.
  EXPECT_FALSE(CommentNeedsChoice(CountedString<60>("ABC"), CountedString<60>("")));
  EXPECT_FALSE(CommentNeedsChoice(CountedString<60>("ABC"), CountedString<60>("ABC")));
  EXPECT_TRUE(CommentNeedsChoice(CountedString<60>("ABC"), CountedString<60>("ABD")));
  EXPECT_TRUE(CommentNeedsChoice(CountedString<60>(""), CountedString<60>("ABD")));
}

// --- The bulk update on the screen, inside the edit routine

using test::FlowFixture;

// "U", the kind (0 values, 1 comments, 2 creators), the range.
void StartUpdate(FlowFixture& f, int kind, std::string_view start, std::string_view end) {
  f.h.Key('u');
  for (int i = 0; i < kind; ++i) f.h.Key(key::kDown);
  f.h.Key(key::kEnter);
  f.h.Key(key::kDel).Type(start).Key(key::kEnter);
  f.h.Key(key::kDel).Type(end).Key(key::kEnter);
}
void AnswerAutomatic(FlowFixture& f, bool yes) { f.h.Type(yes ? "Y" : "N").Key(key::kEnter); }
// The space answers the " Finished " notice; then come the save command and its confirmation. It
// suits runs that changed something: without changes, 'x' leaves with no question.
void SaveAndLeave(FlowFixture& f) { f.h.Key(' ').Key('s').Type("Y").Key(key::kEnter); }

// Issue 5 occurs in two types, so the number does not fall between them and no "Update? " appears.
// Condition 3 turns 10 into 9.0 and condition 2 keeps 10.0, while ANN 6 is out of range and keeps
// 1.0.
TEST(BulkUpdateFlowTest, AutomaticValuesOverOneIssueOfEveryType) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, {MakeEntry("ANN", 5, 3, 1, 4.0, 1.0), MakeEntry("ANN", 6, 3, 1, 4.0, 1.0),
              MakeEntry("REG", 5, 2, 1, 4.0, 1.0)});
  f.h.Type("X").Key(key::kEnter);
  StartUpdate(f, 0, "5", "5");
  f.h.Type("10").Key(key::kEnter);
  AnswerAutomatic(f, true);
  SaveAndLeave(f);
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_TRUE(f.Saw(" Finished "));
  EXPECT_FALSE(f.SawAt(1, 13, "Update? "));
  std::vector<double> values, costs;
  for (const IssueEntry& e : f.Load(1)) {
    values.push_back(e.value.ToDouble());
    costs.push_back(e.cost.ToDouble());
  }
  ASSERT_EQ(values.size(), 3u);
  EXPECT_NEAR(values[0], 9.0, 1e-9);
  EXPECT_EQ(values[1], 1.0);
  EXPECT_NEAR(values[2], 10.0, 1e-9);
  EXPECT_EQ(costs, (std::vector<double>{4.0, 4.0, 4.0}));
}

TEST(BulkUpdateFlowTest, AnsweringNoKeepsTheEntry) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, {MakeEntry("REG", 1, 2, 1, 1.0, 7.0)});
  // A copy taken before the run; comparing the whole file afterwards shows that a refused update
  // leaves the stored bytes as they were.
  std::vector<uint8_t> main1 = f.mem.Bytes(kMain1File);
  f.h.Type("X").Key(key::kEnter);
  StartUpdate(f, 0, "1", "1");
  f.h.Type("10").Key(key::kEnter);
  AnswerAutomatic(f, false);
  f.h.Key(key::kEnter);   // "Update? " starts with no
  f.h.Key(' ').Key('x');  // no changes: leaves at once
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_TRUE(f.SawAt(1, 13, "Update? "));
  EXPECT_EQ(f.mem.Bytes(kMain1File), main1);
}

TEST(BulkUpdateFlowTest, CommentAppendAndEqualComment) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1,
          {MakeEntry("REG", 1, 2, 1, 1.0, 1.0, "ABC"), MakeEntry("REG", 2, 2, 1, 1.0, 1.0, "XYZ")});
  f.h.Type("X").Key(key::kEnter);
  StartUpdate(f, 1, "1", "2");
  f.h.Type("XYZ").Key(key::kEnter);
  AnswerAutomatic(f, true);
  // The window refuses 'q' and stays open, then 'a' appends. Automatic mode suppresses "Update? "
  // but not this choice.
  f.h.Key('q').Key('a');  // only issue 1 asks: issue 2 holds the new comment already
  SaveAndLeave(f);
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  std::vector<IssueEntry> got = f.Load(1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].comment.str(), "ABC XYZ");
  EXPECT_EQ(got[1].comment.str(), "XYZ");
  // Windows opened: runs of key reads with the window up (a refused key
  // keeps it up).
  int windows = 0;
  bool up = false;
  for (const ScreenImage& s : f.screens) {
    // On 25 rows this is row 22, directly above the OLD line at row 23. Counting the changes from
    // absent to present makes the two key reads of issue 1 one window.
    const bool shown = s.RowText(s.rows - 3).find(" * Comment Update * ") != std::string::npos;
    if (shown && !up) ++windows;
    up = shown;
  }
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(f.SawAt(3, 23, "OLD: ABC"));
  EXPECT_TRUE(f.SawAt(3, 24, "NEW: XYZ"));
  EXPECT_TRUE(f.SawAt(24, 25, "[R]eplace, [A]ppend, [I]gnore? "));
}

// Every prompt at its place on 25 rows; the choice of kind on one line; the
// boxes of the range and the new value still up while the walk asks.
TEST(BulkUpdateFlowTest, PromptsStandInTheirPlaces) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, {MakeEntry("REG", 1, 3, 1, 4.0, 1.0)});
  f.h.Type("X").Key(key::kEnter);
  StartUpdate(f, 0, "1", "9");
  f.h.Type("10").Key(key::kEnter);
  AnswerAutomatic(f, false);
  f.h.Key(key::kEnter);  // "Update? " no
  f.h.Key(' ').Key('x');
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  struct Place {
    int col, row;
    const char* text;
  };
  for (Place p : {Place{3, 22, "UPDATE"}, Place{3, 21, "Start: "}, Place{16, 21, "End: "},
                  Place{1, 24, "New N/MINT value: "}, Place{27, 21, "Automatic Update? "},
                  Place{1, 13, "Update? "}, Place{35, 21, " Finished "}}) {
    EXPECT_TRUE(f.SawAt(p.col, p.row, p.text)) << p.text;
  }
  bool choiceOnOneLine = false, valueAsked = false, entryAsked = false;
  // Split in two literals because a hex escape takes in all hex digits that follow: in one
  // literal, the "10" would become part of the escape.
  const std::string valueBox =
      "New N/MINT value: \xb3"
      "10";
  for (const ScreenImage& s : f.screens) {
    const std::string kindRow = s.RowText(22);
    if (kindRow.find("Values") != std::string::npos &&
        kindRow.find("Comments") != std::string::npos &&
        kindRow.find("Creators") != std::string::npos) {
      choiceOnOneLine = true;
    }
    // Tells the two stages apart, since the new value's box is on screen in both: before this
    // prompt the value is being typed, after it the walk is asking.
    const bool automaticUp = s.RowText(21).find("Automatic Update? ") != std::string::npos;
    if (!automaticUp && s.RowText(24).compare(0, 18, "New N/MINT value: ") == 0) {
      valueAsked = true;  // the range box is still up
      // RowText starts at column 1, so "Start: " at index 2 and "End: " at index 15 agree with
      // columns 3 and 16 above.
      EXPECT_EQ(s.RowText(21).substr(0, 25), "\xb3 Start: 1     End: 9   \xb3") << s.RowText(21);
    }
    if (automaticUp && s.RowText(13).compare(0, 8, "Update? ") == 0) {
      entryAsked = true;  // the new value's box is still up
      EXPECT_EQ(s.RowText(24).compare(0, valueBox.size(), valueBox), 0) << s.RowText(24);
    }
  }
  EXPECT_TRUE(choiceOnOneLine);
  EXPECT_TRUE(valueAsked);
  EXPECT_TRUE(entryAsked);
}

// Escape at the choice of kind returns straight to the edit routine. No " Finished " notice comes
// up, so no space is queued before 'x'.
TEST(BulkUpdateFlowTest, EscapeInTheChoiceEndsWithoutQuestions) {
  FlowFixture f;
  f.AddTitle(1, "X");
  f.Store(1, {MakeEntry("REG", 1)});
  f.h.Type("X").Key(key::kEnter).Key('u').Key(key::kEsc).Key('x');
  EditRoutine(f.prog);
  EXPECT_EQ(f.h.script().Left(), 0u);
  EXPECT_FALSE(f.Saw("Start: "));
  EXPECT_FALSE(f.Saw(" Finished "));
}

// The same three outcomes as in the direct test, reached by keys: no step down keeps 77, one
// clears it to 0, and two reach the added creator, whose number 1000 is stored and not its
// position in the list.
TEST(BulkUpdateFlowTest, CreatorCreditFromThePickList) {
  struct Case {
    int downs;  // in the pick list: 0 its first fixed entry, 1 the clearing entry
    uint16_t credit;
  };
  for (Case c : {Case{0, 77}, Case{1, 0}, Case{2, 1000}}) {
    SCOPED_TRACE(c.downs);
    FlowFixture f;
    f.prog.creators.Add(1000, "Lee, Stan");
    f.prog.creators.NoteNumber(1000);
    f.AddTitle(1, "X");
    IssueEntry e = MakeEntry("REG", 1);
    e.creators = {11, 22, 77, 44, 55, 66, 88};
    f.Store(1, {e});
    f.h.Type("X").Key(key::kEnter);
    StartUpdate(f, 2, "1", "1");
    // Two steps right from Writer pass Cover1 and reach Cover2, the third field and so the third
    // element of the credits.
    f.h.Keys({key::kRight, key::kRight, key::kEnter});  // Cover2
    for (int i = 0; i < c.downs; ++i) f.h.Key(key::kDown);
    f.h.Key(key::kEnter);
    AnswerAutomatic(f, true);
    SaveAndLeave(f);
    EditRoutine(f.prog);
    EXPECT_EQ(f.h.script().Left(), 0u);
    std::vector<IssueEntry> got = f.Load(1);
    ASSERT_EQ(got.size(), 1u);
    std::array<uint16_t, 7> want = {11, 22, c.credit, 44, 55, 66, 88};
    EXPECT_EQ(got[0].creators, want);
    // The field names at their own widths, the last one inside the frame.
    EXPECT_TRUE(f.SawAt(1, 24, "\xb3 FIELD: Writer Cover1 Cover2 Pencil1 Pencil2 Ink1 Ink2 \xb3"));
  }
}

}  // namespace
}  // namespace norva
