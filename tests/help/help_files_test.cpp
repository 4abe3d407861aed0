// The help source, the builder's files and the viewer's reads of them.
#include "help/help_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "help/help.h"
#include "help/help_source.h"
#include "help/topics.h"
#include "screen/keys.h"
#include "store/fs.h"

namespace norva {
namespace {

using ::testing::HasSubstr;

// Checks the help text on its way from source to window: the source format and its refusals, the
// bytes of the written files, the viewer's reads, the pages of the topic list and the scrolling
// sums. Parse turns a text into topics and a list and gathers complaints in errors. The file tests
// write such a source to a file system in memory, then read lines through QrfeEngine and topic
// records through HelpTopicFile. The last test makes the same comparison for the shipped files on
// disk, after merging their source texts.
HelpSource Parse(const std::string& text, std::vector<std::string>* errors) {
  HelpSource source;
  ParseHelpSource(text, "t.hlp", &source, errors);
  return source;
}

// The numbers have no leading zeros and each line ends in a newline, so Lines(43) is one line more
// than a topic may have.
std::string Lines(int n, const std::string& prefix = "Line ") {
  std::string s;
  for (int i = 1; i <= n; ++i) s += prefix + std::to_string(i) + "\n";
  return s;
}

TEST(HelpSourceTest, RefusesWhatTheViewerCannotShow) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The size cases go one past the limit: 73 characters for 72, 43 lines for 42, a title of 27 for
  // 26, seven related topics for six. A tab is refused although it is ASCII, because it is not
  // printable. A missing @end is reported at the line that opened the topic, a second topic 5 at
  // the line of the repeat.
  const Case cases[] = {
      {"@topic 5 T\n" + std::string(73, 'x') + "\n@end\n", "t.hlp:2: line longer than 72"},
      {"@topic 5 T\n" + Lines(43) + "@end\n", "topic 5 has more than 42 lines"},
      {"@topic 5 " + std::string(27, 'T') + "\n@end\n", "t.hlp:1: a topic title has 1 to 26"},
      {"@topic 5\n@end\n", "a topic title has 1 to 26"},
      {"@topic 5 T\ncaf\xC3\xA9\n@end\n", "t.hlp:2: only printable ASCII"},
      {"@topic 5 T\ntab\there\n@end\n", "only printable ASCII"},
      {"stray text\n", "t.hlp:1: text outside a topic"},
      {"@topic 5 T\nno end\n", "t.hlp:1: topic 5 has no @end"},
      {"@topic 5 T\n@related 1 2 3 4 5 6 7\n@end\n", "up to six topic numbers"},
      {"@topic 5 T\n@end\n@topic 5 U\n@end\n", "t.hlp:3: topic 5 twice"},
      {"@topic 0 T\n@end\n", "number from 1 to 9999"},
      {"@topic 5 T\n@list 1\n@end\n", "unexpected @list 1 inside a topic"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    Parse(c.text, &errors);
    // A part of one message is enough, so a case may raise further errors without failing.
    EXPECT_THAT(errors, ::testing::Contains(HasSubstr(c.error))) << c.text;
  }
}

TEST(HelpSourceTest, KeepsBlankLinesInsideAndDropsThemAtTheEnd) {
  std::vector<std::string> errors;
  const HelpSource s = Parse(
      "# comment\n@topic 7 Seven   \n@compact\n@related 1 2\nfirst  \n\nthird\n\n\n@end\n"
      "@list 7 1\n@list 2\n",
      &errors);
  // The text after << is evaluated only when the assertion fails, so errors[0] is not touched
  // while the vector is empty.
  ASSERT_TRUE(errors.empty()) << errors[0];
  const HelpSourceTopic& t = s.topics.at(7);
  // The source has blanks after the title and after "first"; both are dropped.
  EXPECT_EQ(t.title, "Seven");
  EXPECT_TRUE(t.compact);
  EXPECT_EQ(t.related, (std::vector<int>{1, 2}));
  EXPECT_EQ(t.lines, (std::vector<std::string>{"first", "", "third"}));
  // The two @list lines add up to one list in the order written.
  EXPECT_EQ(s.list, (std::vector<int>{7, 1, 2}));
}

TEST(HelpSourceTest, CheckFindsDanglingNumbers) {
  std::vector<std::string> errors;
  const HelpSource s = Parse("@topic 1 One\n@related 9\n@end\n@list 1 8\n", &errors);
  // Numbers without a topic are no parse error, since the topic may come from a source parsed
  // later. They come to light in CheckHelpSource, once the source is whole.
  ASSERT_TRUE(errors.empty());
  // The set names the topics that must have a text. Topic 2 has none, which gives the third
  // message; 9 comes from @related and 8 from @list.
  CheckHelpSource(s, {1, 2}, &errors);
  EXPECT_THAT(errors, ::testing::UnorderedElementsAre("topic 1 relates to missing topic 9",
                                                      "the topic list names missing topic 8",
                                                      "no text for topic 2"));
}

// The files live in memory, under the stem /norvaprg. The parsed source stays in source_, so a
// test can hold what it reads back against what was written.
class HelpFilesTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileSystem> fs_ = NewMemFileSystem();

