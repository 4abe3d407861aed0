// Drawing, windows and frames, read back from what ncurses shows.
#include "screen/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "screen/screen.h"
#include "tests/support/headless.h"

namespace norva {
namespace {

using test::HeadlessScreen;

// Each write is read back through the helper with the same 1-based column and row. The blank after
// "AB" shows that a write covers no more cells than its text has.
TEST(ScreenDrawing, WritesLandAtOneBasedPositionsWithTheirColours) {
  HeadlessScreen h;
  Screen& s = h.screen();
  s.Write(1, 1, "AB", Attr(kYellow, kBlue));
  s.Write(79, 25, "xyz", Attr(kWhite, kRed));  // cut at column 80
  s.WriteCentred(12, "MIDDLE", Attr(kLightCyan, kBlack));
  EXPECT_EQ(h.Text(1, 1, 3), "AB ");
  EXPECT_EQ(h.AttrAt(2, 1), Attr(kYellow, kBlue));
  EXPECT_EQ(h.Text(79, 25, 2), "xy");
  EXPECT_EQ(h.Text(38, 12, 6), "MIDDLE");  // (80 - 6) / 2 + 1
  EXPECT_EQ(h.AttrAt(40, 12), Attr(kLightCyan, kBlack));
}

TEST(ScreenDrawing, EveryByteReadsBackAsItself) {
  HeadlessScreen h;
  Screen& s = h.screen();
  // The bytes are laid out 80 to a row: byte 80 is at column 80 of row 1, byte 81 at column 1 of
  // row 2, and 255 at column 15 of row 4. Control codes are among them and must land as characters
  // instead of moving the cursor. Byte 0 is left out.
  for (int b = 1; b < 256; ++b) {
    s.Write(1 + (b - 1) % 80, 1 + (b - 1) / 80, std::string(1, static_cast<char>(b)),
            Attr(kLightGrey, kBlack));
  }
  // Reading starts only after the last write, so a byte that disturbed an earlier cell is noticed
  // too.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(h.At(1 + (b - 1) % 80, 1 + (b - 1) / 80).ch, b) << "byte " << b;
  }
}

TEST(ScreenDrawing, AllSixteenColoursOnAllBackgroundsReadBack) {
  HeadlessScreen h;
  Screen& s = h.screen();
  // Foreground picks the column and background the row, giving 256 different cells in columns 1 to
  // 16 and rows 1 to 16. The third Attr argument is set for foreground 3 alone, so a flag leaking
  // into a neighbouring cell would show.
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) s.Write(1 + fg, 1 + bg, "x", Attr(fg, bg, fg == 3));
  }
  for (int bg = 0; bg < 16; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      EXPECT_EQ(h.AttrAt(1 + fg, 1 + bg), Attr(fg, bg, fg == 3)) << fg << " on " << bg;
    }
  }
}

TEST(ScreenDrawing, EightColourTerminalShowsBrightAsBoldAndDarkBackgrounds) {
  test::HeadlessOptions o;
  o.termType = "xterm";
  HeadlessScreen h(o);
  Screen& s = h.screen();
  // On a screen without colour the checks below would mean nothing, so the test stops here in that
  // case.
  ASSERT_TRUE(s.IsColour());
  s.Write(1, 1, "a", Attr(kYellow, kBlue));
  s.Write(2, 1, "b", Attr(kBlack, kLightGrey));
  s.Write(3, 1, "c", Attr(kWhite, kLightRed, true));
  EXPECT_EQ(h.AttrAt(1, 1), Attr(kYellow, kBlue));
  EXPECT_EQ(h.AttrAt(2, 1), Attr(kBlack, kLightGrey));
  // A bright foreground survives on eight colours, but a bright background does not: light red
  // comes back as red. The third argument is kept.
  EXPECT_EQ(h.AttrAt(3, 1), Attr(kWhite, kRed, true));
}

