/*
 * Checks new title names, renames titles, reads and prints factor fields, and merges option edits
 * into settings. The rename tests build a small directory in memory with Title and Directory,
 * change it, and read the order of its names back with Names. The option tests need no directory:
 * one runs a table of texts through the parser, the other compares whole settings structures. No
 * data is shared between the tests.
 */
#include "dbprog/maintenance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/pointer_file.h"
#include "store/title_directory.h"

namespace norva {
namespace {

// firstLine follows from the number, 7 giving 14, so a test can tell whether a rename kept the
// field.
TitleRecord Title(uint16_t number, std::string_view name, int32_t firstShort = -1) {
  TitleRecord r;
  r.titleNumber = number;
  r.name = CountedString<40>(name);
  r.firstShort = firstShort;
  r.firstFull = -1;
  r.firstLine = static_cast<int16_t>(number * 2);
  return r;
}

TitleDirectory Directory(const std::vector<TitleRecord>& titles) {
  TitleDirectory dir;
  for (const TitleRecord& t : titles) dir.InsertTitle(t);
  return dir;
}

std::vector<std::string> Names(const TitleDirectory& dir) {
  std::vector<std::string> names;
  for (const TitleRecord& t : dir) names.push_back(t.name.str());
  return names;
}

TEST(RespellTest, NewNamesAreCheckedAgainstTheDirectory) {
  // Title 3 has a blank name, yet an empty new name must give kEmpty, not kTaken. Case counts:
  // "alpha" is free although title 1 is "ALPHA".
  const TitleDirectory dir = Directory({Title(1, "ALPHA"), Title(2, "BETA"), Title(3, "")});
  struct Case {
    uint16_t number;
    std::string name;
    NewNameCheck expected;
  } cases[] = {
      {1, "", NewNameCheck::kEmpty},          {1, "*DELETE", NewNameCheck::kReserved},
      {1, "ALPHA", NewNameCheck::kUnchanged}, {1, "BETA", NewNameCheck::kTaken},
      {1, "ALPHA 2", NewNameCheck::kOk},      {2, "alpha", NewNameCheck::kOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckNewTitleName(dir, c.number, c.name), c.expected) << c.name;
  }
}

TEST(RespellTest, RenamedTitleMovesToItsPlaceAndKeepsNumberAndChains) {
  TitleDirectory dir =
      Directory({Title(4, "ALPHA"), Title(7, "DELTA", 12), Title(2, "GAMMA"), Title(9, "OMEGA")});
  ASSERT_TRUE(RenameTitle(dir, 7, "ZETA"));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"ALPHA", "GAMMA", "OMEGA", "ZETA"}));
  const TitleRecord& moved = dir.back();
  EXPECT_EQ(moved.titleNumber, 7);
  EXPECT_EQ(moved.firstShort, 12);
  EXPECT_EQ(moved.firstFull, -1);
  EXPECT_EQ(moved.firstLine, 14);
  EXPECT_EQ(dir.FindTitleByName("ZETA"), 7);
  // A result of 0 means that no title has the name, so the old spelling must be gone.
  EXPECT_EQ(dir.FindTitleByName("DELTA"), 0);

  ASSERT_TRUE(RenameTitle(dir, 7, "AARDVARK"));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"AARDVARK", "ALPHA", "GAMMA", "OMEGA"}));
  EXPECT_EQ(dir.size(), 4u);
  EXPECT_FALSE(RenameTitle(dir, 5, "NOBODY"));
}

TEST(RespellTest, DeletedNodesAreNeverRenamed) {
  // Both entries carry number 3 and the blank one sorts first. A search by number alone would stop
  // there and rename the deleted entry.
  TitleDirectory dir = Directory({Title(3, ""), Title(3, "CAPTAIN")});
  ASSERT_TRUE(RenameTitle(dir, 3, "BRAVO"));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"", "BRAVO"}));
}

TEST(OptionsTest, FactorFieldsTakeThreeDecimalsUpTo999) {
  struct Case {
    std::string text;
    bool ok;
    double value;
  } cases[] = {
      {"1.05", true, 1.05}, {"0.025", true, 0.025}, {"9.99", true, 9.99}, {"0", true, 0},
      {".5", true, 0.5},    {"2.", true, 2},        {"9.991", false, 0},  {"10", false, 0},
      {"1.0001", false, 0}, {"", false, 0},         {".", false, 0},      {"1.2.3", false, 0},
      {"-1", false, 0},     {"1,5", false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    // Both limits must hold: 9.991 has three decimals but exceeds 9.99, and 1.0001 is small enough
    // but has four.
    EXPECT_EQ(ParseFactorField(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_EQ(FactorFieldText(0.025), "0.025");
  EXPECT_EQ(FactorFieldText(1.05), "1.050");
}

TEST(OptionsTest, EditsChangeOnlyTheirFieldsOfTheFileSettings) {
  PointerSettings disk;
  disk.optionNumber1 = 3;
  disk.optionFlag1 = 'Q';
  disk.optionNumber2 = 7;
  disk.optionNumber3 = 9;
  disk.KeepEqualEntriesApart = 'M';  // merges, like A, but is not A
  disk.optionText = "KEEP ME";
  disk.password = "readable";
  disk.optionFlag2 = 'x';
  disk.optionFlag3 = 'z';
  disk.extendedScreen = 'Y';

  // As shown on a screen without the tall rows, and the letter shown as A.
  OptionEdits edits;
  // keepEqualChanged is not set yet, so this letter must not replace the M on disk, nor the N
  // below the Y.
  edits.keepEqualEntriesApart = 'A';
  edits.extendedScreen = 'N';
  edits.factors[1] = 2.5;
  edits.factors[14] = 0;

  PointerSettings expected = disk;
  // The factors have no changed flag: the whole array is taken from the edits.
  expected.conditionFactors = edits.factors;
  EXPECT_EQ(ApplyOptionEdits(disk, edits), expected);

  edits.keepEqualEntriesApart = 'S';
  edits.keepEqualChanged = true;
  edits.extendedScreenChanged = true;
  expected.KeepEqualEntriesApart = 'S';
  expected.extendedScreen = 'N';
  EXPECT_EQ(ApplyOptionEdits(disk, edits), expected);
}

}  // namespace
}  // namespace norva
