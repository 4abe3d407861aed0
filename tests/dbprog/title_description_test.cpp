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

void SetTitle3(MemInventory& m, const std::vector<Line>& lines) {
  std::vector<uint8_t> bytes(lines.size() * TitleDescriptionLine::kSize);
  for (size_t i = 0; i < lines.size(); ++i) {
    TitleDescriptionLine l;
    l.titleNumber = lines[i].title;
    l.text.Assign(lines[i].text);
    l.EncodeTo(bytes.data() + i * TitleDescriptionLine::kSize);
  }
  m.WriteBytes(kTitle3File, bytes);
}

DescriptionLines Lines(std::vector<std::string> texts) {
  DescriptionLines d{};
  for (size_t i = 0; i < texts.size(); ++i) d[i].Assign(texts[i]);
  return d;
}

TEST(WriteDescriptionTest, PlacesLinesInOwnAndBlankRecordsBeforeExtending) {
  struct Case {
    const char* name;
    std::vector<Line> before;
    std::vector<std::string> lines;
    std::vector<Line> after;
    int32_t firstLine;
  };
  const Case cases[] = {
      {"blank records from the front",
       {{0, ""}, {5, "five"}, {0, ""}, {0, ""}},
       {"one", "two"},
       {{7, "one"}, {5, "five"}, {7, "two"}, {0, ""}},
       0},
      {"own records reused, the rest extends the file",
       {{5, "five"}, {7, "old a"}, {5, "five b"}, {7, "old b"}},
       {"one", "two", "three"},
       {{5, "five"}, {7, "one"}, {5, "five b"}, {7, "two"}, {7, "three"}},
       1},
      {"a shorter description blanks what is left over",
       {{7, "a"}, {7, "b"}, {7, "c"}, {5, "five"}},
       {"only"},
       {{7, "only"}, {0, ""}, {0, ""}, {5, "five"}},
       0},
      {"an empty line between lines keeps its place",
       {{0, ""}},
       {"A", "", "C"},
       {{7, "A"}, {7, ""}, {7, "C"}},
       0},
      {"an empty description blanks every line",
       {{7, "a"}, {5, "five"}, {7, "b"}},
       {},
       {{0, ""}, {5, "five"}, {0, ""}},
       -1},
      {"stale lines before firstLine are the title's own too",
       {{5, "five"}, {7, "stale"}, {0, ""}},
       {"new"},
       {{5, "five"}, {7, "new"}, {0, ""}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemInventory m;
    SetTitle3(m, c.before);
    EXPECT_EQ(WriteDescription(m.files, 7, Lines(c.lines)), c.firstLine);
    EXPECT_EQ(Title3(m), c.after);
  }
}

TEST(WriteDescriptionTest, ReadsBackThroughTheDirectory) {
  MemInventory m;
  SetTitle3(m, {{3, "x"}, {0, ""}, {3, "y"}, {0, ""}, {0, ""}});
  m.AddTitle(7, "SEVEN");
  DescriptionLines typed = Lines({"first", "second", "third"});
  int32_t first = WriteDescription(m.files, 7, typed);
  SetFirstLine(m.inv.directory, 7, static_cast<int16_t>(first));
  DescriptionLines got{};
  CurrentTitle cur;
  ReadDescription(m.files, m.inv.directory, 7, cur, got);
  EXPECT_EQ(got, typed);
  EXPECT_EQ(cur.firstLine, 1);
}

TEST(WriteDescriptionTest, MissingFileIsCreated) {
  MemInventory m;
  ASSERT_EQ(m.fs->Remove(m.files.HostPath(kTitle3File)), 0);
  EXPECT_EQ(WriteDescription(m.files, 2, Lines({"x"})), 0);
  EXPECT_EQ(Title3(m), (std::vector<Line>{{2, "x"}}));
}

TEST(SetFirstLineTest, EveryNodeOfTheNumber) {
  MemInventory m;
  m.AddTitle(4, "A");
  m.AddTitle(4, "B");
  m.AddTitle(5, "C");
  SetFirstLine(m.inv.directory, 4, 9);
  std::vector<int16_t> lines;
  for (const TitleRecord& r : m.inv.directory) lines.push_back(r.firstLine);
  EXPECT_EQ(lines, (std::vector<int16_t>{9, 9, -1}));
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

  f.h.Type("Golden age").Key(key::kEnter).Key(key::kEnter).Type("box 3").Key(key::kF10);
  EXPECT_TRUE(EnterTitleDescription(f.prog, 4, kDescriptionNew));
  EXPECT_EQ(Title3(f.mem), (std::vector<Line>{{4, "Golden age"}, {4, ""}, {4, "box 3"}}));
  EXPECT_EQ(f.prog.directory().FindByNumber(4)->firstLine, 0);
  EXPECT_EQ(f.OnDisk(4).directory.FindByNumber(4)->firstLine, -1);  // the add flow writes it

  // Update: the stored lines are shown; the directory reaches the disk.
  RewriteDirectory(f.prog.files(), f.prog.inv);
  const size_t before = f.screens.size();
  f.h.Key(key::kF10);
  EXPECT_FALSE(EnterTitleDescription(f.prog, 4, kDescriptionUpdate));  // unchanged
  ASSERT_EQ(f.screens.size(), before + 1);
  EXPECT_EQ(f.screens.back().RowText(10).substr(11, 10), "Golden age");
  EXPECT_EQ(f.screens.back().RowText(12).substr(11, 5), "box 3");
  f.h.Keys({key::kDown, key::kDown}).Keys({key::kDel, key::kDel, key::kDel, key::kDel, key::kDel});
  f.h.Key(key::kF10);
  EXPECT_TRUE(EnterTitleDescription(f.prog, 4, kDescriptionUpdate));
  EXPECT_EQ(Title3(f.mem), (std::vector<Line>{{4, "Golden age"}, {0, ""}, {0, ""}}));
  Inventory disk = f.OnDisk(4);
  EXPECT_EQ(disk.directory.FindByNumber(4)->firstLine, 0);
  EXPECT_EQ(disk.description[0].str(), "Golden age");
  EXPECT_TRUE(disk.description[2].empty());
  EXPECT_EQ(f.h.script().Left(), 0u);
}

}  // namespace
}  // namespace norva