TEST(ScreenDrawing, RecolourKeepsCharactersAndFillCoversTheArea) {
  HeadlessScreen h;
  Screen& s = h.screen();
  s.Fill(1, 1, 80, 25, 176, Attr(kWhite, kBlue));
  s.Write(10, 5, "KEEP", Attr(kWhite, kBlue));
  // The area runs from column 9 to 12 and row 5 to 6, both ends included. KEEP fills columns 10 to
  // 13, so its last letter lies just outside and keeps white on blue.
  s.Recolour(9, 5, 12, 6, Attr(kYellow, kBlack));
  EXPECT_EQ(h.Text(9, 5, 5), "\xb0KEEP");
  EXPECT_EQ(h.AttrAt(9, 5), Attr(kYellow, kBlack));
  EXPECT_EQ(h.AttrAt(12, 6), Attr(kYellow, kBlack));
  EXPECT_EQ(h.At(12, 6).ch, 176);
  EXPECT_EQ(h.AttrAt(13, 5), Attr(kWhite, kBlue));
  // The bottom right cell is checked on its own because a curses write there has no next position
  // for the cursor to move to.
  EXPECT_EQ(h.At(80, 25).ch, 176);
}

// One frame style with the three rows expected from a window 5 columns wide and 3 rows high.
struct FrameCase {
  int style;
  const char* top;     // 5 bytes: corner, h, h, h, corner
  const char* middle;  // vertical, blanks, vertical
  const char* bottom;
};

// googletest finds this function through the namespace of FrameCase and uses it to name the
// parameter; without it a failure would print the raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << "style " << c.style; }

class FrameStyles : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameStyles, DrawsItsLinesAndShadow) {
  const FrameCase& c = GetParam();
  for (bool shadow : {false, true}) {
    HeadlessScreen h;
    Screen& s = h.screen();
    // The background of x makes each cell that the window leaves alone recognisable, which the
    // shadow checks below rely on.
    s.Fill(1, 1, 80, 25, 'x', Attr(kLightGrey, kBlack));
    // Adding 5 to a style gives the same frame with a shadow: style 2 becomes 7. The window covers
    // columns 10 to 14 and rows 5 to 7, so the shadow falls in column 15 and row 8.
    Window w(s, 10, 5, 14, 7, c.style + (shadow ? 5 : 0), Attr(kYellow, kRed));
    EXPECT_EQ(h.Text(10, 5, 5), c.top);
    EXPECT_EQ(h.Text(10, 6, 5), c.middle);
    EXPECT_EQ(h.Text(10, 7, 5), c.bottom);
    EXPECT_EQ(h.AttrAt(10, 5), Attr(kYellow, kRed));
    EXPECT_EQ(h.AttrAt(12, 6), Attr(kYellow, kRed));
    // The shadow: one column right (from the second row) and one row below
    // (from the second column); its free corners keep what lay beneath.
    std::string right = h.Text(15, 5, 1) + h.Text(15, 6, 1) + h.Text(15, 7, 1) + h.Text(15, 8, 1);
    // Cell (15,8) is read in both strings, as the end of the column and the end of the row. With a
    // shadow each string is one x from the free corner followed by shadow blocks.
    std::string below = h.Text(10, 8, 6);
    if (shadow) {
      EXPECT_EQ(right, "x\xdb\xdb\xdb");
      EXPECT_EQ(below, "x\xdb\xdb\xdb\xdb\xdb");
      EXPECT_EQ(h.AttrAt(15, 6), Attr(kDarkGrey, kBlack));
      // The free corner keeps not only its x but also the light grey of the fill.
      EXPECT_EQ(h.AttrAt(10, 8), Attr(kLightGrey, kBlack));
    } else {
      EXPECT_EQ(right, "xxxx");
      EXPECT_EQ(below, "xxxxxx");
    }
  }
}

