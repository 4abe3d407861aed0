// The editing loop and the new-entry dialog with scripted keys.
#include <gtest/gtest.h>

#include "authors/editor.h"
#include "authors/name_case.h"
#include "tests/authors/editor_fixture.h"

namespace norva::test {
namespace {

// Checks how typed names are capitalised, then drives the pick list, the editing of names and the
// new-name dialog. Each loop test queues its keys first and then calls RunMainLoop, which reads
// them in order, so one key too many or too few shifts the answers after it. The queue has to end
// by choosing the first entry, which leaves the loop. Two fixed entries head the list, so the
// creators put there by SetUp stand at 3, 4 and 5.
TEST(CapitalisedWordsTest, FirstLetterOfEachBlankSeparatedWord) {
  // The literal of the last case is split because \x takes in all hex digits that follow, and B
  // and C would become part of the escape. In "3RD" the search passes the digit, raises the R and
  // lowers the D.
  const struct {
    const char* typed;
    const char* want;
  } cases[] = {
      {"LEE,  STAN", "Lee,  Stan"},
      {"  DE LA   CRUZ, J", "  De La   Cruz, J"},
      {"LEE,STAN", "Lee,stan"},  // a comma alone starts no word
      {"O'NEIL, DENNY", "O'neil, Denny"},
      {"3RD, A", "3Rd, A"},  // a digit does not end the search
      {"--X", "--X"},
      {"", ""},
      {"\x8E"
       "BC",
       "\x8E"
       "Bc"},  // a byte beyond ASCII is no letter of the rule
  };
  for (const auto& c : cases) EXPECT_EQ(CapitalisedWords(c.typed), c.want) << c.typed;
}

class MainLoopTest : public EditorTest {
 protected:
  void SetUp() override {
    Put(kMaster, {Creator(3, "Adams, Neal"), Creator(4, "Byrne, John")});
    Put(kPersonal, {Creator(1000, "Mine, Mary")});
    Load();
  }
  // Clears the "Edit: " field and types a new name.
  void Retype(std::string_view name) {
    // A name holds at most 23 characters, so this many backspaces from the end empty the field
    // whatever the old name was.
    h_.Key(key::kEnd);
    for (int i = 0; i < 23; ++i) h_.Key(key::kBackspace);
    h_.Type(name);
    h_.Key(key::kEnter);
  }
  // Home returns to entry 1, NO ENTRY, wherever the last pick left the list; Enter there ends the
  // loop.
  void EndLoop() { h_.Keys({key::kHome, key::kEnter}); }
};

TEST_F(MainLoopTest, PickListShowsEveryEntryAtColumn50WithTheFreeRoom) {
  ScreenImage shown;
  h_.script().OnRead([&](Screen& s, int) {
    // An image without rows means that none was taken yet, so only the picture at the first key
    // read is kept.
    if (shown.rows == 0) shown = s.Image();
  });
  EndLoop();
  RunMainLoop(*ed_);
  ASSERT_EQ(shown.rows, 25);
  // Framed from column 50, items 23 wide from column 51, all five entries.
  const char* rows[] = {"<<< NO ENTRY >>>", "<<< NEW ENTRY (1695) >>", "Adams, Neal", "Byrne, John",
                        "Mine, Mary"};
  for (int i = 0; i < 5; ++i) {
    // The string counts from 0 and the screen from 1, so column 51 is offset 50. The items begin
    // in row 2, below the frame.
    std::string item = shown.RowText(2 + i).substr(50, 23);
    EXPECT_EQ(item.substr(0, std::string(rows[i]).size()), rows[i]) << i;
  }
  // 24 characters: the entry holds and shows the first 23.
  EXPECT_EQ(NewEntryText(ed_->list), "<<< NEW ENTRY (1695) >>>");
  EXPECT_EQ(shown.At(51, 1).ch, shown.At(52, 1).ch) << "the frame's top";
  EXPECT_EQ(shown.At(50, 2).ch, shown.At(74, 2).ch) << "the frame's sides";
  EXPECT_EQ(shown.At(1, 2).ch, ' ');
  EXPECT_EQ(h_.script().Left(), 0u);
}

TEST_F(MainLoopTest, PersonalEntryIsEditedInPlaceWithoutPassword) {
  // The typed letters lead the pick list to the entry that begins with them. No password is
  // queued, so a prompt for one would swallow the new name.
  h_.Type("Mi").Key(key::kEnter);
  Retype("Zeta, Mary");
  EndLoop();
  RunMainLoop(*ed_);
  // Not re-sorted: the corrected name stays where the old one was.
  EXPECT_EQ(ed_->list.entry(5).name.view(), "Zeta, Mary");
  EXPECT_EQ(ed_->list.entry(5).number, 1000);
  EXPECT_FALSE(ed_->masterChanged);
}

TEST_F(MainLoopTest, MasterEntryNeedsThePassword) {
  const struct {
    const char* typed;
    bool opens;
  } cases[] = {{"plank", true}, {"Plank", false}, {"plan", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Load();
    // The passes share one editor and one beep counter, so the flag is cleared by hand and the
    // beeps are taken as a difference.
    ed_->masterChanged = false;
    int beeps = h_.screen().WarningBeeps();
    bool sawBanner = false, sawIncorrect = false;
    h_.script().OnRead([&](Screen& s, int) {
      // Both flags latch, since neither text need be on screen at every key read.
      sawBanner =
          sawBanner || (h_.Row(20).find("*** This is a MASTER (MST_AUTH.NRV) record ***") == 0 &&
                        h_.AttrAt(1, 20) == Attr(kRed, kBlack, true));
      sawIncorrect = sawIncorrect || h_.Row(22).find("Incorrect.") == 0;
      (void)s;
    });
    h_.Type("By").Key(key::kEnter);
    h_.Type(c.typed).Key(key::kEnter);
    if (c.opens) {
      Retype("Byrne, J.");
    } else {
      h_.TypeAhead({'x'});  // ends the pause after "Incorrect." and is used up
    }
    EndLoop();
    RunMainLoop(*ed_);
    EXPECT_TRUE(sawBanner);
    EXPECT_EQ(ed_->masterChanged, c.opens);
    EXPECT_EQ(sawIncorrect, !c.opens);
    EXPECT_EQ(h_.screen().WarningBeeps() - beeps, c.opens ? 0 : 1);
    EXPECT_EQ(ed_->list.entry(EntryOf(c.opens ? "Byrne, J." : "Byrne, John")).number, 4);
    EXPECT_EQ(h_.script().Left(), 0u);
  }
}

TEST_F(MainLoopTest, AnEmptiedNameStaysEmptyAndEscKeepsTheName) {
  h_.Type("Mi").Key(key::kEnter);
  Retype("");
  h_.Type("Ad").Key(key::kEnter);
  h_.Type("plank").Key(key::kEnter);
  h_.Type("XYZ").Key(key::kEsc);
  EndLoop();
  RunMainLoop(*ed_);
  EXPECT_EQ(ed_->list.entry(5).name.view(), "");
  EXPECT_EQ(ed_->list.entry(5).number, 1000);
  EXPECT_EQ(ed_->list.entry(3).name.view(), "Adams, Neal");
  EXPECT_TRUE(ed_->masterChanged) << "set once the password was right";
}

class NewEntryTest : public MainLoopTest {
 protected:
  // Entry 2 from the pick list, a name, and the answer to "Correct ? ".
  void NewName(std::string_view typed, bool correct = true) {
    h_.Keys({key::kHome, key::kDown, key::kEnter});
    h_.Type(typed).Key(key::kEnter);
    h_.Type(correct ? "y" : "n").Key(key::kEnter);
  }
  void ToMaster(std::string_view password) {
    h_.Type("y").Key(key::kEnter);
    h_.Type(password).Key(key::kEnter);
  }
  void ToPersonal() { h_.Type("n").Key(key::kEnter); }
};

TEST_F(NewEntryTest, NameIsCapitalisedConfirmedAndNumberedAboveBothFiles) {
  Watch();
  NewName("lee,  stan");
  ToPersonal();
  EndLoop();
  RunMainLoop(*ed_);
  EXPECT_TRUE(Saw("New Name: "));
  EXPECT_TRUE(Saw("\"Lee,  Stan\""));
  EXPECT_TRUE(Saw("Correct ? "));
  uint16_t e = EntryOf("Lee,  Stan");
  // EntryOf gives 0 for a name that is not in the list, so the lines below must not use it as an
  // entry.
  ASSERT_NE(e, 0);
  // The highest number in either file is Mary's 1000, hence 1001. The total of 4 shown in row 25
  // leaves out the two fixed entries.
  EXPECT_EQ(ed_->list.entry(e).number, 1001);
  EXPECT_EQ(ed_->list.entry(e).file, CreatorFile::kPersonal);
  EXPECT_EQ(h_.TrimmedRow(25), "1001=Lee,  Stan   TOTAL entries = 4");
  EXPECT_EQ(h_.AttrAt(1, 25), Attr(kWhite, kBlack));
  EXPECT_FALSE(ed_->masterChanged);
}

TEST_F(NewEntryTest, NoAndAnExistingNameStartAgain) {
  Watch();
  int beeps = h_.screen().WarningBeeps();
  h_.Keys({key::kHome, key::kDown, key::kEnter});
  // After "n" the dialog asks for a name again by itself, so the next one is typed without a new
  // pick from the list.
  h_.Type("zorro, z").Key(key::kEnter).Type("n").Key(key::kEnter);     // not correct
  h_.Type("byrne, john").Key(key::kEnter).Type("y").Key(key::kEnter);  // exists
  h_.TypeAhead({'x'});                                                 // ends the pause
  h_.Key(key::kEsc);
  EndLoop();
  RunMainLoop(*ed_);
  EXPECT_TRUE(Saw("NAME already exists"));
  EXPECT_EQ(h_.screen().WarningBeeps() - beeps, 2);
  EXPECT_EQ(ed_->list.Count(), 5) << "nothing added";
  EXPECT_EQ(EntryOf("Zorro, Z"), 0);
}

TEST_F(NewEntryTest, MasterListingTakesThePasswordOrDefaultsToPersonal) {
  NewName("kirby, jack");
  ToMaster("wrong");
  NewName("ditko, steve");
  ToMaster("plank");
  EndLoop();
  Watch();
  RunMainLoop(*ed_);
  EXPECT_TRUE(Saw("Incorrect.  Defaulting to personal file."));
  const CreatorEntry& kirby = ed_->list.entry(EntryOf("Kirby, Jack"));
  const CreatorEntry& ditko = ed_->list.entry(EntryOf("Ditko, Steve"));
  EXPECT_EQ(kirby.file, CreatorFile::kPersonal);
  EXPECT_EQ(ditko.file, CreatorFile::kMaster);
  // Never count + 1 (6 here): each number is above every number of both files.
  EXPECT_EQ(kirby.number, 1001);
  // One run of numbers serves both files: Ditko joins the master file, whose own highest number is
  // 4, and still gets 1002.
  EXPECT_EQ(ditko.number, 1002);
  EXPECT_TRUE(ed_->masterChanged);
}

TEST_F(NewEntryTest, AFullListRefusesANewNameAndKeepsEverything) {
  // The limit of 1700 counts the two fixed entries. From the 5 entries of SetUp the loop adds 1695
  // names, numbered 1001 to 2695.
  for (uint16_t n = 1001; ed_->list.Count() < 1700; ++n) ed_->list.Add(n, "P" + std::to_string(n));
  Watch();
  int beeps = h_.screen().WarningBeeps();
  h_.Keys({key::kHome, key::kDown, key::kEnter});
  // The refusal comes before a name is asked for, so no name is queued, only the key that ends the
  // pause.
  h_.TypeAhead({'x'});
  EndLoop();
  RunMainLoop(*ed_);
  EXPECT_TRUE(Saw("<<< NEW ENTRY (0) >>>"));
  EXPECT_TRUE(Saw("No room for a new name: the list is full."));
  EXPECT_EQ(h_.screen().WarningBeeps() - beeps, 1);
  EXPECT_EQ(ed_->list.Count(), 1700);
  EXPECT_EQ(h_.script().Left(), 0u);
}

}  // namespace
}  // namespace norva::test
