/*
 * Checks the creator name list from three sides: adding a name directly, turning a stored name
 * into display form, and choosing through the list window. The window tests queue their keys on
 * the headless screen first, because PickCreator then runs to its end by reading that queue; hooks
 * on each key read capture screens that are gone when it returns. Afterwards the tests compare the
 * returned pick with the list in memory and, where saving matters, with the authors write file.
 * Each test, and each round of a looping test, builds its own ProgramFixture, so neither names nor
 * unread keys pass from one to the next.
 */
#include "dbprog/creator_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "store/records.h"
#include "tests/dbprog/program_fixture.h"

namespace norva {
namespace {

using test::ProgramFixture;

// Builds the expected stored form of one name: the number low byte first, a length byte, then the
// text, with zeros up to the record size. Number 1000 is 0x03E8, so the record starts E8 03. The
// name must fit in kSize - 3 bytes, since the copy does not check.
std::vector<uint8_t> Record(uint16_t number, std::string_view name) {
  std::vector<uint8_t> r(CreatorRecord::kSize, 0);
  r[0] = static_cast<uint8_t>(number);
  r[1] = static_cast<uint8_t>(number >> 8);
  r[2] = static_cast<uint8_t>(name.size());
  for (size_t i = 0; i < name.size(); ++i) r[3 + i] = static_cast<uint8_t>(name[i]);
  return r;
}

// Keeps the order of its arguments, so a comparison with the result also checks the order of
// records in the file.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Entries count from 1, and the first two are the fixed ones (new name and clear), so creators
// start at 3. A list with Count() 2 gives an empty vector.
std::vector<std::string> Names(const CreatorNameList& list) {
  std::vector<std::string> out;
  for (uint16_t i = 3; i <= list.Count(); ++i) out.push_back(list.entry(i).name.str());
  return out;
}

TEST(AddCreatorNameTest, NewNamesGetNumbersFromOneThousandAndAreSavedAtOnce) {
  ProgramFixture f;
  f.AddCreators({"Kirby, Jack", "Lee, Stan", "Ditko, Steve"});
  // Personal numbers start at 1000 although the three names already listed have small numbers,
  // which keeps the two kinds apart.
  NewNameOutcome a = AddCreatorName(f.prog, "Wood, Wally");
  // The two trailing blanks must be gone both in the list and in the length byte of the saved
  // record.
  NewNameOutcome b = AddCreatorName(f.prog, "Adams, Neal  ");
  EXPECT_EQ(a.result, NewNameResult::kAdded);
  EXPECT_EQ(a.number, 1000);
  EXPECT_EQ(b.result, NewNameResult::kAdded);
  EXPECT_EQ(b.number, 1001);
  EXPECT_EQ(Names(f.prog.creators),
            (std::vector<std::string>{"Adams, Neal", "Ditko, Steve", "Kirby, Jack", "Lee, Stan",
                                      "Wood, Wally"}));
  // Only the personal names, in list order, without trailing blanks.
  EXPECT_EQ(f.mem.Bytes(kAuthorsWriteFile),
            Concat({Record(1001, "Adams, Neal"), Record(1000, "Wood, Wally")}));
}

TEST(AddCreatorNameTest, ListedNameIsCreditedNotAdded) {
  ProgramFixture f;
  f.AddCreators({"Kirby, Jack", "Lee, Stan"});
  NewNameOutcome r = AddCreatorName(f.prog, "Lee, Stan");
  EXPECT_EQ(r.result, NewNameResult::kExisting);
  // Kirby sorts to entry 3 and Lee to entry 4, so the outcome must carry the number of entry 4
  // instead of a new one.
  EXPECT_EQ(r.number, f.prog.creators.entry(4).number);
  EXPECT_EQ(f.prog.creators.Count(), 4);
  // The file is written when a name is added; crediting a listed name must not even create it.
  EXPECT_FALSE(f.mem.fs->Exists(f.prog.files().HostPath(kAuthorsWriteFile)));
}

TEST(AddCreatorNameTest, FullListRefusesAndKeepsEverything) {
  ProgramFixture f;
  CreatorNameList& list = f.prog.creators;
  // Fills entries 3 to 1700, which is the capacity: 1698 names plus the two fixed entries. The
  // names go in through Add, so nothing is saved on the way.
  for (uint16_t n = 3; n <= 1700; ++n) list.Add(n, "Name" + std::to_string(n) + ", A");
  list.NoteNumber(1700);
  list.EndMasterPart();
  EXPECT_EQ(FirstEntryText(list, true), "<<< NEW NAME (0) >>>");
  NewNameOutcome r = AddCreatorName(f.prog, "Wood, Wally");
  EXPECT_EQ(r.result, NewNameResult::kFull);
  EXPECT_EQ(list.Count(), 1700);
  // A name already listed is still credited from a full list.
  EXPECT_EQ(AddCreatorName(f.prog, "Name7, A").result, NewNameResult::kExisting);
}

// The list has plenty of room here, so kFull comes from the number alone. One more than 65535
// would wrap a uint16_t to 0, the value that stands for no creator.
TEST(AddCreatorNameTest, NumbersDoNotWrapPastTheLargest) {
  ProgramFixture f;
  f.prog.creators.Add(65535, "Last, One");
  f.prog.creators.NoteNumber(65535);
  EXPECT_EQ(AddCreatorName(f.prog, "Wood, Wally").result, NewNameResult::kFull);
  EXPECT_EQ(f.prog.creators.Count(), 3);
}

TEST(FirstEntryTextTest, FreeRoomOrSelect) {
  ProgramFixture f;
  // An empty list still holds its two fixed entries: 1700 - 2 = 1698 free.
  EXPECT_EQ(FirstEntryText(f.prog.creators, true), "<<< NEW NAME (1698) >>>");
  EXPECT_EQ(FirstEntryText(f.prog.creators, false), "<<< ENTER = Select >>>");
}

// The stored form is turned round at the comma, with or without a blank after it; a name without a
// comma is shown as stored. Numbers that belong to no creator give an empty string.
TEST(CreatorDisplayNameTest, GivenNamesFirst) {
  ProgramFixture f;
  f.AddCreators({"Lee, Stan", "Windsor-Smith, Barry", "Moebius", "Kane,Gil", "Romita Jr., John"});
  // Looks the number up by stored name, because sorting makes an entry's position differ from its
  // number.
  auto shown = [&](std::string_view stored) {
    for (uint16_t i = 3; i <= f.prog.creators.Count(); ++i) {
      if (f.prog.creators.entry(i).name == stored) {
        return CreatorDisplayName(f.prog.creators, f.prog.creators.entry(i).number).str();
      }
    }
    // A question mark tells a name missing from the list from one whose display form is empty.
    return std::string("?");
  };
  EXPECT_EQ(shown("Lee, Stan"), "Stan Lee");
  EXPECT_EQ(shown("Windsor-Smith, Barry"), "Barry Windsor-Smith");
  EXPECT_EQ(shown("Romita Jr., John"), "John Romita Jr.");
  EXPECT_EQ(shown("Moebius"), "Moebius");
  EXPECT_EQ(shown("Kane,Gil"), "Gil Kane");
  EXPECT_EQ(CreatorDisplayName(f.prog.creators, 0).str(), "");
  EXPECT_EQ(CreatorDisplayName(f.prog.creators, 999).str(), "");
  EXPECT_EQ(CreatorDisplayName(f.prog.creators, 1).str(), "") << "fixed entries are no creators";
}

TEST(PickCreatorTest, ChoosingCreatorsAndTheFixedEntries) {
  struct Case {
    std::vector<int> keys;
    int endKey;
    uint16_t picked;
  };
  // Entries: 1 new name, 2 clear, 3 "Ditko, Steve" (5), 4 "Kirby, Jack" (3).
  const Case cases[] = {
      {{key::kDown, key::kDown, key::kDown, key::kEnter}, key::kEnter, 3},
      {{key::kDown, key::kEnter}, key::kEnter, 2},
      {{key::kDown, key::kDown, key::kEsc}, key::kEsc, 0},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.AddCreators({"Kirby, Jack", "Lee, Stan", "Ditko, Steve"});
    for (int k : c.keys) f.h.Key(k);
    const CreatorPick pick = PickCreator(f.prog, 10, true);
    EXPECT_EQ(pick.endKey, c.endKey);
    EXPECT_EQ(pick.creator, c.picked);
    EXPECT_EQ(f.prog.creators.Count(), 5);
  }
}

// The two refusals come at different moments. A name without a capital is turned down before the
// Correct? question, while a missing blank after the comma is found after it, so the second
// attempt needs one Enter more.
TEST(PickCreatorTest, NewNameDialogRefusesBadNamesWithTopic34ThenAdds) {
  ProgramFixture f;
  f.AddCreators({"Kirby, Jack"});
  f.h.Key(key::kEnter);                    // entry 1: new name
  f.h.Type("lee, stan").Key(key::kEnter);  // no capital letter
  f.h.Key(key::kEsc);                      // closes topic 34
  f.h.Type("Lee,Stan").Key(key::kEnter);   // no ", "
  f.h.Key(key::kEnter);                    // Correct? Y
  f.h.Key(key::kEsc);                      // closes topic 34
  f.h.Type("Lee, Stan   ").Key(key::kEnter);
  f.h.Key(key::kEnter);  // Correct? Y
  const CreatorPick pick = PickCreator(f.prog, 10, true);
  EXPECT_EQ(pick.endKey, key::kEnter);
  EXPECT_EQ(f.shownTopics, (std::vector<int>{34, 34}));
  EXPECT_EQ(pick.creator, 1000);
  EXPECT_EQ(Names(f.prog.creators), (std::vector<std::string>{"Kirby, Jack", "Lee, Stan"}));
  EXPECT_EQ(f.mem.Bytes(kAuthorsWriteFile), Record(1000, "Lee, Stan"));
  // No key may be left over; a dialog that asked one question fewer would otherwise go unnoticed.
  EXPECT_EQ(f.h.script().Left(), 0u);
}

TEST(PickCreatorTest, NameForAFullListIsRefusedWithAMessage) {
  ProgramFixture f;
  CreatorNameList& list = f.prog.creators;
  for (uint16_t n = 3; n <= 1700; ++n) list.Add(n, "Name" + std::to_string(n) + ", A");
  list.NoteNumber(1700);
  list.EndMasterPart();
  bool message = false;
  // The message is gone when PickCreator returns, so every key read looks for it and the flag
  // stays set once it was seen.
  f.h.script().OnRead([&](Screen& screen, int) {
    ScreenImage image = screen.Image();
    for (int row = 1; row <= image.rows; ++row) {
      message = message || image.RowText(row).find("creator list is full") != std::string::npos;
    }
  });
  f.h.Key(key::kEnter);
  // One Enter ends the name and one answers Correct?; the full list is reported after both.
  f.h.Type("Wood, Wally").Keys({key::kEnter, key::kEnter});
  f.h.Key('x');  // takes the message down
  const CreatorPick pick = PickCreator(f.prog, 10, true);
  EXPECT_EQ(pick.endKey, key::kEnter);
  EXPECT_TRUE(message);
  EXPECT_EQ(pick.creator, 1) << "the credit does not change";
  EXPECT_EQ(list.Count(), 1700);
  EXPECT_FALSE(f.mem.fs->Exists(f.prog.files().HostPath(kAuthorsWriteFile)));
}

TEST(PickCreatorTest, EmptyNameOrAnsweringNoChangesNothing) {
  ProgramFixture f;
  f.AddCreators({"Kirby, Jack"});
  f.h.Key(key::kEnter);
  f.h.Type("Lee, Stan").Key(key::kEnter);
  f.h.Keys({'N', key::kEnter});  // not correct: asked again
  f.h.Key(key::kEnter);          // empty: leave
  const CreatorPick pick = PickCreator(f.prog, 10, true);
  EXPECT_EQ(pick.endKey, key::kEnter);
  // Leaving the dialog returns 1, the number of the new name entry, which stands for an unchanged
  // credit. Esc in the list gives 0 instead.
  EXPECT_EQ(pick.creator, 1);
  EXPECT_EQ(f.prog.creators.Count(), 3);
  EXPECT_FALSE(f.mem.fs->Exists(f.prog.files().HostPath(kAuthorsWriteFile)));
}

TEST(PickCreatorTest, ListedNameTypedAgainCreditsTheListedCreator) {
  ProgramFixture f;
  f.AddCreators({"Kirby, Jack", "Lee, Stan"});
  f.h.Key(key::kEnter);
  f.h.Type("Lee, Stan").Keys({key::kEnter, key::kEnter});
  const CreatorPick pick = PickCreator(f.prog, 10, true);
  // Creators are numbered from 3 in the order given, so Lee is 4. The dialog ends like a
  // successful add, but the count stays at 4.
  EXPECT_EQ(pick.creator, 4);
  EXPECT_EQ(f.prog.creators.Count(), 4);
}

TEST(PickCreatorTest, WithoutNewNamesEntryOneIsOnlyASelection) {
  ProgramFixture f;
  f.AddCreators({"Kirby, Jack"});
  int row = 0;
  size_t col = 0;
  // Keeps the first place where the text appears: once row is set the loop no longer runs, so
  // later reads leave col alone.
  f.h.script().OnRead([&](Screen& screen, int) {
    ScreenImage image = screen.Image();
    for (int r = 1; r <= image.rows && row == 0; ++r) {
      col = image.RowText(r).find("<<< ENTER = Select >>>");
      if (col != std::string::npos) row = r;
    }
  });
  f.h.Keys({key::kEsc, key::kEnter});  // Esc is not allowed without new names
  const CreatorPick pick = PickCreator(f.prog, 1, false);
  EXPECT_EQ(pick.endKey, key::kEnter);
  EXPECT_EQ(pick.creator, 1);
  EXPECT_EQ(row, 2) << "first item below the list's frame on row 1";
  // find counts from 0, so 52 is screen column 53.
  EXPECT_EQ(col, 52u);
}

// While the list is up the credited field's row is marked yellow on black
// from column 45 to 78, and with the tall-screen option the bottom fifteen
// rows turn light grey on black; the screen comes back afterwards.
TEST(PickCreatorTest, RecoloursWhileTheListIsUp) {
  for (char tall : {'Y', 'N'}) {
    SCOPED_TRACE(tall);
    ProgramFixture f;
    f.AddCreators({"Kirby, Jack"});
    f.prog.pointer.extendedScreen = tall;
    Screen& screen = f.h.screen();
    const Attr desk(kWhite, kBlue);
    // Fills the screen with a known letter and colour, so that a changed character or a colour
    // left behind shows up.
    screen.Fill(1, 1, 80, 25, 'x', desk);
    ScreenImage during;
    f.h.script().OnRead([&](Screen& s, int) { during = s.Image(); });
    f.h.Key(key::kEsc);
    EXPECT_EQ(PickCreator(f.prog, 16, true).endKey, key::kEsc);
    EXPECT_EQ(during.At(45, 16).attr, Attr(kYellow, kBlack));
    EXPECT_EQ(during.At(78, 16).attr, Attr(kYellow, kBlack));
    // Row 16 lies inside the tall option's rows 11 to 25. Columns 44 and 79 are therefore grey
    // with the option on, while the yellow mark in between must win over the grey.
    EXPECT_EQ(during.At(44, 16).attr, tall == 'Y' ? Attr(kLightGrey, kBlack) : desk);
    EXPECT_EQ(during.At(79, 16).attr, tall == 'Y' ? Attr(kLightGrey, kBlack) : desk);
    EXPECT_EQ(during.At(1, 11).attr, tall == 'Y' ? Attr(kLightGrey, kBlack) : desk);
    EXPECT_EQ(during.At(1, 25).attr, tall == 'Y' ? Attr(kLightGrey, kBlack) : desk);
    EXPECT_EQ(during.At(1, 10).attr, desk);
    EXPECT_EQ(during.At(45, 16).ch, 'x') << "colours only";
    EXPECT_EQ(f.h.At(45, 16).attr, desk) << "restored";
    EXPECT_EQ(f.h.At(1, 25).attr, desk);
  }
}

TEST(PickCreatorTest, VerifyWindow) {
  ProgramFixture f;
  f.AddCreators({"Kirby, Jack"});
  std::vector<ScreenImage> images;
  std::vector<std::pair<int, int>> cursor;
  f.h.script().OnRead([&](Screen& screen, int) {
    images.push_back(screen.Image());
    cursor.emplace_back(screen.CursorCol(), screen.CursorRow());
  });
  f.h.Key(key::kEnter);  // entry 1
  f.h.Type("Lee, Stan").Key(key::kEnter);
  f.h.Key(key::kEnter);  // Correct? Y
  const CreatorPick pick = PickCreator(f.prog, 14, true);
  // One image for each key read: Enter on entry 1, nine letters, Enter, and the answer make 12.
  // The indexes below rely on this count, hence ASSERT.
  ASSERT_EQ(images.size(), 12u);
  EXPECT_EQ(cursor[1], std::make_pair(54, 14)) << "the name is read at column 54 of the row";
  // Image 10 is taken as the Enter after the name is read, when all nine letters are on screen.
  EXPECT_EQ(images[10].RowText(14).substr(53, 9), "Lee, Stan");
  const ScreenImage& image = images.back();
  EXPECT_EQ(image.At(50, 8).ch, 0xD5);
  EXPECT_EQ(image.At(80, 12).ch, 0xBE);
  EXPECT_EQ(image.At(51, 13).ch, 219) << "shadow";
  const std::string title = " Verify New Name ";
  // The window covers columns 50 to 80, 31 wide. The title has 17 characters, so (31 - 17) / 2 = 7
  // columns precede it and it is found at index 56, screen column 57.
  EXPECT_EQ(image.RowText(8).find(title), 49 + (31 - title.size()) / 2);
  EXPECT_EQ(image.At(58, 8).attr, Attr(kWhite, kBlack));
  EXPECT_EQ(image.RowText(10).find("Lee, Stan"), 49 + (31 - 9) / 2);
  EXPECT_EQ(image.At(62, 10).attr, Attr(kLightGrey, kBlack));
  EXPECT_EQ(image.RowText(12).substr(58, 9), "Correct? ");
  EXPECT_EQ(image.At(59, 12).attr, Attr(kYellow, kBlack));
  // The question fills columns 59 to 67, so the answer is read at column 68.
  EXPECT_EQ(cursor.back(), std::make_pair(68, 12));
  EXPECT_EQ(pick.creator, 1000);
}

}  // namespace
}  // namespace norva
