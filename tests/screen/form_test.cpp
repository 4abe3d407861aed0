// Fields and forms on the form library, driven by scripted keys.
#include "screen/form.h"

#include <gtest/gtest.h>

#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using test::HeadlessScreen;
namespace k = key;

// Drives single fields, the yes/no question and whole forms with scripted keys on a headless
// screen. Each test queues its keys first and then calls Input, AskYesNo or Run, which read them
// until one ends the input; a script that runs dry throws ScriptEnded instead. Results are checked
// on several sides: the returned key, the stored text, the cells on the screen and the beeps. The
// form tests share EntryForm, whose fields are numbered in the order they are added, and watch the
// cursor's path through the enter hook.
struct TypingCase {
  const char* name;
  // An exclamation mark takes any character and turns letters into capitals, and a number sign
  // takes digits. The field of eight number signs also accepts a decimal point, which the one of
  // four refuses.
  const char* picture;
  std::vector<int> keys;  // then Enter
  const char* text;       // field text afterwards
  // One short beep is expected for each key the field refuses.
  int shortBeeps;
};

// GoogleTest finds this overload by its name and prints the case's name in place of its raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, FieldTakesOnlyWhatItsPictureAllows) {
  const TypingCase& c = GetParam();
  HeadlessScreen h;
  InputRequest request;
  request.field = FieldFromPicture(10, 5, c.picture);
  for (int key : c.keys) h.Key(key);
  h.Key(k::kEnter);
  InputResult r = Input(h.screen(), request);
  EXPECT_EQ(r.endKey, k::kEnter);
  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(h.screen().ShortBeeps(), c.shortBeeps);
  // The field starts in column 10, hence nine blanks before the text. Trailing blanks are taken
  // off because TrimmedRow has none, and an empty field therefore expects an empty row.
  std::string shown = std::string(9, ' ') + c.text;
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  EXPECT_EQ(h.TrimmedRow(5), shown);
}

// Typing inserts until Ins is pressed. In EditingKeys "AC" becomes "ABC", then "XABC" after Home,
// Del takes the A and End adds the D, giving "XBCD". In InsertToggles Ins switches to overwriting,
// so x and y replace the A and B of "ABC" and leave "XYC".
INSTANTIATE_TEST_SUITE_P(
    Pictures, Typing,
    ::testing::Values(
        TypingCase{"UpperCase", "!!!!!!!", {'a', 'b', '1', ' ', 'z'}, "AB1 Z", 0},
        TypingCase{"UpperFull", "!!!", {'a', 'b', 'c', 'd'}, "ABC", 1},
        TypingCase{"HighCharsKept", "!!!!", {k::FromByte(0x82), 'x'}, "\x82X", 0},
        TypingCase{"DigitsOnly", "####", {'1', 'x', '2', '.', '3'}, "123", 2},
        TypingCase{"AmountPoint", "########", {'1', '5', '.', '5', '0', 'e'}, "15.50", 1},
        TypingCase{"BackspaceOnFullField",
                   "####",
                   {'1', '2', '3', '4', k::kBackspace, k::kBackspace, '9'},
                   "129",
                   0},
        TypingCase{
            "BackspaceEmptiesFullField", "##", {'1', '2', k::kBackspace, k::kBackspace}, "", 0},
        TypingCase{"BackspaceTakesWhatIsBeforeTheCursorInAFullField",
                   "##",
                   {'2', k::kHome, '9', k::kBackspace},
                   "2",
                   0},
        TypingCase{"EndOfAFullFieldThenBackspace",
                   "###",
                   {'1', '2', '3', k::kHome, k::kEnd, k::kBackspace, '4'},
                   "124",
                   0},
        TypingCase{"EditingKeys",
                   "!!!!!!",
                   {'a', 'c', k::kLeft, 'b', k::kHome, 'x', k::kDel, k::kEnd, 'd'},
                   "XBCD",
                   0},
        TypingCase{
            "InsertToggles", "!!!!", {'a', 'b', 'c', k::kHome, k::kIns, 'x', 'y'}, "XYC", 0}),
    [](const ::testing::TestParamInfo<TypingCase>& i) { return i.param.name; });

TEST(Input, EscEndsWithoutCheckingAndReportsTheKey) {
  HeadlessScreen h;
  InputRequest request;
  request.field = FieldFromPicture(1, 1, "##");
  request.field.min = 1;
  request.field.max = 14;
  request.field.emptyIsZero = false;
  // 99 is above the maximum of 14, so a check on leaving would have sounded the warning beep.
  h.Keys({'9', '9', k::kEsc});
  InputResult r = Input(h.screen(), request);
  EXPECT_EQ(r.endKey, k::kEsc);
  EXPECT_EQ(h.screen().WarningBeeps(), 0);
}