// Style 0 has a border of blanks, 1 is single and 2 double throughout. Styles 3 and 4 mix them: 3
// has single horizontals with double sides, 4 double horizontals with single sides.
INSTANTIATE_TEST_SUITE_P(
    AllStyles, FrameStyles,
    ::testing::Values(FrameCase{0, "     ", "     ", "     "},
                      FrameCase{1, "\xda\xc4\xc4\xc4\xbf", "\xb3   \xb3", "\xc0\xc4\xc4\xc4\xd9"},
                      FrameCase{2, "\xc9\xcd\xcd\xcd\xbb", "\xba   \xba", "\xc8\xcd\xcd\xcd\xbc"},
                      FrameCase{3, "\xd6\xc4\xc4\xc4\xb7", "\xba   \xba", "\xd3\xc4\xc4\xc4\xbd"},
                      FrameCase{4, "\xd5\xcd\xcd\xcd\xb8", "\xb3   \xb3", "\xd4\xcd\xcd\xcd\xbe"}));

TEST(Windows, ClosingShowsWhatLayBeneathAlsoOutOfOrder) {
  HeadlessScreen h;
  Screen& s = h.screen();
  // Each row gets a letter and a foreground derived from its number, so a row restored at the
  // wrong height or in the wrong colour does not match.
  for (int r = 1; r <= 25; ++r)
    s.Write(1, r, std::string(80, static_cast<char>('a' + r % 26)), Attr(r % 16, 1));
  ScreenImage before = h.Image();
  Window outer(s, 5, 3, 60, 20, 7, Attr(kWhite, kBlue));
  s.Write(6, 4, "outer text", Attr(kWhite, kBlue));
  ScreenImage withOuter = h.Image();
  Window inner(s, 20, 10, 70, 22, 6, Attr(kYellow, kRed));
  s.Write(21, 11, "inner", Attr(kYellow, kRed));
  // A write where only the outer window lies goes onto the outer window.
  s.Write(6, 5, "more", Attr(kWhite, kBlue));
  // The word "more" was written while the inner window was open. If closing put back a copy of the
  // screen taken when the inner window was opened, that word would be lost.
  inner.Close();
  EXPECT_EQ(h.Text(6, 5, 4), "more");
  outer.Close();
  ScreenImage after = h.Image();
  // The whole screen is compared, so the text written into the outer window and the shadows of
  // both windows must be gone as well.
  EXPECT_EQ(after.cells, before.cells);

  Window a(s, 1, 1, 30, 10, 1, Attr(kWhite, kBlack));
  Window b(s, 20, 5, 50, 15, 2, Attr(kBlack, kCyan));
  // Window b covers the lower right part of a. Closing a must leave b's corner (201) in place at
  // (20,5), while cells that only a covered go back to the background.
  a.Close();  // the lower one first
  EXPECT_EQ(h.At(20, 5).ch, 201);
  EXPECT_EQ(h.At(1, 1).ch, before.At(1, 1).ch);
  // Part of what b covered was window a when b was opened. Since a is gone by now, the original
  // background has to appear there, not a's old cells.
  b.Close();
  EXPECT_EQ(h.Image().cells, before.cells);
  (void)withOuter;
}

// Windows kept past their screen (a moved one among them) are closed with
// it and can still be closed and destroyed; a sanitizer build sees any
// touch of the freed screen.
TEST(Windows, CloseWithTheirScreen) {
  // Held by pointer so that the screen can be destroyed while the windows declared after it still
  // exist.
  auto h = std::make_unique<HeadlessScreen>();
  Window kept(h->screen(), 5, 5, 20, 10, 1, Attr(kWhite, kBlue));
  Window moved(h->screen(), 10, 8, 30, 12, 6, Attr(kYellow, kRed));
  // After the move target owns the open window and moved counts as closed. The screen must from
  // now on refer to target, or destroying it below would reach the wrong object.
  Window target = std::move(moved);
  EXPECT_FALSE(moved.IsOpen());
  target.Raise();
  // Character 218 is the upper left corner of style 1, which style 6 draws with a shadow added.
  EXPECT_EQ(h->At(10, 8).ch, 218);
  {
    // This window is closed by its destructor at the end of the block, without a call to Close.
    Window inner(h->screen(), 1, 1, 3, 3, 1, Attr(kWhite, kBlack));
  }
  EXPECT_NE(h->At(1, 1).ch, 218);  // a window gone is gone from the screen's list too
  // Destroys the screen with two windows still open; both must then report that they are closed.
  h.reset();
  EXPECT_FALSE(kept.IsOpen());
  EXPECT_FALSE(target.IsOpen());
  // Close and Raise on a window without a screen have to do nothing. The destructors of all the
  // windows run after this point too, again without a screen.
  kept.Close();
  target.Raise();
}

