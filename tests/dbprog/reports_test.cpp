/*
 * Compares report texts line by line, first for titles built in memory, then for a data directory
 * on an in-memory file system. The collection reports ask a ReportSource for its titles, have
 * entries loaded where they need them and pass finished lines to a LineSink, which Collect joins
 * into one string. FakeSource serves the layout tests, while StoreReportTest writes records
 * through the store and reads them back with StoreReportSource. The last tests cover the file
 * writer, which must keep the old report until the new one is complete, and the check of a typed
 * file name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dbprog/report_lines.h"
#include "dbprog/report_output.h"
#include "dbprog/report_source.h"
#include "store/fault_fs.h"
#include "store/issue_list.h"
#include "store/record_file.h"
#include "store/runtime_error.h"
#include "store/title_directory.h"
#include "tests/dbprog/inventory_fixture.h"

namespace norva {
namespace {

// The position in creators is the role: slot 0 is the writer, 1 and 2 both the cover artist, 3 the
// penciller and 6 the inker. A slot holding 0 credits nobody.
ReportEntry Entry(std::string type, uint16_t issue, double cost, double value, uint8_t cond,
                  uint8_t qty, std::string comment = "", std::array<uint16_t, 7> creators = {}) {
  ReportEntry e;
  e.type = std::move(type);
  e.issueNumber = issue;
  e.cost = cost;
  e.value = value;
  e.condition = cond;
  e.quantity = qty;
  e.comment = std::move(comment);
  e.creators = creators;
  return e;
}

// Hands out titles without entries and fills them only on request, as the
// store-backed source does.
class FakeSource : public ReportSource {
 public:
  explicit FakeSource(std::vector<ReportTitle> titles) : titles_(std::move(titles)) {}
  std::vector<ReportTitle> Titles() override {
    // Clearing a copy keeps the full titles for LoadEntries and for further reports from the same
    // source. A report that forgot to load a title would show it without entries and fail its
    // test.
    std::vector<ReportTitle> out = titles_;
    for (ReportTitle& t : out) {
      t.entries.clear();
      t.description.clear();
    }
    return out;
  }
  void LoadEntries(ReportTitle& title) override {
    for (const ReportTitle& t : titles_) {
      // Titles are matched by number alone, so the titles given to one FakeSource need different
      // numbers.
      if (t.number == title.number) {
        title.entries = t.entries;
        title.description = t.description;
      }
    }
  }

 private:
  std::vector<ReportTitle> titles_;
};

std::string Collect(const std::function<void(const LineSink&)>& report) {
  std::string text;
  // The sink receives lines without a line end. Adding one here makes an empty line visible in the
  // expected text and shows where each line stops.
  report([&](std::string_view line) {
    text += line;
    text += '\n';
  });
  return text;
}

// Two titles, one with gaps in two types and credits, one without gaps.
std::vector<ReportTitle> Fixture() {
  ReportTitle a;
  a.number = 2;
  a.name = "AMAZING TALES";
  a.copies = 6;
  // The totals differ on purpose from the sums over the entries, which are 2 + 3 x 1.50 + 3 + 3.50
  // = 13.00 for cost and 27.00 for value. The title list must print 14.50 and 31.00, the figures
  // of the title, and the report on one title 13.00 and 27.00, so a mix-up of the two shows.
  a.totalCost = 14.5;
  a.totalValue = 31.0;
  a.description = {"First series.", "", "Bought at the 1990 fair."};
  // ANNUAL 4 has quantity 0. It adds nothing to copies or money, yet it counts as held when gaps
  // are sought, which gives ANNUAL the gap 2-3.
  a.entries = {
      Entry("1ST PRT", 1, 2.0, 5.0, 2, 1, "", {9, 0, 0, 9, 0, 0, 0}),
      Entry("1ST PRT", 3, 1.5, 4.0, 4, 3, "spine roll"),
      Entry("1ST PRT", 7, 3.0, 6.0, 14, 1, "", {0, 9, 9, 0, 0, 4, 0}),
      Entry("ANNUAL", 1, 3.5, 4.0, 1, 1),
      Entry("ANNUAL", 4, 0, 0, 2, 0),
  };
  ReportTitle b;
  b.number = 1;
  b.name = "ZERO HOUR";
  b.copies = 2;
  b.totalCost = 10.0;
  b.totalValue = 7.5;
  b.entries = {Entry("", 5, 5.0, 3.75, 6, 2, "", {0, 0, 0, 0, 0, 0, 9})};
  return {a, b};
}

TEST(ReportLinesTest, SummaryLineFollowsTheEditRoutineLayout) {
  // The cases cover the edges of the layout. A quantity of 1 shows no count, and 255 fills its
  // column right up to the grade. Condition 0 prints ERR. 0.125 is exact in binary and prints as
  // $0.12, the even neighbour. The comment starts at column 45, which leaves 36 of its 60
  // characters.
  struct Case {
    ReportEntry entry;
    std::string expected;
  } cases[] = {
      {Entry("1ST PRT", 4, 1.5, 3.25, 2, 1), "1ST PRT     4     $1.50/    $3.25  NM"},
      {Entry("AN", 12, 99999.99, 0.125, 4, 3, "signed"),
       "     AN    12 $99999.99/    $0.12  VF (x3)  signed"},
      {Entry("X", 9999, 0, 0, 0, 255), "      X  9999     $0.00/    $0.00  ERR(x255)"},
      {Entry("2ND PRT", 1, 1, 1, 1, 1, std::string(60, 'c')),
       "2ND PRT     1     $1.00/    $1.00  MNT      " + std::string(36, 'c')},
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    // EntrySummaryLine fills its line to 80 columns; the cases are written without the trailing
    // blanks and get them here.
    expected.resize(80, ' ');
    EXPECT_EQ(EntrySummaryLine(c.entry), expected);
  }
}

TEST(ReportLinesTest, MissingRangesListOnlyGapsBetweenLowestAndHighest) {
  // The input may be unsorted and hold duplicates: 9, 3, 3, 1 leaves the gaps 2 and 4-8. Fewer
  // than two different numbers have nothing between them. The pair 65535 and 65533 sits at the top
  // of the 16-bit range, where a count that steps past the highest number would wrap to 0.
  struct Case {
    std::vector<uint16_t> held;
    std::string expected;
  } cases[] = {
      {{3, 7, 8, 10}, "4-6, 9"},
      {{1, 2, 3}, ""},
      {{5}, ""},
      {{}, ""},
      {{9, 3, 3, 1}, "2, 4-8"},
      {{0, 9999}, "1-9998"},
      {{65535, 65533}, "65534"},
  };
  for (const Case& c : cases) EXPECT_EQ(MissingIssueRanges(c.held), c.expected);
}

TEST(ReportLinesTest, CreatorRolesNameEachRoleOnce) {
  // Creator 5 stands in slots 0, 1, 2 and 6. Slots 1 and 2 are the same role, so four slots give
  // three names.
  const ReportEntry e = Entry("A", 1, 0, 0, 1, 1, "", {5, 5, 5, 7, 0, 0, 5});
  EXPECT_EQ(CreatorRoles(e, 5), "Writer, Cover artist, Inker");
  EXPECT_EQ(CreatorRoles(e, 7), "Penciller");
  EXPECT_EQ(CreatorRoles(e, 8), "");
  // 0 marks an empty slot and is no creator, so it gets no roles although two slots hold it.
  EXPECT_EQ(CreatorRoles(e, 0), "");
}

TEST(ReportLinesTest, MoneyRoundsToTheCentAndSignsLosses) {
  EXPECT_EQ(FormatMoney(0), "0.00");
  // Just above the half cent, so it rounds up. 2.675 itself is stored slightly below the half and
  // would not test this.
  EXPECT_EQ(FormatMoney(2.675000001), "2.68");
  // A loss that rounds to nothing must not show as -0.00.
  EXPECT_EQ(FormatMoney(-0.004), "0.00");
  EXPECT_EQ(FormatMoney(-12.5), "-12.50");
  EXPECT_EQ(FormatMoney(1234567.891), "1234567.89");
}

TEST(ReportLinesTest, TitleListShowsEachTitleAndTheCollectionTotals) {
  FakeSource source(Fixture());
  // Gain is value less cost, so ZERO HOUR shows 7.50 - 10.00 = -2.50. The last line adds up the
  // totals kept with the titles.
  EXPECT_EQ(Collect([&](const LineSink& out) { TitleListReport(source, out); }),
            "TITLE LIST\n"
            "\n"
            "TITLE                                    COPIES       COST      VALUE  GAIN/LOSS\n"
            "---------------------------------------- ------ ---------- ---------- ----------\n"
            "AMAZING TALES                                 6      14.50      31.00      16.50\n"
            "ZERO HOUR                                     2      10.00       7.50      -2.50\n"
            "---------------------------------------- ------ ---------- ---------- ----------\n"
            "COLLECTION TOTALS, 2 TITLES                   8      24.50      38.50      14.00\n");
}

TEST(ReportLinesTest, FiguresWiderThanTheirColumnsKeepEveryDigit) {
  // 255 copies at the highest price a field takes.
  FakeSource source({ReportTitle{1, std::string(40, 'W'), 255, 25499997.45, 25500000, {}, {}}});
  std::vector<std::string> lines;
  TitleListReport(source, [&](std::string_view line) { lines.emplace_back(line); });
  // Heading, blank, column line and rule come first, so the title is lines[4] and the totals,
  // after a second rule, are lines[6].
  ASSERT_EQ(lines.size(), 7u);
  // 25499997.45 takes 11 characters in a column of 10. The line grows and the columns after it
  // move right; no digit is dropped.
  EXPECT_EQ(lines[4], std::string(40, 'W') + "    255 25499997.45 25500000.00       2.55");
  EXPECT_EQ(lines[6],
            "COLLECTION TOTALS, 1 TITLE                  255 25499997.45 25500000.00"
            "       2.55");
}

TEST(ReportLinesTest, TitleEntriesShowDescriptionSummaryLinesAndFigures) {
  std::vector<ReportTitle> titles = Fixture();
  // The empty description line is left out, trailing blanks are cut, and the last line is summed
  // from the entries, each price times its quantity.
  EXPECT_EQ(Collect([&](const LineSink& out) { TitleEntriesReport(titles[0], out); }),
            "TITLE: AMAZING TALES\n"
            "  First series.\n"
            "  Bought at the 1990 fair.\n"
            "\n"
            "   TYPE ISSUE      COST/    VALUE  COND     COMMENT\n"
            "1ST PRT     1     $2.00/    $5.00  NM\n"
            "1ST PRT     3     $1.50/    $4.00  VF (x3)  spine roll\n"
            "1ST PRT     7     $3.00/    $6.00  CL\n"
            " ANNUAL     1     $3.50/    $4.00  MNT\n"
            " ANNUAL     4     $0.00/    $0.00  NM\n"
            "\n"
            "COPIES: 6  COST: 13.00  VALUE: 27.00  GAIN/LOSS: 14.00\n");
}

TEST(ReportLinesTest, FilesAndPaperShowTheWholeCommentTheViewerCutsIt) {
  const std::string comment = "Signed by the whole team at the 1990 fair, certificate kept";
  ASSERT_EQ(comment.size(), 59u);
  ReportTitle t{3, "LONG", 1, 2, 5, {}, {Entry("REG", 12, 2.0, 5.0, 2, 1, comment)}};
  // These figures are 44 characters long, which leaves 80 - 44 = 36 for the comment on the screen.
  const std::string figures = "    REG    12     $2.00/    $5.00  NM       ";
  struct {
    ReportLayout layout;
    std::string line;
  } cases[] = {{ReportLayout::kScreen, figures + comment.substr(0, 36)},
               {ReportLayout::kWhole, figures + comment}};
  for (const auto& c : cases) {
    EXPECT_EQ(EntryReportLine(t.entries[0], c.layout), c.line);
    const std::string entries =
        Collect([&](const LineSink& out) { TitleEntriesReport(t, out, c.layout); });
    // The line ends on both sides make the search fail if a whole comment is cut or a cut one runs
    // on.
    EXPECT_NE(entries.find("\n" + c.line + "\n"), std::string::npos) << entries;
    FakeSource source({t});
    const std::string inventory =
        Collect([&](const LineSink& out) { InventoryReport(source, out, c.layout); });
    EXPECT_NE(inventory.find("\n" + c.line + "\n"), std::string::npos) << inventory;
  }
}

TEST(ReportLinesTest, InventoryGoesTitleByTitleAndEndsWithTotals) {
  std::vector<ReportTitle> titles = Fixture();
  // The title still says 6 copies at 14.50, but only one entry is left. The inventory counts
  // entries, so its totals are 1 + 2 + 0 = 3 copies, 2.00 + 10.00 = 12.00 cost and 5.00 + 7.50 =
  // 12.50 value.
  titles[0].entries.resize(1);
  titles[0].description.clear();
  titles.push_back(ReportTitle{7, "EMPTY", 0, 0, 0, {}, {}});
  FakeSource source(titles);
  EXPECT_EQ(Collect([&](const LineSink& out) { InventoryReport(source, out); }),
            "INVENTORY\n"
            "\n"
            "TITLE: AMAZING TALES\n"
            "\n"
            "   TYPE ISSUE      COST/    VALUE  COND     COMMENT\n"
            "1ST PRT     1     $2.00/    $5.00  NM\n"
            "\n"
            "COPIES: 1  COST: 2.00  VALUE: 5.00  GAIN/LOSS: 3.00\n"
            "\n"
            "TITLE: ZERO HOUR\n"
            "\n"
            "   TYPE ISSUE      COST/    VALUE  COND     COMMENT\n"
            "            5     $5.00/    $3.75  FN (x2)\n"
            "\n"
            "COPIES: 2  COST: 10.00  VALUE: 7.50  GAIN/LOSS: -2.50\n"
            "\n"
            "TITLE: EMPTY\n"
            "\n"
            "  (no entries)\n"
            "\n"
            "                                         COPIES       COST      VALUE  GAIN/LOSS\n"
            "COLLECTION TOTALS, 3 TITLES                   3      12.00      12.50       0.50\n");
}

TEST(ReportLinesTest, MissingIssuesListGapsPerTypeAndSkipCompleteTitles) {
  FakeSource source(Fixture());
  // 1ST PRT holds 1, 3 and 7, hence 2 and 4-6. ZERO HOUR holds a single issue, has no gap and is
  // not named at all.
  EXPECT_EQ(Collect([&](const LineSink& out) { MissingIssuesReport(source, out); }),
            "MISSING ISSUES\n"
            "\n"
            "AMAZING TALES\n"
            "  1ST PRT 2, 4-6\n"
            "  ANNUAL  2-3\n"
            "\n");

  // A chain written out of display order can load one type in several runs.
  ReportTitle mixed{1, "MIXED", 0, 0, 0, {}, {}};
  // Each run here is a single issue, so a search run by run would find no gap. Gathered by type,
  // ANNUAL holds 1, 2 and 4 and lacks 3. The types come out in sorted order, not in the order they
  // were loaded.
  for (auto [type, issue] :
       {std::pair{"ANNUAL", 1}, {"1ST PRT", 1}, {"ANNUAL", 4}, {"1ST PRT", 3}, {"ANNUAL", 2}}) {
    mixed.entries.push_back(Entry(type, static_cast<uint16_t>(issue), 0, 0, 1, 1));
  }
  FakeSource scattered({mixed});
  EXPECT_EQ(Collect([&](const LineSink& out) { MissingIssuesReport(scattered, out); }),
            "MISSING ISSUES\n\nMIXED\n  1ST PRT 2\n  ANNUAL  3\n\n");

  // Issues without a type have a label of their own.
  ReportTitle untyped{1, "UNTYPED", 0, 0, 0, {}, {}};
  // The empty type sorts first and keeps its own gaps, apart from those of REG.
  for (auto [type, issue] : {std::pair{"", 1}, {"", 4}, {"REG", 1}, {"REG", 3}}) {
    untyped.entries.push_back(Entry(type, static_cast<uint16_t>(issue), 0, 0, 1, 1));
  }
  FakeSource noType({untyped});
  EXPECT_EQ(Collect([&](const LineSink& out) { MissingIssuesReport(noType, out); }),
            "MISSING ISSUES\n\nUNTYPED\n  (none)  2-3\n  REG     2\n\n");

  FakeSource complete({ReportTitle{1, "ZERO HOUR", 0, 0, 0, {}, {Entry("A", 1, 0, 0, 1, 1)}}});
  EXPECT_EQ(Collect([&](const LineSink& out) { MissingIssuesReport(complete, out); }),
            "MISSING ISSUES\n\nNo issues are missing.\n");
}

TEST(ReportLinesTest, LongGapListsWrapBetweenRanges) {
  ReportTitle t{1, "T", 0, 0, 0, {}, {}};
  // The odd numbers from 1 to 81 leave 40 gaps of one issue each, 2 to 80. The first two lines end
  // at 77 characters; one more number with its comma would make 81. Further lines are indented to
  // the column where the first range starts.
  for (uint16_t n = 1; n <= 81; n += 2) t.entries.push_back(Entry("1ST PRT", n, 0, 0, 1, 1));
  FakeSource source({t});
  EXPECT_EQ(Collect([&](const LineSink& out) { MissingIssuesReport(source, out); }),
            "MISSING ISSUES\n"
            "\n"
            "T\n"
            "  1ST PRT 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36,\n"
            "          38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70,\n"
            "          72, 74, 76, 78, 80\n"
            "\n");
}

TEST(ReportLinesTest, CreatorReportListsEveryCreditWithTheRole) {
  FakeSource source(Fixture());
  // The closing count is of entries, not of roles: the first entry credits creator 9 twice and
  // still counts once. ANNUAL entries do not credit the creator and are left out.
  EXPECT_EQ(Collect([&](const LineSink& out) { CreatorReport(source, 9, "Ann Lee", out); }),
            "CREATOR: Ann Lee\n"
            "\n"
            "AMAZING TALES\n"
            "  1ST PRT     1  Writer, Penciller\n"
            "  1ST PRT     7  Cover artist\n"
            "\n"
            "ZERO HOUR\n"
            "              5  Inker\n"
            "\n"
            "3 ENTRIES\n");
  EXPECT_EQ(Collect([&](const LineSink& out) { CreatorReport(source, 3, "Bo Ray", out); }),
            "CREATOR: Bo Ray\n\nNo entries credit this creator.\n");
}

// A data directory on the in-memory file system, filled through the store's
// own writers, so the reports read what the programs write.
class StoreReportTest : public ::testing::Test {
 protected:
  // Both issue files must exist before a title is stored, so the constructor creates them.
  StoreReportTest() : paths_(*fs_, DriveMap{}, "/"), files_(paths_, "/data") {
    fs_->MakeDirectory("/data");
    for (auto [leaf, size] : {std::pair{kMain1File, IssueShortRecord::kSize},
                              std::pair{kMain2File, IssueFullRecord::kSize}}) {
      RecordFile f(*fs_, files_.HostPath(leaf), files_.DosName(leaf), size);
      std::vector<uint8_t> blank(size, 0);
      // The record is zero but for its last four bytes, which read as a signed 32-bit number give
      // -1, the value a title without entries has in firstShort and firstFull.
      for (size_t i = size - 4; i < size; ++i) blank[i] = 0xFF;
      f.OpenOrCreate(blank.data(), 1);
      f.Close();
    }
  }

  // The counterpart of Entry for the store, with counted strings and Real48 amounts. The writer
  // goes into slot 0, the role a report prints as Writer.
  static IssueEntry Stored(std::string_view type, uint16_t issue, double cost, double value,
                           uint8_t cond, uint8_t qty, std::string_view comment = "",
                           uint16_t writer = 0) {
    IssueEntry e;
    e.type = CountedString<7>(type);
    e.issueNumber = issue;
    e.cost = Real48::FromDouble(cost);
    e.value = Real48::FromDouble(value);
    e.condition = cond;
    e.quantity = qty;
    e.comment = CountedString<60>(comment);
    e.creators[0] = writer;
    return e;
  }

  void AddTitle(uint16_t number, std::string_view name, const std::vector<IssueEntry>& entries,
                bool keepApart = false) {
    test::StoreNewTitle(files_, inv_, number, name, entries, keepApart);
  }

  // Returns the bytes as they are, so carriage returns count in a comparison. It reads through fs_
  // itself and not through a FaultFileSystem, so an injected fault cannot touch the check.
  std::string FileText(const std::string& path) {
    std::unique_ptr<RandomFile> f;
    EXPECT_EQ(fs_->Open(path, OpenMode::kRead, &f), 0);
    uint64_t size = 0;
    f->Size(&size);
    std::string text(size, '\0');
    size_t got = 0;
    f->ReadAt(0, text.data(), size, &got);
    return text;
  }

  // The order of these members matters: paths_ is built on *fs_ and files_ on paths_, so each must
  // be constructed before the next one and destroyed after it.
  std::unique_ptr<FileSystem> fs_ = NewMemFileSystem();
  DosPaths paths_;
  DataFiles files_;
  Inventory inv_;
};

TEST_F(StoreReportTest, ReportsReadTitlesTotalsAndChainsFromTheFiles) {
  AddTitle(1, "ZORRO",
           {Stored("1ST PRT", 9, 2, 3, 2, 1), Stored("1ST PRT", 4, 1, 1, 2, 2),
            Stored("1ST PRT", 6, 1, 1, 3, 1, "creased", 12)});
  AddTitle(2, "ALIENS", {Stored("ANNUAL", 1, 5, 7.5, 1, 1)});
  RewriteDirectory(files_, inv_);

  // The program's own title and entries stay as they were.
  inv_.current.number = 1;
  // Makes ZORRO the title at work with its entries loaded. The reports below load chains too, and
  // the checks at the end show that they use storage of their own and not this list.
  LoadTitleIssues(files_, inv_);
  const size_t heldBefore = inv_.issues.size();

  StoreReportSource source(files_, inv_.directory, false);
  // ALIENS comes first although its number is higher: titles are listed by name. The total of
  // ZORRO weighs by quantity, 2 + 2 x 1 + 1 = 5.00.
  EXPECT_EQ(Collect([&](const LineSink& out) { TitleListReport(source, out); }),
            "TITLE LIST\n"
            "\n"
            "TITLE                                    COPIES       COST      VALUE  GAIN/LOSS\n"
            "---------------------------------------- ------ ---------- ---------- ----------\n"
            "ALIENS                                        1       5.00       7.50       2.50\n"
            "ZORRO                                         4       5.00       6.00       1.00\n"
            "---------------------------------------- ------ ---------- ---------- ----------\n"
            "COLLECTION TOTALS, 2 TITLES                   5      10.00      13.50       3.50\n");
  EXPECT_EQ(Collect([&](const LineSink& out) { MissingIssuesReport(source, out); }),
            "MISSING ISSUES\n"
            "\n"
            "ZORRO\n"
            "  1ST PRT 5, 7-8\n"
            "\n");
  EXPECT_EQ(Collect([&](const LineSink& out) { CreatorReport(source, 12, "Cy Dee", out); }),
            "CREATOR: Cy Dee\n\nZORRO\n  1ST PRT     6  Writer\n\n1 ENTRY\n");
  EXPECT_EQ(inv_.current.number, 1);
  EXPECT_EQ(inv_.issues.size(), heldBefore);
}

TEST_F(StoreReportTest, EntriesKeptApartAreListedAsTheDataDirectoryKeepsThem) {
  // Equal but for the cost: two entries in the keep-apart mode.
  AddTitle(1, "TWINS", {Stored("1ST PRT", 1, 1, 2, 2, 1), Stored("1ST PRT", 1, 3, 2, 2, 1)}, true);
  RewriteDirectory(files_, inv_);
  struct Case {
    bool keepApart;
    std::vector<std::string> lines;
  } cases[] = {
      {true, {"1ST PRT     1     $1.00/    $2.00  NM", "1ST PRT     1     $3.00/    $2.00  NM"}},
      {false, {"1ST PRT     1     $2.00/    $2.00  NM (x2)"}},
  };
  // Both cases read the same stored pair. With keepApart false the two are joined on loading:
  // quantity 1 + 1 = 2 and cost (1 + 3) / 2 = 2.00.
  for (const Case& c : cases) {
    StoreReportSource source(files_, inv_.directory, c.keepApart);
    ReportTitle title = source.Titles().at(0);
    source.LoadEntries(title);
    std::vector<std::string> lines;
    for (const ReportEntry& e : title.entries) {
      std::string line = EntrySummaryLine(e);
      // Cuts the blanks that fill the line to 80 columns.
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines) << c.keepApart;
  }
}

TEST_F(StoreReportTest, TitleWithoutWrittenTotalsListsZeroes) {
  TitleRecord t;
  t.titleNumber = 30;  // far behind the end of TITLE2.NRV
  t.name = CountedString<40>("NEW");
  // -1 in both links means that the title has no chain of entries.
  t.firstShort = -1;
  t.firstFull = -1;
  inv_.directory.InsertTitle(t);
  StoreReportSource source(files_, inv_.directory, false);
  const std::vector<ReportTitle> titles = source.Titles();
  ASSERT_EQ(titles.size(), 1u);
  // A title whose number lies past the end of the totals file is listed with zeroes; the read must
  // not raise an error.
  EXPECT_EQ(titles[0].copies, 0u);
  EXPECT_EQ(titles[0].totalValue, 0);
}

TEST_F(StoreReportTest, FileWriterWritesDosLines) {
  {
    ReportFileWriter w(*fs_, "/data/r.txt", "R.TXT");
    w.Line("TITLE LIST");
    w.Line("");
    // A byte above 127 must reach the file unchanged, as one byte and not converted to another
    // encoding.
    w.Line(std::string(3, '\xB0'));
    w.Close();
  }
  EXPECT_EQ(FileText("/data/r.txt"), "TITLE LIST\r\n\r\n\xB0\xB0\xB0\r\n");
}

TEST_F(StoreReportTest, FileWriterFailureIsARuntimeErrorAndKeepsTheOldFile) {
  {
    ReportFileWriter old(*fs_, "/data/r.txt", "R.TXT");
    old.Line("old report");
    old.Close();
  }
  {
    // Occupies the temporary name a writer for r.txt tries first. The writer must then neither
    // overwrite nor delete this file, but take another name, r.txt.new1.
    ReportFileWriter mine(*fs_, "/data/r.txt.new", "MINE");
    mine.Line("not a report");
    mine.Close();
  }
  FaultFileSystem faulty(*fs_);
  faulty.FailNth(FsCall::kWrite, 1, kErrWriteFailed);
  {
    ReportFileWriter w(faulty, "/data/r.txt", "R.TXT");
    // Stands outside the try block, so the failed write has to surface in Close and not here.
    w.Line("x");
    try {
      w.Close();
      FAIL() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(std::string(e.what()), "Runtime error 101 at write R.TXT");
    }
  }
  // A report that fails while its lines are made leaves the old file too.
  try {
    // Close is never reached; the destructor runs while the exception passes and has to drop the
    // unfinished report.
    ReportFileWriter w(*fs_, "/data/r.txt", "R.TXT");
    w.Line("half a report");
    throw RuntimeError(100, "read TITLE2.NRV");
  } catch (const RuntimeError&) {
  }
  EXPECT_EQ(FileText("/data/r.txt"), "old report\r\n");
  EXPECT_EQ(FileText("/data/r.txt.new"), "not a report\r\n");
  // The writer's own temporary file is gone after both failures, while the foreign r.txt.new is
  // still there.
  EXPECT_FALSE(fs_->Exists("/data/r.txt.new1"));
}

// A finished report takes the old file's place whether or not the file
// system swaps names; a failed rename leaves the old file, and no temporary
// file is left behind.
TEST_F(StoreReportTest, AFinishedReportReplacesTheOldFile) {
  struct NoSwap : ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    // Answers that swapping is not offered, which sends the writer to a plain rename.
    IoCode Exchange(const std::string&, const std::string&) override { return kIoNotOffered; }
  } noSwap(*fs_);
  struct Case {
    bool swaps;
    std::optional<FsCall> fails;  // the next such call, once the old file is there
    std::string error;
    std::string report;  // what r.txt then holds
    std::string left;    // and r.txt.new
  } cases[] = {
      {true, std::nullopt, "", "new\r\n", ""},
      {false, std::nullopt, "", "new\r\n", ""},
      {true, FsCall::kRename, "Runtime error 5 at rename R.TXT", "old\r\n", ""},
      {false, FsCall::kRename, "Runtime error 5 at rename R.TXT", "old\r\n", ""},
      // Swapped, but the old report could not be removed from the
      // temporary name.
      {true, FsCall::kRemove, "Runtime error 5 at remove R.TXT", "new\r\n", "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.swaps ? "swaps, " : "renames, ") + c.error);
    // Each case starts without either file, whatever the one before it left. A file that is not
    // there is no error here, so the results are ignored.
    fs_->Remove("/data/r.txt");
    fs_->Remove("/data/r.txt.new");
    FaultFileSystem faulty(c.swaps ? *fs_ : static_cast<FileSystem&>(noSwap));
    {
      ReportFileWriter old(faulty, "/data/r.txt", "R.TXT");
      old.Line("old");
      old.Close();
    }
    // The first writer goes through the same file system, so a fault armed earlier would hit the
    // old report and not the new one.
    if (c.fails) faulty.FailNth(*c.fails, 1, kErrAccessDenied);
    std::string error;
    try {
      ReportFileWriter w(faulty, "/data/r.txt", "R.TXT");
      w.Line("new");
      w.Close();
    } catch (const RuntimeError& e) {
      error = e.what();
    }
    // In the last case an error is reported although the new report is already in place, because
    // the old one is left under the temporary name.
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(FileText("/data/r.txt"), c.report);
    // A missing temporary file counts as an empty text, so "" in a case stands for nothing left.
    EXPECT_EQ(fs_->Exists("/data/r.txt.new") ? FileText("/data/r.txt.new") : "", c.left);
  }
}

TEST_F(StoreReportTest, TypedFileNamesAreCheckedBeforeWriting) {
  fs_->MakeDirectory("/data/sub");
  {
    ReportFileWriter w(*fs_, "/data/old.txt", "OLD");
    w.Close();
  }
  // Names match without regard to case, and a trailing slash names the directory. The .NRV
  // extension is refused even where no such file exists, and NORVAPRG with or without an
  // extension. norva.txt and nvx_expo.txt only resemble reserved names and pass.
  struct Case {
    std::string typed;
    ReportFileCheck expected;
  } cases[] = {
      {"/data/new.txt", ReportFileCheck::kNew},
      {"/DATA/OLD.TXT", ReportFileCheck::kExists},
      {"/data/sub", ReportFileCheck::kIsDirectory},
      {"/nowhere/x.txt", ReportFileCheck::kNoDirectory},
      {"/data/", ReportFileCheck::kIsDirectory},
      {"/DATA/TITLE1.NRV", ReportFileCheck::kReserved},
      {"/data/new.nrv", ReportFileCheck::kReserved},
      {"/data/NorvaPrg.DAT", ReportFileCheck::kReserved},
      {"/data/norva.txt", ReportFileCheck::kNew},
      {"/data/NORVAPRG", ReportFileCheck::kReserved},
      {"/data/nvxmenu", ReportFileCheck::kReserved},
      {"/data/nvx_expo.txt", ReportFileCheck::kNew},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckReportFileName(paths_, c.typed).check, c.expected) << c.typed;
  }
  // The path comes back in the spelling on disk, so writing to it replaces old.txt and does not
  // create a second file that differs only in case.
  EXPECT_EQ(CheckReportFileName(paths_, "/DATA/OLD.TXT").hostPath, "/data/old.txt");
}

}  // namespace
}  // namespace norva