TEST(Input, HiddenTextShowsItsCharacter) {
  HeadlessScreen h;
  InputRequest request;
  request.field.col = 5;
  request.field.row = 2;
  request.field.width = 10;
  request.field.kind = FieldKind::kHidden;
  request.field.hiddenChar = '*';
  h.Type("plank").Keys({k::kBackspace, 'K'});
  // The screen is looked at when Enter is read, while the field is still active. Column 9 holds
  // the fifth character of a field that starts in column 5.
  h.script().OnRead([](Screen& s, int key) {
    if (key == k::kEnter) {
      EXPECT_EQ(s.CellAt(9, 2).ch, '*');
    }
  });
  h.Key(k::kEnter);
  InputResult r = Input(h.screen(), request);
  EXPECT_EQ(r.text, "planK");
  // Five stars for five characters, and the sixth cell is blank again.
  EXPECT_EQ(h.Text(5, 2, 6), "***** ");
}

TEST(Input, PrefilledTextScrollsBeyondTheWidth) {
  HeadlessScreen h;
  InputRequest request;
  request.field.col = 1;
  request.field.row = 3;
  request.field.width = 5;
  request.field.maxLength = 8;
  // The value has eight characters, as many as maxLength allows, in a field five columns wide. End
  // must scroll to the last one before Backspace takes the "a" and makes room for the X.
  request.field.value = "c:\\norva";
  h.Keys({k::kEnd, k::kBackspace, 'X', k::kEnter});
  EXPECT_EQ(Input(h.screen(), request).text, "c:\\norvX");
}

struct YesNoCase {
  bool startYes;
  std::vector<int> keys;
  bool answer;
};

TEST(AskYesNo, AnswerIsYesOnlyWhenYIsAccepted) {
  // Escape means no even when the answer started as yes, and a key other than Y or N changes
  // nothing.
  const YesNoCase cases[] = {
      {false, {k::kEnter}, false},          {true, {k::kEnter}, true},
      {false, {'y', k::kEnter}, true},      {true, {'n', k::kEnter}, false},
      {false, {'x', 'Y', k::kEnter}, true}, {true, {k::kEsc}, false},
  };
  for (const YesNoCase& c : cases) {
    HeadlessScreen h;
    for (int key : c.keys) h.Key(key);
    bool yes = AskYesNo(h.screen(), 25, 13, "Are you sure you want to quit? ", Attr(kYellow, kRed),
                        c.startYes);
    EXPECT_EQ(yes, c.answer) << "start " << c.startYes << " first key " << c.keys[0];
    EXPECT_EQ(h.Text(25, 13, 31), "Are you sure you want to quit? ");
    EXPECT_EQ(h.AttrAt(25, 13), Attr(kYellow, kRed));
  }
}

// A small form in the shape of the issue entry form.
struct EntryForm {
  // The window and the form are built on this screen, so it has to stay the first member.
  HeadlessScreen h;
  Window win{h.screen(), 1, 11, 80, 25, 4, Attr(kLightCyan, kBlack)};
  Form f{h.screen()};
  // These hold the numbers Add returns, 0 to 5 in this order; the tests below compare visited
  // fields with the plain numbers.
  int type, issue, to, condition, nearMint, quantity;

  EntryForm() {
    type = f.Add(FieldFromPicture(9, 14, "!!!!!!!"));
    FieldDef d = FieldFromPicture(28, 14, "####");
    issue = f.Add(d);
    // TO is defined like ISSUE and differs only in its column.
    d.col = 38;
    to = f.Add(d);
    FieldDef c = FieldFromPicture(14, 16, "##");
    c.min = 1;
    c.max = 14;
    // An empty CONDITION does not count as 0. QUANTITY below keeps the default, so when empty it
    // counts as 0 and falls under its minimum of 1.
    c.emptyIsZero = false;
    c.message = "<<   F4 = Pop-Up Condition List    >>";
    c.value = "2";
    condition = f.Add(c);
    FieldDef n = FieldFromPicture(11, 18, "########");
    nearMint = f.Add(n);
    FieldDef q = FieldFromPicture(31, 20, "###");
    q.min = 1;
    q.max = 255;
    q.value = "1";
    quantity = f.Add(q);
    // Row 25 is also the bottom line of the window's frame, so a message covers the frame while it
    // is shown.
    f.SetMessageRow(25, Attr(kYellow, kBlack));
  }
};