TEST(Windows, ShadowAtTheScreenEdgeIsCut) {
  HeadlessScreen h;
  Screen& s = h.screen();
  // Style 9 is style 4 with a shadow. The window reaches column 80 and row 25, so the shadow would
  // need column 81 and row 26, which do not exist.
  Window w(s, 50, 20, 80, 25, 9, Attr(kYellow, kBlack));
  EXPECT_EQ(h.At(80, 20).ch, 184);  // style 4 corner, no shadow beyond column 80
  EXPECT_EQ(h.At(80, 25).ch, 190);
}

TEST(Screen, SaveAndRestoreTheWholeScreen) {
  HeadlessScreen h;
  Screen& s = h.screen();
  s.Fill(1, 1, 80, 25, 177, Attr(kGreen, kBlack));
  Window w(s, 10, 10, 30, 12, 1, Attr(kWhite, kBlue));
  // The image is taken with a window open, so the comparison below covers its cells as well as the
  // fill.
  ScreenImage saved = s.SaveScreen();
  // Recolour changes the colour of each cell and the write changes characters, so RestoreScreen
  // has to bring back both.
  s.Recolour(1, 1, 80, 25, Attr(kLightGrey, kBlack));
  s.Write(11, 11, "changed", Attr(kRed, kBlack));
  s.RestoreScreen(saved);
  EXPECT_EQ(h.Image().cells, saved.cells);
}