  // Can be called more than once in a test; the later set takes the place of the earlier one.
  void Build(const std::string& text) {
    std::vector<std::string> errors;
    source_ = Parse(text, &errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    WriteHelpFiles(*fs_, "/norvaprg", source_);
  }
  // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  std::vector<uint8_t> Bytes(const std::string& path) {
    std::unique_ptr<RandomFile> f;
    EXPECT_EQ(fs_->Open(path, OpenMode::kRead, &f), 0);
    uint64_t size = 0;
    f->Size(&size);
    std::vector<uint8_t> b(size);
    size_t got;
    f->ReadAt(0, b.data(), b.size(), &got);
    return b;
  }

  HelpSource source_;
};

// A record has 123 bytes: a length byte, 26 for the title, six related numbers of two bytes from
// 27 on, and 42 line entries of two bytes from 39 on. 1 + 26 + 12 + 84 = 123.
TEST_F(HelpFilesTest, RecordsAreByteExact) {
  Build(
      "@topic 2 Ab\n@compact\n@related 1\n@end\n@topic 1 X\n@related 2\nhi\n\nyo\n@end\n"
      "@list 1 2\n");
  const auto ndx = Bytes("/norvaprg.ndx");
  // A topic's record stands at its number times 123 whatever the order in the source. Record 0
  // belongs to no topic, so topics 1 and 2 need three records.
  ASSERT_EQ(ndx.size(), 3u * 123u);
  const uint8_t* t2 = &ndx[2 * 123];
  EXPECT_EQ(t2[0], 2);
  EXPECT_EQ(t2[1], 'A' + 128);  // the compact mark
  EXPECT_EQ(t2[2], 'b');
  // Numbers are stored low byte first.
  EXPECT_EQ(t2[27], 1);  // related place 1 = topic 1
  EXPECT_EQ(t2[28], 0);
  for (int i = 29; i < 123; ++i) EXPECT_EQ(t2[i], 0xFF) << i;  // -1 everywhere else
  const uint8_t* t1 = &ndx[123];
  EXPECT_EQ(t1[1], 'X');
  // Lines 1 and 3 hold entries, line 2 (blank) none.
  EXPECT_NE(t1[39] | (t1[40] << 8), 0xFFFF);
  // 0xFFFF is -1, the same value as for a line past the end of the topic, so a blank line takes no
  // entry in the line store.
  EXPECT_EQ(t1[41] | (t1[42] << 8), 0xFFFF);
  EXPECT_NE(t1[43] | (t1[44] << 8), 0xFFFF);
  // Two bytes per number, with a leading 0 so that the listed topics count from 1.
  EXPECT_EQ(Bytes("/norvaprg.XDX"), (std::vector<uint8_t>{0, 0, 1, 0, 2, 0}));

  // Only a first character above 128 is the mark: 128 itself is a letter.
  std::vector<uint8_t> raw(123, 0xFF);
  // A title length of 2, while the 0xFF bytes that remain mean no related topics and no lines.
  raw[0] = 2;
  for (uint8_t first : {128, 129}) {
    raw[1] = first;
    raw[2] = 'c';
    const HelpTopicRecord r = HelpTopicRecord::Decode(raw.data());
    EXPECT_EQ(r.compact, first == 129);
    // With the mark, 128 is taken off: 129 gives character 1. An unmarked 128 stays as it is.
    EXPECT_EQ(r.topicTitle, std::string(1, static_cast<char>(first == 129 ? 1 : 128)) + "c");
  }
}

TEST_F(HelpFilesTest, ViewerReadsGiveBackEveryLine) {
  std::string text = "@topic 3 Long\n@related 4\n";
  for (int i = 1; i <= 42; ++i) text += i == 20 ? "\n" : "Line " + std::to_string(i) + "\n";
  text += "@end\n@topic 4 Max\n" + std::string(72, 'w') + "\n@end\n@list 3 4\n";
  Build(text);

  QrfeEngine engine(*fs_);
  ASSERT_EQ(engine.QrfeOpenReadOnly("/norvaprg", ".DAT", ".IDX", ".DST", kHelpMaxLen, true), 1);
  auto topics = HelpTopicFile::Open(*fs_, "/norvaprg.ndx");
  ASSERT_TRUE(topics);
  // Records 0 to 4, up to the highest topic number; 1 and 2 are there although the source has no
  // such topics.
  EXPECT_EQ(topics->Count(), 5);
  for (int t : {3, 4}) {
    const HelpTopicView v = LoadHelpTopic(*topics, engine, 1, t);
    const HelpSourceTopic& src = source_.topics.at(t);
    EXPECT_EQ(v.title, src.title);
    for (int i = 0; i < kHelpLineCount; ++i) {
      // Lines past the end of the source must read as empty, so the whole fixed array is compared.
      const std::string want = i < static_cast<int>(src.lines.size()) ? src.lines[i] : "";
      EXPECT_EQ(v.lines[i], want) << "topic " << t << " line " << i + 1;
    }
  }
  EXPECT_EQ(LoadHelpTopic(*topics, engine, 1, 3).LastLine(), 42);
  EXPECT_EQ(LoadHelpTopic(*topics, engine, 1, 4).LastLine(), 1);
  // Not a topic record: the empty topic.
  const HelpTopicView none = LoadHelpTopic(*topics, engine, 1, 5);
  EXPECT_EQ(none.title, "");
  EXPECT_FALSE(none.HasRelated());
  EXPECT_EQ(none.LastLine(), 0);
  EXPECT_EQ(ReadTopicList(*fs_, "/norvaprg.XDX"), (std::vector<int16_t>{0, 3, 4}));
}

TEST_F(HelpFilesTest, RebuildingReplacesTheOldSet) {
  Build("@topic 1 Old\n" + Lines(30, "old text ") + "@end\n@list 1\n");
  Build("@topic 1 New\nnew text\n@end\n@list 1\n");
  QrfeEngine engine(*fs_);
  ASSERT_EQ(engine.QrfeOpenReadOnly("/norvaprg", ".DAT", ".IDX", ".DST", kHelpMaxLen, true), 1);
  auto topics = HelpTopicFile::Open(*fs_, "/norvaprg.ndx");
  const HelpTopicView v = LoadHelpTopic(*topics, engine, 1, 1);
  EXPECT_EQ(v.lines[0], "new text");
  EXPECT_EQ(v.LastLine(), 1);
  // The first build had thirty lines, so leftovers would show up as a larger count.
  EXPECT_EQ(engine.EntryCount(), 2);  // header and one line: nothing left over
}

TEST_F(HelpFilesTest, TopicListPagesAndTrailingCompactTopics) {
  // 61 listed records (topics 1..61), then three compact topics.
  std::string text;
  for (int t = 1; t <= 64; ++t) {
    // Topic 2 has a title of the full 26 characters, to test the width of a cell.
    const std::string title = t == 2 ? std::string(26, 'W') : "T" + std::to_string(t);
    text += "@topic " + std::to_string(t) + " " + title + "\n";
    if (t > 61 || t == 10) text += "@compact\n";
    text += "@end\n";
  }
  text += "@list";
  for (int t = 1; t <= 64; ++t) text += " " + std::to_string(t);
  Build(text + "\n");
  auto topics = HelpTopicFile::Open(*fs_, "/norvaprg.ndx");
  const std::vector<int16_t> list = ReadTopicList(*fs_, "/norvaprg.XDX");
  // The three compact topics at the end come off, 64 - 3 = 61. Topic 10 is compact too, but
  // ordinary topics follow it.
  const int listed = ListedTopicCount(list, *topics);
  EXPECT_EQ(listed, 61);  // a compact topic inside the list stays

  // The last argument is the first record to show. Page one has no cell for going back, so 29
  // records and the MORE cell fill its 30 places.
  const TopicListPage p1 = MakeTopicListPage(list, *topics, listed, 1);
  ASSERT_EQ(p1.cells.size(), 30u);
  EXPECT_EQ(p1.cells[0], "  T1                        ");
  EXPECT_EQ(p1.cells[0].size(), 28u);
  EXPECT_EQ(p1.cells[1], "  " + std::string(26, 'W') + " ");  // longer than 28, not cut
  EXPECT_EQ(p1.records[28], 29);
  EXPECT_EQ(p1.cells[29], "  *---     MORE TOPICS     ---*");
  EXPECT_EQ(p1.records[29], TopicListPage::kMore);

  // Page one ended with record 29, so this one starts at 30. Both end cells are taken, which
  // leaves 28 places for records 30 to 57.
  const TopicListPage p2 = MakeTopicListPage(list, *topics, listed, 30);
  ASSERT_EQ(p2.cells.size(), 30u);
  EXPECT_EQ(p2.cells[0], "  *---  PREVIOUS  TOPICS  ---*");
  // The rule counts cells from 1, the vector from 0: index 1 is cell 2, and 30 + 2 - 2 = 30.
  EXPECT_EQ(p2.records[1], 30);  // cell k is record f + k - 2
  EXPECT_EQ(p2.records[28], 57);
  EXPECT_EQ(p2.records[29], TopicListPage::kMore);

  // Four records are left, so the page is short and has no MORE cell.
  const TopicListPage p3 = MakeTopicListPage(list, *topics, listed, 58);
  EXPECT_EQ(p3.records, (std::vector<int>{TopicListPage::kPrevious, 58, 59, 60, 61}));

  // A list of compact topics alone still lists its first record.
  Build("@topic 1 A\n@compact\n@end\n@topic 2 B\n@compact\n@end\n@list 1 2\n");
  auto compactOnly = HelpTopicFile::Open(*fs_, "/norvaprg.ndx");
  // Taking off the compact topics at the end would leave 0 here; the count stops at 1.
  EXPECT_EQ(ListedTopicCount(ReadTopicList(*fs_, "/norvaprg.XDX"), *compactOnly), 1);
}

TEST(HelpScrollTest, NavigationKeys) {
  struct Case {
    int last, first, key, want;
  };
  // Ten lines are in view, so the top line goes no further than last - 9, or 33 for 42 lines, and
  // stays at 1 for ten lines or fewer. A page key moves ten lines if that stays in range and one
  // line otherwise: from 15 PgUp gives 5, from 5 it gives 4; from 30 PgDn gives 31.
  const Case cases[] = {
      {42, 1, key::kPgDn, 11},   {42, 1, key::kEnd, 33},      {42, 5, key::kPgUp, 4},
      {42, 15, key::kPgUp, 5},   {42, 30, key::kPgDn, 31},    {42, 33, key::kPgDn, 33},
      {42, 33, key::kDown, 33},  {42, 32, key::kDown, 33},    {42, 1, key::kUp, 1},
      {42, 9, key::kHome, 1},    {10, 1, key::kDown, 1},      {10, 1, key::kPgDn, 1},
      {10, 1, key::kEnd, 1},     {11, 1, key::kEnd, 2},       {0, 1, key::kEnd, 1},
      {42, 7, key::kMouseUp, 6}, {42, 7, key::kMouseDown, 8},
  };
  for (const Case& c : cases) {
    // HelpScroll takes the first line before the last, the reverse of the order in Case.
    HelpScroll s{c.first, c.last};
    // True means that the key is a scrolling key, even where the position cannot change, as with
    // Down at 33.
    EXPECT_TRUE(s.Apply(c.key));
    EXPECT_EQ(s.first, c.want) << "last " << c.last << " first " << c.first << " key " << c.key;
  }
  HelpScroll s{1, 42};
  EXPECT_FALSE(s.Apply(key::kEnter));
  EXPECT_FALSE(s.Apply(key::kF1));
}

TEST(HelpScrollTest, StripAndPositionMark) {
  struct Case {
    int last, first;
    std::string strip;
    int mark;
  };
  const std::string shade(1, '\xB0'), up(1, '\x1E'), down(1, '\x1F');
  auto rep = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += shade;
    return s;
  };
  // The up arrow appears once the top line is past 1, the down arrow while lines remain below. The
  // cases agree with P as the top line in percent of the last possible one, fraction dropped: 20 *
  // 100 / 33 = 60. The mark fits (P - 1) / 10, so 60 gives 5 and 63 gives 6.
  const Case cases[] = {
      {10, 1, rep(10), 9},  // all of it visible
      {0, 1, rep(10), 9},
      {42, 1, rep(9) + down, 0},        // P = 3
      {42, 4, up + rep(8) + down, 1},   // P = 12
      {42, 33, up + rep(9), 9},         // P = 100
      {42, 20, up + rep(8) + down, 5},  // P = 60
      {42, 21, up + rep(8) + down, 6},  // P = 63
      {20, 2, up + rep(8) + down, 1},   // P = 18
  };
  for (const Case& c : cases) {
    const HelpScroll s{c.first, c.last};
    EXPECT_EQ(s.Strip(), c.strip) << c.last << " " << c.first;
    EXPECT_EQ(s.MarkOffset(), c.mark) << c.last << " " << c.first;
  }
}