TEST(Form, NumberRefusedOnLeavingKeepsTheCursor) {
  EntryForm e;
  std::vector<int> visited;
  e.f.SetEnterHook([&](Form&, int field) { visited.push_back(field); });
  e.h.Keys({k::kTab, k::kTab, k::kTab});   // to CONDITION
  // Del takes away the preset 2, so the field holds 15 when Tab tries to leave it.
  e.h.Keys({k::kDel, '1', '5', k::kTab});  // 15: out of range
  int messageShown = 0;
  e.h.script().OnRead([&](Screen& s, int) {
    // The count goes up at each key read while the message is on the screen. One is expected: it
    // is there when the first Backspace is read and gone by the next key.
    if (s.Image().RowText(25).find(" Out of range. Enter a whole number from 1 to 14 ") !=
        std::string::npos) {
      ++messageShown;
    }
  });
  e.h.Keys({k::kBackspace, k::kBackspace, '3', k::kTab, k::kF10});
  EXPECT_EQ(e.f.Run(0), k::kF10);
  EXPECT_EQ(e.f.IntValue(e.condition), 3);
  // CONDITION, number 3, appears once: the refused Tab neither left the field nor entered it
  // again.
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(e.h.screen().WarningBeeps(), 1);
  EXPECT_EQ(messageShown, 1);
  // The frame line under the messages is back.
  EXPECT_EQ(e.h.At(1, 25).ch, 212);
  EXPECT_EQ(e.h.At(40, 25).ch, 205);
}

TEST(Form, F10ChecksTheCurrentFieldEscDoesNot) {
  {
    EntryForm e;
    e.f.SetText(e.quantity, "");
    // Shift-Tab on the first field wraps round to QUANTITY, the last. F10 is refused there, and
    // the form goes on with the keys that follow.
    e.h.Keys({k::kShiftTab, k::kF10});  // QUANTITY empty: 0 is out of range
    e.h.Keys({'2', k::kF10});
    EXPECT_EQ(e.f.Run(0), k::kF10);
    EXPECT_EQ(e.h.screen().WarningBeeps(), 1);
    EXPECT_EQ(e.f.IntValue(e.quantity), 2);
  }
  {
    EntryForm e;
    e.f.SetText(e.quantity, "");
    e.h.Keys({k::kShiftTab, k::kEsc});
    EXPECT_EQ(e.f.Run(0), k::kEsc);
    EXPECT_EQ(e.h.screen().WarningBeeps(), 0);
  }
}

TEST(Form, CursorKeysWrapAndNeighboursRedirect) {
  EntryForm e;
  std::vector<int> visited;
  e.f.SetEnterHook([&](Form&, int field) { visited.push_back(field); });
  e.h.Keys({k::kUp, k::kDown, k::kEnter, k::kShiftTab, k::kF10});
  e.f.Run(0);
  // Up wraps from 0 to 5 and Down back to 0; Enter moves on to 1 and Shift-Tab returns to 0.
  EXPECT_EQ(visited, (std::vector<int>{0, 5, 0, 1, 0}));

  EntryForm n;
  FieldDef extra = FieldFromPicture(60, 14, "####");
  // A neighbour set in the definition overrides the order of the fields: Up from this one goes to
  // TYPE and not to QUANTITY, the field before it.
  extra.up = 0;
  int last = n.f.Add(extra);
  std::vector<int> seen;
  n.f.SetEnterHook([&](Form&, int field) { seen.push_back(field); });
  n.h.Keys({k::kUp, k::kF10});
  n.f.Run(last);
  EXPECT_EQ(seen, (std::vector<int>{last, 0}));
}

TEST(Form, LeaveHookSeesStoredValuesAndCanRedirect) {
  EntryForm e;
  // TO before ISSUE is reset and the cursor sent back to ISSUE.
  e.f.SetLeaveHook([&](Form& f, int from, int to) {
    if (from == e.to && f.IntValue(e.to) != 0 && f.IntValue(e.to) < f.IntValue(e.issue)) {
      f.SetInt(e.to, 0);
      return e.issue;
    }
    return to;
  });
  std::vector<int> visited;
  e.f.SetEnterHook([&](Form&, int field) { visited.push_back(field); });
  e.h.Keys({k::kTab, '5', k::kTab, '3', k::kTab, k::kF10});
  e.f.Run(0);
  // With 5 in ISSUE and 3 in TO, leaving TO sends the cursor back to field 1 in place of
  // CONDITION.
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 1}));
  // A number field set to 0 holds an empty text and shows blanks.
  EXPECT_EQ(e.f.Text(e.to), "");
  EXPECT_EQ(e.h.Text(38, 14, 4), "    ");
}

