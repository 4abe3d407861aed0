/*
 * Checks the window in which a title name is typed or picked from a list. MatchTitle finds where
 * the typed prefix begins in the directory, FillTitleChoices fills the numbered slots from there,
 * and TitleNameInput refills them as letters are typed and returns the typed text or the slot of a
 * hot key. kNewTitleMarker stands for no title throughout: in unused slots, on Esc and when
 * nothing matches. The screen tests queue their keys first and read the screen in a hook that runs
 * before each key is taken.
 */
#include "dbprog/title_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/dbprog/program_fixture.h"

namespace norva {
namespace {

using test::ProgramFixture;

// The number has two digits so that name order is number order. It also lies within the first 10
// characters, so the short names can still be told apart.
std::string Name(int i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "TITLE %02d WITH A LONG NAME", i);
  return buf;
}

TEST(MatchTitleTest, FirstTitleBeginningWithThePrefix) {
  ProgramFixture f;
  // Added out of order on purpose: "SPI" has to find SPIDER-GIRL, the last one added, because the
  // match goes by name order.
  f.AddTitles({"X-MEN", "SPIDER-MAN", "SPAWN", "Spider-Woman", "SPIDER-GIRL"});
  struct Case {
    std::string prefix, expected;
  };
  // Case counts: "Spi" finds the mixed-case title and "spi" finds nothing. An empty prefix gives
  // the marker, not the first title, and "X-MEN " is longer than the title it resembles and so
  // does not match.
  for (const Case& c :
       {Case{"SP", "SPAWN"}, Case{"SPI", "SPIDER-GIRL"}, Case{"SPIDER-M", "SPIDER-MAN"},
        Case{"Spi", "Spider-Woman"}, Case{"spi", std::string(kNewTitleMarker)},
        Case{"", std::string(kNewTitleMarker)}, Case{"Z", std::string(kNewTitleMarker)},
        Case{"X-MEN", "X-MEN"}, Case{"X-MEN ", std::string(kNewTitleMarker)}}) {
    EXPECT_EQ(MatchTitle(f.prog, CountedString<40>(c.prefix)).str(), c.expected) << c.prefix;
  }
}

TEST(MatchTitleTest, EmptyDirectoryGivesTheMarker) {
  ProgramFixture f;
  EXPECT_EQ(MatchTitle(f.prog, CountedString<40>("A")).str(), kNewTitleMarker);
}

TEST(FillTitleChoicesTest, ThirteenFullAndTwentyEightShortNamesFromTheMatch) {
  ProgramFixture f;
  for (int i = 1; i <= 45; ++i) f.AddTitle(Name(i));
  // Slot 1 belongs to the title chosen last, so filling the list has to leave it alone.
  f.prog.titleChoices.Full(1) = CountedString<40>("KEPT");
  FillTitleChoices(f.prog, CountedString<40>(Name(2)));
  const TitleChoices& c = f.prog.titleChoices;
  EXPECT_EQ(c.Full(1).str(), "KEPT");
  // From the match at 2, the names 2 to 14 go to the full slots and 15 to 42 to the short ones.
  // The last three of the 45 find no room.
  for (int slot = 2; slot <= 14; ++slot) EXPECT_EQ(c.Full(slot).str(), Name(slot)) << slot;
  for (int slot = 1; slot <= 28; ++slot) {
    EXPECT_EQ(c.Short(slot).str(), Name(14 + slot).substr(0, 10)) << slot;
  }
}

TEST(FillTitleChoicesTest, NearTheEndLeavesMarkersAndEmptySlots) {
  ProgramFixture f;
  for (int i = 1; i <= 20; ++i) f.AddTitle(Name(i));
  FillTitleChoices(f.prog, CountedString<40>(Name(10)));
  const TitleChoices& c = f.prog.titleChoices;
  // The names 10 to 20 are eleven and fill slots 2 to 12. The two full slots left over get the
  // marker, while short slots without a name are empty.
  for (int slot = 2; slot <= 12; ++slot) EXPECT_EQ(c.Full(slot).str(), Name(slot + 8));
  EXPECT_EQ(c.Full(13), kNewTitleMarker);
  EXPECT_EQ(c.Full(14), kNewTitleMarker);
  for (int slot = 1; slot <= 28; ++slot) EXPECT_TRUE(c.Short(slot).empty());
}

// Reads what the list area and input line show just before each key.
struct Shown {
  std::vector<std::string> list;  // rows 7 to 20, columns 11 to 76
  std::string input;              // row 22, columns 24 to 63
  Attr inputAttr;
};

TEST(TitleNameInputTest, TypedLettersAreCapitalsAndTheFirstMatchIsUnderF3) {
  ProgramFixture f;
  f.AddTitles({"AVENGERS", "SPIDER-MAN", "SPIDEY SUPER STORIES", "THOR"});
  std::vector<Shown> shown;
  // The hook runs before a key is taken, so the entry at index i shows the screen after i keys.
  f.h.script().OnRead([&](Screen& screen, int) {
    ScreenImage image = screen.Image();
    Shown s;
    for (int row = 7; row <= 20; ++row) s.list.push_back(image.RowText(row).substr(10, 66));
    s.input = image.RowText(22).substr(23, 40);
    s.inputAttr = image.At(24, 22).attr;
    shown.push_back(s);
  });
  f.h.Type("spi").Key(key::kF3);
  const CountedString<40> chosen = TitleNameInput(f.prog, "");

  ASSERT_EQ(shown.size(), 4u);
  // Three letters and F3 make four reads; the last one shows the list that F3 picks from.
  EXPECT_EQ(shown[3].input.substr(0, 4), "SPI ");
  EXPECT_EQ(shown[3].inputAttr, Attr(kLightGrey, kBlue));
  EXPECT_EQ(shown[3].list[1].substr(0, 10), "SPIDER-MAN") << "slot 2 (F3) on row 8";
  EXPECT_EQ(shown[3].list[2].substr(0, 20), "SPIDEY SUPER STORIES");
  // The list starts at the first match and runs on in name order, so it goes past the titles that
  // begin with the typed text.
  EXPECT_EQ(shown[3].list[3].substr(0, 4), "THOR");
  EXPECT_EQ(chosen.str(), "SPIDER-MAN");
  EXPECT_EQ(f.prog.lastTitleName.str(), "SPIDER-MAN");
  EXPECT_EQ(f.help.HelpTopic, kTopicNone);
}

TEST(TitleNameInputTest, NoMatchKeepsTheListAndEnterReturnsTheTypedText) {
  ProgramFixture f;
  f.AddTitles({"SPAWN", "SPIDER-MAN"});
  std::vector<std::vector<std::string>> lists;
  f.h.script().OnRead([&](Screen& screen, int) {
    std::vector<std::string> rows;
    for (int row = 7; row <= 20; ++row) rows.push_back(screen.Image().RowText(row).substr(10, 66));
    lists.push_back(rows);
  });
  f.h.Type("SPIX").Key(key::kEnter);
  const CountedString<40> chosen = TitleNameInput(f.prog, "");
  ASSERT_EQ(lists.size(), 5u);
  // Index 3 is the screen after "SPI" and index 4 the one after "SPIX", just before Enter.
  EXPECT_EQ(lists[4], lists[3]) << "SPIX matches nothing: the SPI list stays";
  EXPECT_EQ(lists[3][1].substr(0, 10), "SPIDER-MAN");
  EXPECT_EQ(chosen.str(), "SPIX");
  EXPECT_EQ(f.prog.lastTitleName.str(), "SPIX");
}

TEST(TitleNameInputTest, FortyOneTitlesShowThirteenFullAndTwentyEightShortNames) {
  ProgramFixture f;
  for (int i = 1; i <= 50; ++i) f.AddTitle(Name(i));
  ScreenImage image;
  // Each read replaces the image, so what remains is the screen after the whole text, before Esc.
  f.h.script().OnRead([&](Screen& screen, int) { image = screen.Image(); });
  f.h.Type("TITLE 03").Key(key::kEsc);
  (void)TitleNameInput(f.prog, "");

  int full = 0, shortNames = 0;
  for (int row = 7; row <= 20; ++row) {
    std::string text = image.RowText(row);
    // The full names start at column 11 and the short ones in two columns of 14 rows, at 54 and
    // 67.
    if (text.compare(10, 6, "TITLE ") == 0) ++full;
    if (text.compare(53, 6, "TITLE ") == 0) ++shortNames;
    if (text.compare(66, 6, "TITLE ") == 0) ++shortNames;
  }
  EXPECT_EQ(full, 13) << "slot 1 holds the marker, which is never shown";
  EXPECT_EQ(shortNames, 28);
  EXPECT_EQ(image.RowText(8).substr(10, 25), Name(3));
  // The full slots show the names 3 to 15, so the short ones run from 16 at the top of the first
  // column to 43 at the foot of the second. Row 21 must stay blank below them.
  EXPECT_EQ(image.RowText(7).substr(53, 10), Name(16).substr(0, 10));
  EXPECT_EQ(image.RowText(20).substr(66, 10), Name(43).substr(0, 10));
  EXPECT_EQ(image.RowText(21).substr(53, 10), std::string(10, ' '));
}

TEST(TitleNameInputTest, EscAndAnEmptySlotOneReturnTheMarker) {
  // F2 takes slot 1, which holds the marker here because the fresh program has no last title. That
  // makes it the same as Esc, and the marker also becomes the last title.
  for (int k : {key::kEsc, key::kF2}) {
    ProgramFixture f;
    f.AddTitles({"SPAWN"});
    f.h.Type("SP").Key(k);
    const CountedString<40> chosen = TitleNameInput(f.prog, "EDIT ROUTINE");
    EXPECT_EQ(chosen, kNewTitleMarker) << k;
    EXPECT_EQ(f.prog.lastTitleName, kNewTitleMarker) << k;
  }
}

TEST(TitleNameInputTest, SlotOneOffersTheLastTitleAndEmptySlotsAreIgnored) {
  ProgramFixture f;
  f.AddTitles({"SPAWN", "THOR"});
  f.prog.lastTitleName = CountedString<40>("THOR");
  // Ctrl-E is slot 14, empty on the first call: ignored; Enter with nothing
  // typed does not end either; F2 takes slot 1.
  f.h.Keys({key::kCtrlE, key::kEnter, key::kF2});
  const CountedString<40> chosen = TitleNameInput(f.prog, "");
  EXPECT_EQ(chosen.str(), "THOR");
  // All three keys were taken, which proves that the first two did not end the input.
  EXPECT_EQ(f.h.script().Left(), 0u);
}

TEST(TitleNameInputTest, SlotsAreResetOnLeaving) {
  ProgramFixture f;
  f.AddTitles({"AVENGERS", "SPAWN", "THOR"});
  f.h.Type("A").Key(key::kEnter);
  const CountedString<40> chosen = TitleNameInput(f.prog, "");
  EXPECT_EQ(chosen.str(), "A");
  // The list for "A" was still in the slots when Enter ended the call. Without the reset, a hot
  // key in the next call could return a title from that old list.
  for (int slot = 2; slot <= 14; ++slot) {
    EXPECT_EQ(f.prog.titleChoices.Full(slot), kNewTitleMarker) << slot;
  }
  // A hot key on a reset slot returns the marker, as Esc does.
  f.h.Key(key::kF3);
  EXPECT_EQ(TitleNameInput(f.prog, ""), kNewTitleMarker);
}

TEST(TitleNameInputTest, HeaderAndBackspace) {
  ProgramFixture f;
  f.AddTitles({"SPAWN", "SPIDER-MAN"});
  std::string header;
  f.h.script().OnRead([&](Screen& screen, int) { header = screen.Image().RowText(4); });
  // Backspace takes off the X and the A goes in its place.
  f.h.Type("SPX").Keys({key::kBackspace, 'A', key::kEnter});
  const CountedString<40> chosen = TitleNameInput(f.prog, "");
  EXPECT_EQ(chosen.str(), "SPA");
  EXPECT_NE(header.find("TITLE NAME INPUT"), std::string::npos);
}

// Letters of the upper half of the PC character set are kept as their bytes.
TEST(TitleNameInputTest, HighCharactersAreTypedAsTheirBytes) {
  ProgramFixture f;
  f.h.Keys({key::FromByte(0x8E), key::FromByte(0x99), ' ', key::FromByte(0x82), key::kEnter});
  // The bytes come back unchanged, so turning typed letters into capitals does not touch this half
  // of the set.
  EXPECT_EQ(TitleNameInput(f.prog, "").str(), "\x8E\x99 \x82");
}

TEST(TitleNameInputTest, F1ShowsTheTitleInputTopic) {
  ProgramFixture f;
  f.h.script().OnRead([&](Screen& screen, int) { f.NoteShownTopic(screen); });
  // F1 opens the help, the first Esc closes it and the second ends the input.
  f.h.Keys({key::kF1, key::kEsc, key::kEsc});
  (void)TitleNameInput(f.prog, "");
  EXPECT_EQ(f.shownTopics, std::vector<int>{kTopicTitleNameInput});
}

// The window, its labels and the colours of full and short names on both
// kinds of display; a long header is cut to 40 characters; the marker is
// never shown.
TEST(TitleNameInputTest, LayoutAndColours) {
  struct Case {
    bool mono;
    Attr full, shortName;
  };
  const Case cases[] = {
      {false, Attr(kLightGrey, kBlue), Attr(kLightGreen, kBlue)},
      {true, Attr(kWhite, kBlue), Attr(kLightGrey, kBlue)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mono ? "monochrome" : "colour");
    // What the display shows of an attribute.
    auto look = [&](Attr a) { return c.mono ? MonoCanonical(a) : a; };
    test::HeadlessOptions options;
    options.mono = c.mono;
    ProgramFixture f(options);
    // The typed letter becomes T and matches from the first name, so the names 1 to 13 are full
    // and the short ones start at 14.
    for (int i = 1; i <= 20; ++i) f.AddTitle(Name(i));
    ScreenImage image;
    f.h.script().OnRead([&](Screen& screen, int) { image = screen.Image(); });
    f.h.Type("t").Key(key::kEsc);
    (void)TitleNameInput(f.prog, "A HEADER OF MORE THAN FORTY CHARACTERS IN ALL");

    EXPECT_EQ(image.At(3, 3).ch, 0xD5);
    EXPECT_EQ(image.At(78, 23).ch, 0xBE);
    EXPECT_EQ(image.At(79, 12).ch, 219) << "shadow";
    EXPECT_EQ(image.At(4, 5).ch, 0xCD);
    EXPECT_EQ(image.At(77, 5).ch, 0xCD);
    // Exactly 40 characters are left, so the centred header starts at (80 - 40) / 2 = 20, counted
    // from 0.
    const std::string header = "A HEADER OF MORE THAN FORTY CHARACTERS I";
    EXPECT_EQ(image.RowText(4).find(header), 20u);
    EXPECT_EQ(image.RowText(4).find("IN ALL"), std::string::npos);
    std::string labels[5];
    for (int col = 5; col <= 9; ++col) {
      // Each string collects one screen column from row 7 down. Read across, the rows give (F2) to
      // (F9), then (F10) on row 15, the only one to use the middle column, and (^A) to (^E) on the
      // last five.
      for (int row = 7; row <= 20; ++row)
        labels[col - 5] += static_cast<char>(image.At(col, row).ch);
    }
    EXPECT_EQ(labels[0], "((((((((((((((");
    EXPECT_EQ(labels[1], "FFFFFFFFF^^^^^");
    EXPECT_EQ(labels[2], "        1     ");
    EXPECT_EQ(labels[3], "234567890ABCDE");
    EXPECT_EQ(labels[4], "))))))))))))))");
    EXPECT_EQ(image.RowText(22).substr(16, 8), "TITLE: T");
    EXPECT_EQ(image.At(17, 22).attr, look(Attr(kWhite, kBlue)));
    EXPECT_EQ(image.At(24, 22).attr, look(c.full)) << "typed text";
    // One letter is typed, in column 24, so column 30 is still in the unused part of the line and
    // has its own colour.
    EXPECT_EQ(image.At(30, 22).attr, look(Attr(kYellow, kBlue))) << "rest of the input line";
    EXPECT_EQ(image.RowText(8).substr(10, 25), Name(1));
    EXPECT_EQ(image.At(11, 8).attr, look(c.full));
    EXPECT_EQ(image.RowText(7).substr(53, 10), Name(14).substr(0, 10));
    EXPECT_EQ(image.At(54, 7).attr, look(c.shortName));
    EXPECT_EQ(image.RowText(7).substr(10, 40), std::string(40, ' ')) << "slot 1: the marker";
  }
}

}  // namespace
}  // namespace norva
