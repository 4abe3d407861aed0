// Framed menus, choice lists and pick lists on the menu library.
#include "screen/menu.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "screen/keys.h"
#include "screen/screen.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using test::HeadlessScreen;
namespace k = key;

// The nine items begin with nine different letters, so a letter picks exactly one of them. The
// tests count on the order: D is item 5, Q is item 9, and no item begins with Z. The two leading
// blanks are part of each text and shift its column on the screen.
FramedMenu MainMenu() {
  FramedMenu m;
  m.headings = {"NORVA INVENTORY SYSTEM", "MAIN MENU"};
  m.items = {"  Add new issues",           "  Edit issue information", "  Respell title name",
             "  Update title description", "  Data base statistics",   "  Change password",
             "  Printer/Options setup",    "  Go to Report Menu",      "  Quit program"};
  return m;
}

// One scripted run of a menu or choice list. Items count from 1, which leaves 0 free to mean that
// Esc ended the menu.
struct PickCase {
  const char* name;
  std::vector<int> keys;
  int chosen;
};

// Without escReturns, Esc only moves the highlight to the last item and Enter is still needed,
// whereas a letter ends the menu by itself.
TEST(FramedMenu, SelectionKeys) {
  const PickCase cases[] = {
      {"Enter takes the first item", {k::kEnter}, 1},
      {"cursor keys", {k::kDown, k::kDown, k::kEnter}, 3},
      {"up from the first wraps", {k::kUp, k::kEnter}, 9},
      {"a first letter at once", {'q'}, 9},
      {"capital first letter", {'D'}, 5},
      {"Esc to the last item", {k::kDown, k::kEsc, k::kEnter}, 9},
      {"mouse: wheel and left button", {k::kMouseDown, k::kMouseLeftButton}, 2},
      {"End and Home", {k::kEnd, k::kHome, k::kEnter}, 1},
      {"a letter no item has is ignored", {'z', k::kEnter}, 1},
  };
  for (const PickCase& c : cases) {
    HeadlessScreen h;
    for (int key : c.keys) h.Key(key);
    EXPECT_EQ(RunFramedMenu(h.screen(), MainMenu()), c.chosen) << c.name;
    // No key may be left over; a menu that closed too early could otherwise still return the
    // expected number.
    EXPECT_EQ(h.script().Left(), 0u) << c.name;
  }
}

TEST(FramedMenu, LooksAndColours) {
  HeadlessScreen h;
  Screen& s = h.screen();
  // A patterned background makes any cell the menu fails to restore show up in the comparison at
  // the end.
  s.Fill(1, 1, 80, 25, 176, Attr(kWhite, kBlue));
  ScreenImage before = h.Image();
  FramedMenu m = MainMenu();
  h.Keys({k::kDown, k::kEnter});
  std::vector<ScreenImage> seen;
  // The picture is taken at each read, before that key acts. So seen[0] shows the menu as it
  // opens, and seen[1] shows it after Down and before Enter.
  h.script().OnRead([&](Screen& scr, int) { seen.push_back(scr.Image()); });
  ASSERT_EQ(RunFramedMenu(s, m), 2);
  ASSERT_EQ(seen.size(), 2u);
  const ScreenImage& img = seen[1];  // "Edit issue information" highlighted

  int head = 0;
  for (int r = 1; r <= 25 && head == 0; ++r) {
    if (img.RowText(r).find("NORVA INVENTORY SYSTEM") != std::string::npos) head = r;
  }
  // The frame's top bar is read from the row above the heading, so the heading must be found below
  // row 1; head is still 0 when it was not found.
  ASSERT_GT(head, 1);
  std::string bar = img.RowText(head - 1);
  // Text positions count from 0 and screen columns from 1, hence the added 1. A bar that is not
  // found gives 0, which the assertion below catches.
  int left = static_cast<int>(bar.find('\xdf')) + 1;
  int right = static_cast<int>(bar.rfind('\xdf')) + 1;
  ASSERT_GT(left, 0);
  // Centred window, headings centred in it, the rule below them.
  EXPECT_LE(std::abs((left - 1) - (80 - right)), 1);
  EXPECT_EQ(img.At(left, head - 1).attr, m.colours.frame);
  EXPECT_NE(img.RowText(head + 1).find("MAIN MENU"), std::string::npos);
  EXPECT_EQ(img.At(left, head + 2).ch, 196);
  EXPECT_EQ(img.At(right, head + 2).attr, m.colours.frame);
  int nameCol = static_cast<int>(img.RowText(head).find("NORVA")) + 1;
  EXPECT_EQ(img.At(nameCol, head).attr, m.colours.heading);
  // The heading is 22 characters long, so its last column is nameCol + 21. The space on either
  // side may differ by one when the width does not divide evenly.
  EXPECT_LE(std::abs((nameCol - left) - (right - (nameCol + 21))), 1);

  // Downwards from head come the second heading, the rule at head + 2, and then the items.
  int firstRow = head + 3, secondRow = head + 4;
  std::string first = img.RowText(firstRow), second = img.RowText(secondRow);
  int a = static_cast<int>(first.find("Add new issues")) + 1;
  EXPECT_EQ(a - left, 5 + 2);  // indent 5, items begin with two blanks
  EXPECT_EQ(img.At(a, firstRow).attr, m.colours.hot);
  EXPECT_EQ(img.At(a + 1, firstRow).attr, m.colours.body);
  int e = static_cast<int>(second.find("Edit")) + 1;
  // The highlight covers the first letter too, which on the other rows has the hot colour.
  EXPECT_EQ(img.At(e, secondRow).attr, m.colours.highlight);
  EXPECT_EQ(img.At(e + 1, secondRow).attr, m.colours.highlight);
  EXPECT_EQ(img.At(left + 4, secondRow).ch, 16);
  EXPECT_EQ(img.At(left + 4, secondRow).attr, m.colours.marker);
  // The marker moves with the highlight: the first row had it when the menu opened and is blank
  // there after Down.
  EXPECT_EQ(img.At(left + 4, firstRow).ch, ' ');
  EXPECT_EQ(seen[0].At(left + 4, firstRow).ch, 16);

  EXPECT_EQ(h.Image().cells, before.cells);  // the window is gone
}