TEST(Form, KeyHookUsesKeysAndCanEndTheForm) {
  EntryForm e;
  int f4 = 0;
  e.f.SetKeyHook([&](Form& f, int key) {
    // The hook sees each key in whatever field it is pressed, so the test for the current field is
    // what limits F4 to CONDITION.
    if (key == k::kF4 && f.Current() == e.condition) {
      ++f4;
      f.SetInt(e.condition, 9);
      return Form::KeyResult::kUsed;
    }
    if (key == k::kF3) {
      // End sets the key that Run returns, so the caller sees F10 although F3 was pressed.
      f.End(k::kF10);
      return Form::KeyResult::kUsed;
    }
    return Form::KeyResult::kPass;
  });
  e.h.Keys({k::kF4, k::kTab, k::kTab, k::kTab, k::kF4, k::kF2, k::kF3});
  EXPECT_EQ(e.f.Run(0), k::kF10);
  EXPECT_EQ(f4, 1);
  EXPECT_EQ(e.f.IntValue(e.condition), 9);
  // The value set by the hook has replaced the preset 2 on the screen as well as in the form.
  EXPECT_EQ(e.h.Text(14, 16, 2), "9 ");
  // F4 outside CONDITION and F2 are refused with the short beep.
  EXPECT_EQ(e.h.screen().ShortBeeps(), 2);
}

TEST(Form, FieldMessageShowsWhileInTheField) {
  EntryForm e;
  std::vector<std::string> row25;
  // One row is kept for each key read, so entry 3 is the screen after three tabs, in CONDITION,
  // and entry 4 the one after leaving it.
  e.h.script().OnRead([&](Screen& s, int) { row25.push_back(s.Image().RowText(25)); });
  e.h.Keys({k::kTab, k::kTab, k::kTab, k::kTab, k::kEsc});
  e.f.Run(0);
  ASSERT_EQ(row25.size(), 5u);
  EXPECT_EQ(row25[0].find("F4 = Pop-Up"), std::string::npos);
  EXPECT_NE(row25[3].find("<<   F4 = Pop-Up Condition List    >>"), std::string::npos);
  EXPECT_EQ(row25[4].find("F4 = Pop-Up"), std::string::npos);
}

// Backspace with nothing before the cursor stays in the field: the field the
// keys go to is always the one the form checks and reports as current.
struct BackspaceCase {
  const char* name;
  std::vector<int> keys;  // from TYPE, then F10
  const char *typeText, *issueText, *toText, *conditionText, *quantityText;
  std::vector<int> entered;  // fields entered, in order
};

TEST(Form, BackspaceWithNothingBeforeTheCursorStaysInTheField) {
  // In HomeInCondition Backspace finds nothing to the left of the preset 2, and the typed 1 goes
  // before it, giving "12". In EmptiedThenMore the first Backspace takes the 2 and the other two
  // do nothing. In ThenTabGoesOn QUANTITY becomes "21", and Tab wraps to TYPE and goes on to
  // ISSUE.
  const BackspaceCase cases[] = {
      {"HomeInCondition",
       {k::kTab, '5', k::kTab, k::kTab, k::kHome, k::kBackspace, '1'},
       "",
       "5",
       "",
       "12",
       "1",
       {0, 1, 2, 3}},
      {"EmptyField",
       {k::kBackspace, 'a', k::kTab, k::kBackspace, k::kBackspace, '7'},
       "A",
       "7",
       "",
       "2",
       "1",
       {0, 1}},
      {"EmptiedThenMore",
       {k::kTab, k::kTab, k::kTab, k::kEnd, k::kBackspace, k::kBackspace, k::kBackspace, '3'},
       "",
       "",
       "",
       "3",
       "1",
       {0, 1, 2, 3}},
      {"ThenTabGoesOn",
       {k::kShiftTab, k::kHome, k::kBackspace, '2', k::kTab, k::kTab, '4'},
       "",
       "4",
       "",
       "2",
       "21",
       {0, 5, 0, 1}},
  };
  for (const BackspaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EntryForm e;
    std::vector<int> entered;
    e.f.SetEnterHook([&](Form&, int field) { entered.push_back(field); });
    for (int key : c.keys) e.h.Key(key);
    e.h.Key(k::kF10);
    EXPECT_EQ(e.f.Run(0), k::kF10);
    // A Backspace that left the field would add an entry to this list, even if the cursor came
    // back later.
    EXPECT_EQ(entered, c.entered);
    EXPECT_EQ(e.f.Text(e.type), c.typeText);
    EXPECT_EQ(e.f.Text(e.issue), c.issueText);
    EXPECT_EQ(e.f.Text(e.to), c.toText);
    EXPECT_EQ(e.f.Text(e.condition), c.conditionText);
    EXPECT_EQ(e.f.Text(e.quantity), c.quantityText);
    // What the screen shows is what the form holds.
    EXPECT_EQ(e.h.Text(28, 14, 4), (std::string(c.issueText) + "    ").substr(0, 4));
    EXPECT_EQ(e.h.Text(38, 14, 4), (std::string(c.toText) + "    ").substr(0, 4));
    EXPECT_EQ(e.h.Text(14, 16, 2), (std::string(c.conditionText) + "  ").substr(0, 2));
    EXPECT_EQ(e.h.Text(31, 20, 3), (std::string(c.quantityText) + "   ").substr(0, 3));
    EXPECT_EQ(e.h.screen().WarningBeeps(), 0);
  }
}