TEST(Screen, RunOutsideComesBackToTheSameScreen) {
  HeadlessScreen h;
  Screen& s = h.screen();
  s.Fill(1, 1, 80, 25, 176, Attr(kWhite, kBlue));
  Window w(s, 10, 5, 40, 9, 7, Attr(kYellow, kBlack));
  // The hidden cursor is part of what has to survive: a program run outside gets the terminal to
  // itself, and the shape must be as set here afterwards.
  s.SetCursorShape(CursorShape::kHidden);
  ScreenImage before = h.Image();
  h.TypeAhead({'x'});  // typed while outside, for the program there
  h.Key('y');
  bool ran = false;
  s.RunOutside([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(h.Image().cells, before.cells);
  EXPECT_EQ(s.GetCursorShape(), CursorShape::kHidden);
  // The x typed ahead must not reach the screen's own reader; the first key read after coming back
  // is y.
  EXPECT_EQ(s.ReadKey(), 'y');

  // A failure outside passes on, and the screen is taken over all the same.
  EXPECT_THROW(s.RunOutside([] { throw std::runtime_error("cannot start"); }), std::runtime_error);
  // Writing into the window and then closing it shows that the windows still work after the
  // exception: the fill character 176 reappears at (11,6).
  s.Write(11, 6, "back", Attr(kYellow, kBlack));
  EXPECT_EQ(h.Text(11, 6, 4), "back");
  w.Close();
  EXPECT_EQ(h.At(11, 6).ch, 176);
}

TEST(Screen, TallModesChangeTheRows) {
  HeadlessScreen h;
  Screen& s = h.screen();
  // A row count that is not supported is refused with false and leaves the 25 rows as they were.
  EXPECT_FALSE(s.SetRows(30));
  EXPECT_EQ(s.Rows(), 25);
  ASSERT_TRUE(s.CanShowRows(50));
  ASSERT_TRUE(s.SetRows(50));
  EXPECT_EQ(s.Rows(), 50);
  s.Write(1, 50, "bottom", Attr(kWhite, kBlack));
  EXPECT_EQ(h.Text(1, 50, 6), "bottom");
  // CanShowRows goes by the present size of the terminal: at 43 rows the answer for 50 turns to
  // false, although 50 rows were set before.
  h.ResizeTerminal(80, 43);
  EXPECT_FALSE(s.CanShowRows(50));
  EXPECT_TRUE(s.CanShowRows(43));

  // Back to 25 rows with a window still open low on the tall screen.
  Window low(s, 1, 36, 80, 50, 4, Attr(kLightCyan, kBlack));
  // The window lies on rows 36 to 50, so on a screen of 25 rows none of it is left. The change of
  // mode has to succeed all the same.
  ASSERT_TRUE(s.SetRows(25));
  EXPECT_EQ(s.Rows(), 25);
  s.Write(1, 25, "last row", Attr(kWhite, kBlack));
  EXPECT_EQ(h.Text(1, 25, 8), "last row");
  // Closing a window that lies wholly outside the screen must leave the screen usable; the fill
  // that follows checks it up to the last cell.
  low.Close();
  s.Fill(1, 1, 80, 25, 'z', Attr(kLightGrey, kBlack));
  EXPECT_EQ(h.Text(80, 25, 1), "z");
}

TEST(Screen, TooSmallWhileTheTerminalIsBelowTheScreenSize) {
  HeadlessScreen h;
  Screen& s = h.screen();
  s.Refresh();
  EXPECT_FALSE(s.TooSmall());
  // The first two sizes miss by a single column or a single row, so each limit is tested on its
  // own; the third misses both.
  for (auto [cols, rows] : {std::pair{79, 25}, std::pair{80, 24}, std::pair{40, 10}}) {
    h.ResizeTerminal(cols, rows);
    s.Refresh();
    EXPECT_TRUE(s.TooSmall()) << cols << "x" << rows;
  }
  // Size is checked again at each Refresh, so the state ends once the terminal is large enough;
  // larger than 80 by 25 is fine.
  h.ResizeTerminal(120, 40);
  s.Refresh();
  EXPECT_FALSE(s.TooSmall());
}

TEST(Screen, MonochromeShowsTheFourLooks) {
  test::HeadlessOptions o;
  o.mono = true;
  HeadlessScreen h(o);
  Screen& s = h.screen();
  EXPECT_FALSE(s.IsColour());
  // The colours written and those that read back from a screen without colour.
  struct {
    Attr in, shown;
  } cases[] = {
      {Attr(kLightGrey, kBlack), Attr(kLightGrey, kBlack)},
      {Attr(kWhite, kBlack), Attr(kWhite, kBlack)},
      {Attr(kBlack, kLightGrey), Attr(kBlack, kLightGrey)},
      {Attr(kWhite, kLightGrey), Attr(kWhite, kLightGrey)},
      {Attr(kYellow, kBlack, true), Attr(kWhite, kBlack, true)},
  };
  int col = 1;
  // The first four cases are the looks themselves and come back unchanged: light grey or white on
  // black, and black or white on light grey. Yellow on black falls to white on black and keeps its
  // third argument.
  for (const auto& c : cases) {
    s.Write(col, 1, "m", c.in);
    EXPECT_EQ(h.AttrAt(col, 1), c.shown) << int(c.in.fg) << "/" << int(c.in.bg);
    // MonoCanonical has to predict what the screen shows, so both are compared with the same
    // expected value.
    EXPECT_EQ(MonoCanonical(c.in), c.shown);
    ++col;
  }
}

TEST(Screen, WithoutGlyphsFramesUseLineDrawing) {
  test::HeadlessOptions o;
  o.glyphs = false;
  HeadlessScreen h(o);
  Screen& s = h.screen();
  EXPECT_FALSE(s.HasGlyphs());
  // Style 2 would give 201, 205 and 187 along the top on a screen with glyphs. Here those come
  // back as 218, 196 and 191, so this reading cannot tell a double frame from a single one.
  Window w(s, 2, 2, 6, 4, 2, Attr(kWhite, kBlue));
  // Double lines come back as the single-line drawing characters.
  EXPECT_EQ(h.Text(2, 2, 5), "\xda\xc4\xc4\xc4\xbf");
  EXPECT_EQ(h.Text(2, 3, 1), "\xb3");
}

}  // namespace
}  // namespace norva