// The label stands before the item's own text and is padded to three characters. With the text's
// two leading blanks, F10 is followed by two blanks and F1 by three, and the item's first letter
// is always five columns after the label's start.
TEST(FramedMenu, FunctionKeyLabels) {
  FramedMenu m;
  m.headings = {"NORVA INVENTORY SYSTEM", "PROGRAM MENU"};
  m.items = {"  Database system",
             "  Authors editor",
             "  View documentation",
             "  View latest changes ",
             "  Config. options - UNAVAILABLE",
             "  Convert v2 files to v3 format ",
             "  Export data to ASCII file ",
             "  Backup database ( )",
             "  Set load path",
             "  Exit/Quit program"};
  m.hot = FramedMenu::Hot::kFunctionKeys;
  m.indent = 4;
  HeadlessScreen h;
  h.Keys({k::kF7});
  ScreenImage img;
  h.script().OnRead([&](Screen& s, int) { img = s.Image(); });
  EXPECT_EQ(RunFramedMenu(h.screen(), m), 7);
  int row = 0;
  for (int r = 1; r <= 25 && row == 0; ++r) {
    if (img.RowText(r).find("F10  Exit/Quit program") != std::string::npos) row = r;
  }
  ASSERT_GT(row, 0);
  int col = static_cast<int>(img.RowText(row).find("F10")) + 1;
  EXPECT_EQ(img.At(col, row).attr, m.colours.hot);
  EXPECT_EQ(img.At(col + 5, row).attr, m.colours.body);
  // Ten items stand on ten rows, so the first is nine rows above the last.
  EXPECT_NE(img.RowText(row - 9).find("F1   Database system"), std::string::npos);

  HeadlessScreen letters;
  // Items 7 and 10 begin with E, so if letters worked here the result would not be 1.
  letters.Keys({'e', k::kEnter});  // letters do nothing in a function-key menu
  EXPECT_EQ(RunFramedMenu(letters.screen(), m), 1);
}