TEST(Form, TextsStayShownAfterTheFormEnds) {
  EntryForm e;
  e.f.SetText(e.type, "2ND");
  e.f.SetAmount(e.nearMint, 12.5);
  e.h.Keys({k::kF10});
  e.f.Run(0);
  EXPECT_EQ(e.h.Text(9, 14, 7), "2ND    ");
  // An amount is shown without a closing zero, and the rest of the field is blank.
  EXPECT_EQ(e.h.Text(11, 18, 8), "12.5    ");
  EXPECT_EQ(e.h.Text(3, 14, 5), "     ");  // the window around is untouched
  EXPECT_EQ(e.h.At(1, 11).ch, 213);
}

TEST(Form, AnExceptionFromAHookLeavesNoFormBehind) {
  EntryForm e;
  e.f.SetKeyHook([](Form&, int key) -> Form::KeyResult {
    if (key == k::kF4) throw std::runtime_error("from the hook");
    return Form::KeyResult::kPass;
  });
  e.h.Keys({'a', k::kF4});
  EXPECT_THROW(e.f.Run(0), std::runtime_error);
  // The same form runs again, on the same fields.
  e.h.Keys({'b', k::kF10});
  EXPECT_EQ(e.f.Run(0), k::kF10);
  // The text is "B" alone: the "a" typed before the exception was not kept in the field.
  EXPECT_EQ(e.f.Text(e.type), "B");
  // No keys are left, so the exception now comes from reading a key and not from a hook.
  EXPECT_THROW(e.f.Run(0), test::ScriptEnded);  // and leak checks find nothing left over
}

TEST(Amounts, FormatAndParse) {
  struct {
    double v;
    // Amounts are rounded to two decimals and lose closing zeros, so 1.006 gives "1.01". With true
    // as the second argument zero becomes an empty text, with false it is "0".
    const char* shown;
  } formats[] = {{15.0, "15"},           {12.5, "12.5"}, {0.05, "0.05"},
                 {99999.99, "99999.99"}, {0.0, ""},      {1.006, "1.01"}};
  for (const auto& c : formats) EXPECT_EQ(FormatAmount(c.v, true), c.shown) << c.v;
  EXPECT_EQ(FormatAmount(0, false), "0");
  struct {
    const char* text;
    bool ok;
    // The point may stand first or last but needs a digit beside it, blanks around the number are
    // ignored, and a third decimal is rounded, so "12.345" gives 12.35.
    double v;
  } parses[] = {{"15", true, 15},        {".5", true, 0.5}, {"5.", true, 5},
                {"12.345", true, 12.35}, {" 7 ", true, 7},  {".", false, 0},
                {"1.2.3", false, 0},     {"12a", false, 0}, {"", false, 0}};
  for (const auto& c : parses) {
    double v = -1;
    EXPECT_EQ(ParseAmount(c.text, &v), c.ok) << c.text;
    // The value is compared only after a successful parse; nothing is expected of it after a
    // refusal.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.v) << c.text;
    }
  }
}

}  // namespace
}  // namespace norva
