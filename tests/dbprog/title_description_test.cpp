/*
 * Follows one title's description through its life: left without storing, typed for a new title,
 * stored with the directory, shown again and shortened. Keys are queued before each call of
 * EnterTitleDescription, and the result says whether there was something to store. New lines are
 * held in newDescriptions until Write puts them in the file, while an update goes to the disk
 * within the call.
 */
#include "dbprog/title_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/dbprog/flow_fixture.h"
#include "tests/dbprog/inventory_fixture.h"

namespace norva {
namespace {

using test::MemInventory;

struct Line {
  uint16_t title;
  std::string text;
  bool operator==(const Line&) const = default;
};

// Reads the file record by record, including freed records. The loop stops before an incomplete
// record at the end, which the check above it reports.
std::vector<Line> Title3(MemInventory& m) {
  std::vector<uint8_t> bytes = m.Bytes(kTitle3File);
  EXPECT_EQ(bytes.size() % TitleDescriptionLine::kSize, 0u);
  std::vector<Line> out;
  for (size_t off = 0; off + TitleDescriptionLine::kSize <= bytes.size();
       off += TitleDescriptionLine::kSize) {
    TitleDescriptionLine l = TitleDescriptionLine::DecodeFrom(bytes.data() + off);
    out.push_back({l.titleNumber, l.text.str()});
  }
  return out;
}

TEST(EnterTitleDescriptionTest, TypedLinesAreStoredAndOfferedForUpdate) {
  test::FlowFixture f;
  f.AddTitle(4, "FOUR");
  std::vector<uint8_t> empty = f.mem.Bytes(kTitle3File);
  // A new title: Esc, and F10 on nothing typed, store nothing.
  f.h.Type("never").Key(key::kEsc);
  EXPECT_FALSE(EnterTitleDescription(f.prog, 4, kDescriptionNew));
  f.h.Key(key::kF10);
  EXPECT_FALSE(EnterTitleDescription(f.prog, 4, kDescriptionNew));
  EXPECT_EQ(f.mem.Bytes(kTitle3File), empty);

  EXPECT_TRUE(f.prog.newDescriptions.empty());

  // A new title's lines wait for the save that stores the title.
  f.h.Type("Golden age").Key(key::kEnter).Key(key::kEnter).Type("box 3").Key(key::kF10);
  EXPECT_TRUE(EnterTitleDescription(f.prog, 4, kDescriptionNew));
  EXPECT_EQ(f.mem.Bytes(kTitle3File), empty);
  EXPECT_EQ(f.prog.directory().FindByNumber(4)->firstLine, -1);
  f.prog.newDescriptions.Write(f.prog.files(), f.prog.directory(), f.prog.current());
  EXPECT_TRUE(f.prog.newDescriptions.empty());
  // The blank line between two filled ones is stored as a record of its own, so the third line
  // keeps its place. Nothing is stored for the lines below the last filled one.
  EXPECT_EQ(Title3(f.mem), (std::vector<Line>{{4, "Golden age"}, {4, ""}, {4, "box 3"}}));
  EXPECT_EQ(f.prog.directory().FindByNumber(4)->firstLine, 0);

  // Update: the stored lines are shown; the directory reaches the disk.
  RewriteDirectory(f.prog.files(), f.prog.inv);
  const size_t before = f.screens.size();
  f.h.Key(key::kF10);
  EXPECT_FALSE(EnterTitleDescription(f.prog, 4, kDescriptionUpdate));  // unchanged
  // One key was read, so one screen was noted. It shows the first line on row 10 and the third on
  // row 12.
  ASSERT_EQ(f.screens.size(), before + 1);
  EXPECT_EQ(f.screens.back().RowText(10).substr(11, 10), "Golden age");
  EXPECT_EQ(f.screens.back().RowText(12).substr(11, 5), "box 3");
  // Two steps down reach the third line, and five deletions empty "box 3".
  f.h.Keys({key::kDown, key::kDown}).Keys({key::kDel, key::kDel, key::kDel, key::kDel, key::kDel});
  f.h.Key(key::kF10);
  EXPECT_TRUE(EnterTitleDescription(f.prog, 4, kDescriptionUpdate));
  // With the third line empty, the blank second line is no longer needed either. Both records stay
  // in the file with title number 0, so its length and the first line's position do not change.
  EXPECT_EQ(Title3(f.mem), (std::vector<Line>{{4, "Golden age"}, {0, ""}, {0, ""}}));
  Inventory disk = f.OnDisk(4);
  EXPECT_EQ(disk.directory.FindByNumber(4)->firstLine, 0);
  EXPECT_EQ(disk.description[0].str(), "Golden age");
  EXPECT_TRUE(disk.description[2].empty());
  EXPECT_EQ(f.h.script().Left(), 0u);
}

}  // namespace
}  // namespace norva