// Cells are numbered along each row, so Right adds 1 and Down adds 2: Down twice goes 1, 3, 5, and
// Down then Right goes 1, 3, 4. Thirty topics in two columns fill exactly the 15 rows of one page,
// which puts Topic 29 fourteen rows below Topic 1.
TEST(FramedMenu, TwoColumnsCountAcrossTheRows) {
  FramedMenu m;
  m.headings = {" Topic List "};
  for (int i = 1; i <= 30; ++i) m.items.push_back("  Topic " + std::to_string(i));
  m.columns = 2;
  m.rowsPerPage = 15;
  m.hot = FramedMenu::Hot::kNone;
  m.markerChar = 0;
  const PickCase cases[] = {
      {"right is the next cell", {k::kRight, k::kEnter}, 2},
      {"down is the next row", {k::kDown, k::kDown, k::kEnter}, 5},
      {"Esc to the last cell", {k::kEsc, k::kEnter}, 30},
      {"left button picks", {k::kDown, k::kRight, k::kMouseLeftButton}, 4},
  };
  for (const PickCase& c : cases) {
    HeadlessScreen h;
    for (int key : c.keys) h.Key(key);
    ScreenImage img;
    h.script().OnRead([&](Screen& s, int) { img = s.Image(); });
    EXPECT_EQ(RunFramedMenu(h.screen(), m), c.chosen) << c.name;
    int row = 0;
    for (int r = 1; r <= 25 && row == 0; ++r) {
      // The blank after the 1 keeps Topic 10 to Topic 19 from matching.
      if (img.RowText(r).find("Topic 1 ") != std::string::npos) row = r;
    }
    ASSERT_GT(row, 0);
    EXPECT_NE(img.RowText(row).find("Topic 2"), std::string::npos) << c.name;
    EXPECT_NE(img.RowText(row + 14).find("Topic 29"), std::string::npos) << c.name;
  }
}

TEST(FramedMenu, EscCanReturn) {
  HeadlessScreen h;
  FramedMenu m = MainMenu();
  m.escReturns = true;
  // The highlight is on item 2 when Esc comes, and the result is 0 all the same.
  h.Keys({k::kDown, k::kEsc});
  EXPECT_EQ(RunFramedMenu(h.screen(), m), 0);
}

// Fourteen conditions, one to a row from row 5 to row 18, starting on the second. Blanks separate
// the items in the text, so an underscore stands for a blank inside one.
ChoiceList Conditions() {
  ChoiceList l;
  bool vertical = false;
  l.items = SplitChoiceText("^MNT NM_ VF+ VF_ FN+ FN_ VG+ VG_ GD+ GD_ FA+ FA_ PR_ CL_", &vertical);
  l.vertical = vertical;
  l.col = 15;
  l.row = 5;
  l.start = 2;
  l.escCancels = false;
  l.normal = Attr(kYellow, kBlue);
  return l;
}

TEST(ChoiceList, SplitsTheMenuText) {
  bool vertical = false;
  auto items = SplitChoiceText("^MNT NM_ VF+", &vertical);
  EXPECT_TRUE(vertical);
  EXPECT_EQ(items, (std::vector<std::string>{"MNT", "NM_", "VF+"}));
  // The flag is still true from the call before, so this shows that it is also cleared when the
  // text has no leading caret.
  SplitChoiceText("A B", &vertical);
  EXPECT_FALSE(vertical);
}

// Every run starts on item 2 of 14. End does not move the choice in this list: in the third case
// Left goes from 2 to 1, Left again wraps to 14, and Down wraps to 1. Left and Right step back and
// on even though the list is vertical.
TEST(ChoiceList, MovesAndWraps) {
  const PickCase cases[] = {
      {"starts on its item", {k::kEnter}, 2},
      {"up twice wraps to the last", {k::kUp, k::kUp, k::kEnter}, 14},
      {"down from the last wraps", {k::kEnd, k::kLeft, k::kLeft, k::kDown, k::kEnter}, 1},
      {"tab and space go on", {k::kTab, k::kSpace, k::kEnter}, 4},
      {"shift-tab and left go back", {k::kShiftTab, k::kRight, k::kLeft, k::kEnter}, 1},
      {"Esc is ignored", {k::kEsc, k::kDown, k::kEnter}, 3},
  };
  for (const PickCase& c : cases) {
    HeadlessScreen h;
    for (int key : c.keys) h.Key(key);
    EXPECT_EQ(RunChoiceList(h.screen(), Conditions()), c.chosen) << c.name;
  }
}

