/*
 * Checks how one entry is laid out as text lines for display, and how removing a title's
 * description changes the description file. The first test compares the lines with a literal
 * layout; the second writes raw records into the in-memory files and compares the bytes
 * afterwards.
 */
#include "dbprog/entry_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbprog/title_delete.h"
#include "tests/dbprog/inventory_fixture.h"

namespace norva {
namespace {

using test::MakeEntry;

// The left column is padded to 45 characters so that the credits line up beside it. Names are
// stored as "Lee, Stan" and shown as "Stan Lee".
TEST(EntryDisplayTest, EveryFieldAndTheCreditsByName) {
  CreatorNameList creators;
  creators.Add(1000, "Lee, Stan");
  creators.Add(1001, "Kirby, Jack");
  IssueEntry e = MakeEntry("2ND PRT", 42, 4, 3, 1.5, 20.0, "Signed on cover");
  // The seven slots follow the order of the labels from WRITER to INKER2; 0 means no creator and
  // leaves the label alone on its line.
  e.creators = {1000, 1001, 0, 1001, 0, 0, 1000};
  std::vector<std::string> lines = EntryDisplayLines(e, creators, "");
  auto pad = [](std::string s) {
    s.resize(45, ' ');
    return s;
  };
  const std::vector<std::string> expected = {
      pad("  TYPE:      2ND PRT") + "WRITER:  Stan Lee",
      pad("  ISSUE:     42") + "COVER1:  Jack Kirby",
      pad("  CONDITION: VF  = Very Fine") + "COVER2:  ",
      pad("  COST:      $1.50") + "PENCIL1: Jack Kirby",
      pad("  VALUE:     $20.00") + "PENCIL2: ",
      pad("  QUANTITY:  3") + "INKER1:  ",
      pad("") + "INKER2:  Stan Lee",
      "  COMMENTS:  Signed on cover",
  };
  EXPECT_EQ(lines, expected);
  // The lines fit the screen and leave the rows of the bulk update's question.
  for (const std::string& l : lines) EXPECT_LE(l.size(), 80u);
  EXPECT_LE(lines.size() + 2, 25u - 13u);

  // A text passed as third argument adds one last line, indented by two spaces; an empty one adds
  // none.
  std::vector<std::string> withText = EntryDisplayLines(e, creators, "note");
  ASSERT_EQ(withText.size(), expected.size() + 1);
  EXPECT_EQ(withText.back(), "  note");
}

TEST(TitleDeleteTest, DescriptionLinesBecomeBlankRecords) {
  test::MemInventory m;
  std::vector<uint8_t> bytes(4 * TitleDescriptionLine::kSize);
  const uint16_t owners[] = {3, 5, 3, 0};
  for (size_t i = 0; i < 4; ++i) {
    TitleDescriptionLine l;
    l.titleNumber = owners[i];
    l.text.Assign("line " + std::to_string(i));
    l.EncodeTo(bytes.data() + i * TitleDescriptionLine::kSize);
  }
  m.WriteBytes(kTitle3File, bytes);
  RemoveTitleDescription(m.files, 3);
  std::vector<uint8_t> after = m.Bytes(kTitle3File);
  // Records are blanked in place and the file keeps its length, so record 1 of title 5 stays at
  // its old offset with its bytes unchanged.
  ASSERT_EQ(after.size(), bytes.size());
  const std::vector<uint8_t> blank(TitleDescriptionLine::kSize, 0);
  auto record = [&](size_t i) {
    return std::vector<uint8_t>(
        after.begin() + static_cast<long>(i * TitleDescriptionLine::kSize),
        after.begin() + static_cast<long>((i + 1) * TitleDescriptionLine::kSize));
  };
  EXPECT_EQ(record(0), blank);
  EXPECT_EQ(record(2), blank);
  EXPECT_EQ(record(1), std::vector<uint8_t>(bytes.begin() + TitleDescriptionLine::kSize,
                                            bytes.begin() + 2 * TitleDescriptionLine::kSize));
}

}  // namespace
}  // namespace norva