// The shipped help files, as the build made them, against their source.
TEST(ShippedHelpTest, BuiltFilesMatchTheSource) {
  // Both collect over the seven texts, since a topic in one may relate to a topic in another.
  HelpSource source;
  std::vector<std::string> errors;
  for (const char* name :
       {"general", "startup", "dbprog", "form", "printer", "maintenance", "list"}) {
    const std::string path = std::string(NORVA_HELP_TEXTS_DIR) + "/" + name + ".hlp";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    // The path goes in as the name, so a complaint points to the right text.
    ParseHelpSource(text.str(), path, &source, &errors);
  }
  CheckHelpSource(source, {kAllTopics.begin(), kAllTopics.end()}, &errors);
  ASSERT_TRUE(errors.empty()) << errors[0];

  FileSystem& fs = *PosixFileSystem();
  const std::string stem = std::string(NORVA_PROGRAM_DIR) + "/norvaprg";
  QrfeEngine engine(fs);
  ASSERT_EQ(engine.QrfeOpenReadOnly(stem, ".DAT", ".IDX", ".DST", kHelpMaxLen, true), 1);
  auto topics = HelpTopicFile::Open(fs, stem + ".ndx");
  ASSERT_TRUE(topics);
  for (const auto& [number, src] : source.topics) {
    const HelpTopicView v = LoadHelpTopic(*topics, engine, 1, number);
    EXPECT_EQ(v.title, src.title);
    EXPECT_EQ(v.compact, src.compact) << number;
    for (size_t i = 0; i < src.lines.size(); ++i) {
      EXPECT_EQ(v.lines[i], src.lines[i]) << "topic " << number << " line " << i + 1;
    }
  }
  // Every listed topic (the trailing warnings aside) has a title in the list.
  const std::vector<int16_t> list = ReadTopicList(fs, stem + ".XDX");
  // One more than the source's list, for the leading 0.
  EXPECT_EQ(list.size(), source.list.size() + 1);
  EXPECT_GT(ListedTopicCount(list, *topics), 29);  // more than one page
}

}  // namespace
}  // namespace norva