TEST(ChoiceList, ShowsBlanksForUnderscoresAndHighlightsTheChoice) {
  HeadlessScreen h;
  ChoiceList l = Conditions();
  ScreenImage img;
  h.script().OnRead([&](Screen& s, int) { img = s.Image(); });
  h.Keys({k::kEnter});
  RunChoiceList(h.screen(), l);
  // Column 15 is position 14 in the row's text.
  EXPECT_EQ(img.RowText(5).substr(14, 3), "MNT");
  EXPECT_EQ(img.RowText(6).substr(14, 3), "NM ");
  EXPECT_EQ(img.RowText(18).substr(14, 3), "CL ");
  EXPECT_EQ(img.At(15, 6).attr, l.highlight);
  EXPECT_EQ(img.At(15, 5).attr, l.normal);
}

TEST(ChoiceList, OneLineAndEscCancels) {
  ChoiceList l;
  l.items = {"Yes", "No", "Maybe_not"};
  l.vertical = false;
  l.col = 10;
  l.row = 3;
  HeadlessScreen h;
  ScreenImage img;
  h.script().OnRead([&](Screen& s, int) { img = s.Image(); });
  h.Keys({k::kRight, k::kEsc});
  // Esc cancels here with nothing set for it, unlike in the conditions list, which turns that off.
  EXPECT_EQ(RunChoiceList(h.screen(), l), 0);
  EXPECT_NE(img.RowText(3).find("Maybe not"), std::string::npos);
  // A list laid out downwards would have its second item on this row.
  EXPECT_EQ(img.RowText(4).find("No"), std::string::npos);
}

// On one line every item keeps its own width, so a long list of short words
// ends where its words end; the highlight covers the current word only.
TEST(ChoiceList, OneLineItemsKeepTheirOwnWidths) {
  // litCol is the screen column where the highlighted word starts. In the second case Left wraps
  // from the first word to Ink2 and then goes to Ink1. The words before Ink1 take 6, 6, 6, 7 and 7
  // columns with a blank after each, 37 in all, so it starts at 10 + 37 = 47.
  struct Case {
    const char* name;
    int gap;
    std::vector<int> keys;
    const char* line;  // from the list's column
    int litCol, litLen;
  };
  const Case cases[] = {
      {"one blank apart", 1, {}, "Writer Cover1 Cover2 Pencil1 Pencil2 Ink1 Ink2", 10, 6},
      {"moved to a short word",
       1,
       {k::kLeft, k::kLeft},
       "Writer Cover1 Cover2 Pencil1 Pencil2 Ink1 Ink2",
       47,
       4},
      {"two blanks apart",
       2,
       {k::kTab, k::kTab, k::kTab},
       "Writer  Cover1  Cover2  Pencil1  Pencil2  Ink1  Ink2",
       34,
       7},
  };
  for (const Case& c : cases) {
    ChoiceList l;
    l.items = {"Writer", "Cover1", "Cover2", "Pencil1", "Pencil2", "Ink1", "Ink2"};
    l.vertical = false;
    l.col = 10;
    l.row = 24;
    l.gap = c.gap;
    HeadlessScreen h;
    ScreenImage img;
    h.script().OnRead([&](Screen& s, int) { img = s.Image(); });
    for (int key : c.keys) h.Key(key);
    // Enter comes last, so the picture that remains is the one taken after all the moves.
    h.Key(k::kEnter);
    RunChoiceList(h.screen(), l);
    const std::string line = c.line;
    const std::string row = img.RowText(24);
    EXPECT_EQ(row.substr(9, line.size()), line) << c.name;
    // Nothing but blanks may follow the last word.
    EXPECT_EQ(row.find_first_not_of(' ', 9 + line.size()), std::string::npos) << c.name;
    // Each column is checked, gaps included, so a highlight that runs over into the blank beside
    // its word fails.
    for (int col = 10; col < 10 + static_cast<int>(line.size()); ++col) {
      const bool lit = col >= c.litCol && col < c.litCol + c.litLen;
      EXPECT_EQ(img.At(col, 24).attr, lit ? l.highlight : l.normal) << c.name << " col " << col;
    }
  }
}

// The two command entries stand first and the names after them are in alphabetical order. Tests
// use the positions, so a new entry shifts the expected numbers. Counted from 1, KANE is 5, KIRBY
// 6, KUBERT 7, MILLER 8 and SWAN 9.
std::vector<std::string> Names() {
  return {"<<< NEW NAME (1695) >>>",
          "<<< CLEAR CURRENT >>>",
          "ADAMS, NEAL",
          "BYRNE, JOHN",
          "KANE, GIL",
          "KIRBY, JACK",
          "KUBERT, JOE",
          "MILLER, FRANK",
          "SWAN, CURT"};
}

