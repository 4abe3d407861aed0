/*
 * Tests how a title's description lines are laid out in TITLE3.NRV and found again. SetTitle3
 * seeds the file with owner and text pairs, WriteDescription or HeldDescriptions changes it, and
 * Title3 decodes the result for comparison. The index of the first line comes back from the write,
 * goes into the title directory through StoreFirstLine, and ReadDescription needs it there to read
 * the lines back. The held variant must end in the same file and the same heads as direct writes.
 */
#include "store/description.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/title_directory.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

struct Line {
  uint16_t title;
  std::string text;
  bool operator==(const Line&) const = default;
};

class DescriptionTest : public testing::StoreTest {
 protected:
  std::vector<Line> Title3() {
    std::vector<Line> out;
    for (const TitleDescriptionLine& l : GetRecords<TitleDescriptionLine>("TITLE3.NRV"))
      out.push_back({l.titleNumber, l.text.str()});
    // The records alone would not show a partial record at the end, so the byte size of the file
    // is checked as well.
    EXPECT_EQ(Get("TITLE3.NRV").size() % TitleDescriptionLine::kSize, 0u);
    return out;
  }
  void SetTitle3(const std::vector<Line>& lines) {
    std::vector<TitleDescriptionLine> records;
    for (const Line& l : lines) {
      TitleDescriptionLine r;
      r.titleNumber = l.title;
      r.text.Assign(l.text);
      records.push_back(r);
    }
    PutRecords("TITLE3.NRV", records);
  }
};

DescriptionLines Lines(std::vector<std::string> texts) {
  // Lines beyond those in texts stay empty, because d is value-initialized. Comparing two such
  // objects therefore also compares the unused tail.
  DescriptionLines d{};
  for (size_t i = 0; i < texts.size(); ++i) d[i].Assign(texts[i]);
  return d;
}

TEST_F(DescriptionTest, PlacesLinesInOwnAndBlankRecordsBeforeExtending) {
  struct Case {
    const char* name;
    std::vector<Line> before;
    std::vector<std::string> lines;
    std::vector<Line> after;
    int32_t firstLine;
  };
  // In the second case title 7 owns records 1 and 3. "one" and "two" go there, no blank record is
  // left, and "three" is appended as record 4, so the returned index is 1. An empty description
  // has no first line and returns -1.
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
    SetTitle3(c.before);
    EXPECT_EQ(WriteDescription(files_, 7, Lines(c.lines)), c.firstLine);
    EXPECT_EQ(Title3(), c.after);
  }
}

TEST_F(DescriptionTest, ReadsBackThroughTheDirectory) {
  // Records 1, 3 and 4 are blank, so the three lines of title 7 fit around title 3 without growing
  // the file, and the head becomes 1.
  SetTitle3({{3, "x"}, {0, ""}, {3, "y"}, {0, ""}, {0, ""}});
  TitleDirectory dir;
  dir.InsertTitle(testing::Title(7, "SEVEN"));
  CurrentTitle cur;
  cur.number = 7;
  DescriptionLines typed = Lines({"first", "second", "third"});
  int32_t first = WriteDescription(files_, 7, typed);
  StoreFirstLine(dir, cur, 7, static_cast<int16_t>(first));
  EXPECT_EQ(cur.firstLine, 1);
  DescriptionLines got{};
  CurrentTitle reader;
  ReadDescription(files_, dir, 7, reader, got);
  EXPECT_EQ(got, typed);
  EXPECT_EQ(reader.firstLine, 1);
}

TEST_F(DescriptionTest, MissingFileIsCreated) {
  EXPECT_EQ(WriteDescription(files_, 2, Lines({"x"})), 0);
  EXPECT_EQ(Title3(), (std::vector<Line>{{2, "x"}}));
}

// Holding judges the room as WriteDescription would find it with the ones
// held before already written; writing the held ones then gives the files
// and firstLines that writing each at once gave.
TEST_F(DescriptionTest, HeldDescriptionsFindTheRoomTheirWritesFind) {
  struct Step {
    uint16_t title;
    std::vector<std::string> lines;
    bool held;
  };
  struct Case {
    const char* name;
    size_t records;  // all of title 1 but for `others`
    std::vector<std::pair<size_t, uint16_t>> others;
    std::vector<Step> steps;
  };
  // A description may start at index 32767 at the latest. In the first case the file has 32767
  // records, so "a" lands on 32767 and "b" on 32768; "c" would have to start at 32769 and is
  // refused. In the third case title 2 keeps record 5 and frees record 6, title 3 takes 6, and
  // title 4 finds nothing.
  const Case cases[] = {
      {"the first takes the last record a description may start at",
       INT16_MAX,
       {},
       {{2, {"a", "b"}, true}, {3, {"c"}, false}}},
      {"a blank record", INT16_MAX + 1, {{10, 0}}, {{2, {"a"}, true}, {3, {"b"}, false}}},
      {"a held title's left-over lines are free for the next",
       INT16_MAX + 1,
       {{5, 2}, {6, 2}},
       {{2, {"a"}, true}, {3, {"b"}, true}, {4, {"c"}, false}}},
      {"an empty description needs no room", INT16_MAX + 1, {}, {{2, {}, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Line> layout(c.records, Line{1, "full"});
    for (auto [at, owner] : c.others) layout[at] = {owner, ""};
    TitleDirectory dir;
    for (uint16_t t : {2, 3, 4}) dir.InsertTitle(testing::Title(t, "T" + std::to_string(t)));
    CurrentTitle cur;

    SetTitle3(layout);
    std::vector<int32_t> firstLines;
    for (const Step& s : c.steps) {
      const int32_t first = WriteDescription(files_, s.title, Lines(s.lines));
      EXPECT_EQ(first != kDescriptionNoRoom, s.held) << s.title;
      // A refused title is never stored in the directory in the second pass, so its node must
      // still hold the -1 it began with.
      firstLines.push_back(s.held ? first : -1);
    }
    const std::vector<Line> written = Title3();

    SetTitle3(layout);
    HeldDescriptions held;
    for (const Step& s : c.steps)
      EXPECT_EQ(held.Hold(files_, s.title, Lines(s.lines)), s.held) << s.title;
    // Hold may only reserve room in memory; the file has to be unchanged until Write.
    EXPECT_EQ(Title3(), layout);
    held.Write(files_, dir, cur);
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(Title3(), written);
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(dir.FindByNumber(c.steps[i].title)->firstLine, firstLines[i]) << i;
  }
}

// Only the description head moves; the chain heads and another title's
// working values stay.
TEST_F(DescriptionTest, FirstLineGoesToEveryNodeOfTheNumberOnly) {
  TitleDirectory dir;
  dir.InsertTitle(testing::Title(4, "A", 3, 8));
  dir.InsertTitle(testing::Title(4, "B", 3, 8));
  dir.InsertTitle(testing::Title(5, "C", 3, 8));
  CurrentTitle other;
  other.number = 5;
  // Titles A and B share number 4 and both get 9. The working title is number 5, so its own
  // firstLine must not follow.
  StoreFirstLine(dir, other, 4, 9);
  std::vector<std::array<int32_t, 3>> heads;
  for (const TitleRecord& r : dir) heads.push_back({r.firstShort, r.firstFull, r.firstLine});
  EXPECT_EQ(heads, (std::vector<std::array<int32_t, 3>>{{3, 8, 9}, {3, 8, 9}, {3, 8, -1}}));
  EXPECT_EQ(other.firstLine, -1);
}

}  // namespace
}  // namespace norva