// Letters add up to a prefix, and the highlight goes to the first name that has it. For k, i, s
// the prefix KI finds KIRBY, but no name begins with KIS, so the search starts again with S alone
// and finds SWAN. Backspace after k, u leaves K and goes back to KANE.
TEST(PickList, TypeAheadFindsTheFirstNameBeginningWithTheLetters) {
  const std::vector<std::string> names = Names();
  struct {
    const char* name;
    std::vector<int> keys;
    int index;
  } cases[] = {
      {"one letter", {'k', k::kEnter}, 5},
      {"more letters", {'k', 'i', k::kEnter}, 6},
      {"small letters match capitals", {'k', 'u', 'b', k::kEnter}, 7},
      {"no match starts again with the letter", {'k', 'i', 's', k::kEnter}, 9},
      {"backspace takes one back", {'k', 'u', k::kBackspace, k::kEnter}, 5},
      {"cursor keys", {k::kDown, k::kDown, k::kUp, k::kEnter}, 2},
      {"page down and end", {k::kPgDn, k::kEnter}, 5},
      {"end", {k::kEnd, k::kEnter}, 9},
  };
  for (const auto& c : cases) {
    HeadlessScreen h;
    for (int key : c.keys) h.Key(key);
    PickList p;
    // The list holds a pointer to the names, so they must outlive the run.
    p.names = &names;
    p.col = 52;
    p.row = 1;
    // Page Down moves by this many names, from 1 to 5.
    p.visible = 4;
    PickResult r = RunPickList(h.screen(), p);
    EXPECT_EQ(r.endKey, k::kEnter) << c.name;
    EXPECT_EQ(r.index, c.index) << c.name;
  }
}

// The width counts the text only: the borders are at columns 52 and 76 with 23 columns between
// them. Nine names take rows 2 to 10, which puts the bottom border on row 11. The first Esc is
// ignored because escAllowed is off, and m then goes to MILLER, item 8, on row 9.
TEST(PickList, PlaceFrameAndEsc) {
  const std::vector<std::string> names = Names();
  HeadlessScreen h;
  ScreenImage before = h.Image();
  PickList p;
  p.names = &names;
  p.col = 52;
  p.row = 1;
  p.width = 23;
  p.visible = 11;
  p.escAllowed = false;
  ScreenImage img;
  h.script().OnRead([&](Screen& s, int) { img = s.Image(); });
  h.Keys({k::kEsc, 'm', k::kEnter});
  PickResult r = RunPickList(h.screen(), p);
  EXPECT_EQ(r.index, 8);
  EXPECT_EQ(img.At(52, 1).ch, 218);
  EXPECT_EQ(img.At(76, 1).ch, 191);
  EXPECT_EQ(img.At(52, 11).ch, 192);  // 9 names in room for 11: the frame fits the names
  EXPECT_EQ(img.RowText(2).substr(52, 23), "<<< NEW NAME (1695) >>>");
  EXPECT_EQ(img.At(53, 9).attr, p.highlight);  // MILLER highlighted before Enter
  EXPECT_EQ(h.Image().cells, before.cells);

  p.escAllowed = true;
  HeadlessScreen e;
  e.Keys({k::kDown, k::kEsc});
  r = RunPickList(e.screen(), p);
  // After Esc the index still tells which name was highlighted, so a caller has to look at endKey
  // to know whether a name was chosen.
  EXPECT_EQ(r.endKey, k::kEsc);
  EXPECT_EQ(r.index, 2);
}

// Positions count from 0 here, while RunPickList counts from 1: KANE is 4 in one and 5 in the
// other. Case is ignored. An empty prefix gives -1, the same as no match, and not the first name.
TEST(PickList, FindPrefix) {
  const std::vector<std::string> names = Names();
  EXPECT_EQ(FindPrefix(names, "k"), 4);
  EXPECT_EQ(FindPrefix(names, "KIR"), 5);
  EXPECT_EQ(FindPrefix(names, "kirbyx"), -1);
  EXPECT_EQ(FindPrefix(names, ""), -1);
}

}  // namespace
}  // namespace norva
