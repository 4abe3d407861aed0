// The rules of single rows: condition codes, printing texts, money, the
// issue and artist rows, creator rows and the description limit.
#include "export/rows.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "export/creator_rows.h"
#include "export/description.h"
#include "tests/export/export_fixture.h"

namespace norva {
namespace {

TEST(ExportRowsTest, ConditionCodes) {
  const struct {
    uint8_t grade;
    std::string_view code;
  } cases[] = {{1, "MT"},  {2, "NM"},  {3, "VF"}, {4, "VF"},  {5, "FN"},  {6, "FN"},
               {7, "VG"},  {8, "VG"},  {9, "GD"}, {10, "GD"}, {11, "FR"}, {12, "FR"},
               {13, "PR"}, {14, "CL"}, {0, "VF"}, {15, "VF"}, {255, "VF"}};
  for (const auto& c : cases) EXPECT_EQ(ExportConditionCode(c.grade), c.code) << int{c.grade};
}

TEST(ExportRowsTest, PrintingTexts) {
  const struct {
    std::string_view type;
    std::string_view text;
    bool known;
  } cases[] = {{"", "", true},
               {"1ST PRT", "1st print", true},
               {"2ND PRT", "2nd print", true},
               {"3RD PRT", "3rd print", true},
               {"4TH PRT", "4th print", true},
               {"5TH PRT", "5th print", true},
               {"1st prt", "", false},
               {"6TH PRT", "", false},
               {"1ST PR", "", false},
               {"1ST PRTS", "", false},
               {"0ST PRT", "", false},
               {"2ST PRT", "", false},
               {"ANNUAL", "", false}};
  for (const auto& c : cases) {
    bool known = !c.known;
    EXPECT_EQ(PrintingText(c.type, &known), c.text) << c.type;
    EXPECT_EQ(known, c.known) << c.type;
  }
}

TEST(ExportRowsTest, MoneyHasTwoDecimalsAndAWidth) {
  const struct {
    double value;
    std::string plain;
    std::string nine;
  } cases[] = {{0, "0.00", "     0.00"},
               {3.5, "3.50", "     3.50"},
               {10, "10.00", "    10.00"},
               {99999.99, "99999.99", " 99999.99"},
               {1.125, "1.13", "     1.13"},  // half a cent goes up
               {123456789.5, "123456789.50", "123456789.50"}};
  for (const auto& c : cases) {
    EXPECT_EQ(MoneyText(c.value), c.plain);
    std::string out = "x";
    AppendMoneyWidth(out, c.value, 9);
    EXPECT_EQ(out, "x" + c.nine);
  }
}

// The issues row writes stored amounts without a double: every exponent
// around the field's range, both signs, zero's several forms, exact halves of
// a cent and random mantissas give the text the double gives.
TEST(ExportRowsTest, StoredAmountsInTheRowAsTheirValue) {
  std::mt19937_64 random(2007);
  std::vector<std::array<uint8_t, 6>> amounts = {{0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 0x85}};
  for (int exponent = 80; exponent <= 175; ++exponent)
    for (int k = 0; k < 40; ++k) {
      const uint64_t bits = k == 0 ? 0 : k == 1 ? 0x7fffffffff : random();
      for (uint8_t sign : {uint8_t{0}, uint8_t{0x80}})
        amounts.push_back({static_cast<uint8_t>(exponent), static_cast<uint8_t>(bits),
                           static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                           static_cast<uint8_t>(bits >> 24),
                           static_cast<uint8_t>(((bits >> 32) & 0x7f) | sign)});
    }
  for (double half : {0.125, 1.125, 2.375, 0.005, 1234.565, 0.015625})
    amounts.push_back(Real48::FromDouble(half).bytes());
  for (const auto& raw : amounts) {
    IssueEntry e = test::MakeEntry("", 1, 3, 1, 0, 0);
    e.cost = Real48(raw);
    e.value = Real48(raw);
    const double v = e.cost.ToDouble();
    std::string want = "7,1,\"\",\"NM\", , ,";
    AppendMoneyWidth(want, v, 9);
    want += ',';
    AppendMoneyWidth(want, v, 9);
    want += ",1, , ,\"\"";
    std::string row;
    AppendIssueRow(row, 7, e, "", "NM", "");
    ASSERT_EQ(row, want) << v;
  }
}

TEST(ExportRowsTest, IssueAndArtistRows) {
  // A first printing of issue 12 of title 2007, grade 2, cost 3.50, value
  // 10, one copy, comment SIGNED: twelve fields.
  IssueEntry e = test::MakeEntry("1ST PRT", 12, 2, 1, 3.50, 10.00, "SIGNED");
  std::string row;
  AppendIssueRow(row, 2007, e, "1st print", "NM", "SIGNED");
  EXPECT_EQ(row, "2007,12,\"1st print\",\"NM\", , ,     3.50,    10.00,1, , ,\"SIGNED\"");

  const struct {
    CreatorMarks marks;
    std::string_view fields;
  } cases[] = {{{true, false, false, false}, ",X,X, , , "},
               {{false, true, false, false}, ", , ,X, , "},
               {{false, false, true, false}, ", , , ,X, "},
               {{false, false, false, true}, ", , , , ,X"},
               {{true, false, false, true}, ",X,X, , ,X"}};
  for (const auto& c : cases) {
    row.clear();
    AppendArtistRow(row, 7, 3, "", "Kirby, \"Jack\"", c.marks);
    EXPECT_EQ(row, "7,3,\"\",\"Kirby, \"Jack\"\"" + std::string(c.fields) + ", , , ");
  }
}

TEST(ExportRowsTest, ReportLines) {
  IssueEntry e = test::MakeEntry("2ND", 12, 2, 3, 1.5, 20.25);
  EXPECT_EQ(CheckLine("BETA", e), "ERRORS.TXT---------> check: BETA  2ND #12");
  EXPECT_EQ(MoneyLine(e), "                            cost:1.50  value:20.25  qty:3");
  EXPECT_EQ(TypeErrorFileLine("BETA", e), "TYPE FIELD: BETA  2ND #12");
}

class CreatorRowsTest : public ::testing::Test {
 protected:
  CreatorRowsTest() : list_(ExportCreatorSetup()) {
    list_.Add(10, "Adams, Neal");
    list_.Add(11, "Byrne, John");
    list_.Add(1000, "Byrne, John");
    lookup_ = std::make_unique<CreatorLookup>(list_);
  }
  // Rows in use, as "name:WCPI" with the marks set.
  std::vector<std::string> Rows(std::array<uint16_t, kCreatorSlots> creators) {
    IssueEntry e;
    e.creators = creators;
    std::vector<std::string> out;
    CreatorRows rows = BuildCreatorRows(e, *lookup_);
    size_t used = kCreatorSlots;
    while (used > 0 && rows[used - 1].name.empty() && !rows[used - 1].marks.writer &&
           !rows[used - 1].marks.cover && !rows[used - 1].marks.pencils &&
           !rows[used - 1].marks.inks)
      --used;
    for (size_t i = 0; i < used; ++i) {
      const CreatorRow& r = rows[i];
      std::string s = std::string(r.name) + ":";
      s += r.marks.writer ? 'W' : '-';
      s += r.marks.cover ? 'C' : '-';
      s += r.marks.pencils ? 'P' : '-';
      s += r.marks.inks ? 'I' : '-';
      out.push_back(s);
    }
    return out;
  }
  CreatorNameList list_;
  std::unique_ptr<CreatorLookup> lookup_;
};

TEST_F(CreatorRowsTest, RowsAndMarks) {
  using V = std::vector<std::string>;
  // A writer who is also inker 1: one row with both marks.
  EXPECT_EQ(Rows({10, 0, 0, 0, 0, 10, 0}), (V{"Adams, Neal:W--I"}));
  // A cover artist alone: row 1 stays in use and empty.
  EXPECT_EQ(Rows({0, 11, 0, 0, 0, 0, 0}), (V{":----", "Byrne, John:-C--"}));
  // Every credit of one creator on one row; another number with the same
  // name joins it too.
  EXPECT_EQ(Rows({11, 11, 1000, 11, 0, 11, 0}), (V{"Byrne, John:WCPI"}));
  EXPECT_EQ(Rows({10, 11, 0, 10, 0, 11, 0}), (V{"Adams, Neal:W-P-", "Byrne, John:-C-I"}));
  // A number neither file holds gives an empty name, never written.
  EXPECT_EQ(Rows({10, 999, 0, 0, 0, 0, 0}), (V{"Adams, Neal:W---", ":-C--"}));
  // The fixed entries are never found.
  EXPECT_EQ(lookup_->LookupCreatorName(1), "");
  EXPECT_EQ(lookup_->LookupCreatorName(2), "");
  EXPECT_EQ(lookup_->LookupCreatorName(1000), "Byrne, John");
}

TEST(ExportDescriptionTest, QuotesAndTheLimit) {
  using test::Chars;
  const struct {
    std::vector<std::string> lines;
    bool truncated;
    std::vector<size_t> cutLengths;  // of the six lines as exported
  } cases[] = {
      {{Chars(60, 'A'), Chars(60, 'B'), Chars(60, 'C'), Chars(20, 'D')},
       false,
       {60, 60, 60, 20, 0, 0}},
      {{Chars(40, 'A'), Chars(40, 'B'), Chars(40, 'C'), Chars(40, 'D'), Chars(40, 'E'), "F"},
       true,
       {40, 40, 40, 40, 0, 0}},
      // The cut to 53 leaves 233: the last line that is not empty gives up
      // the rest.
      {{Chars(60, 'A'), Chars(60, 'B'), Chars(60, 'C'), Chars(60, 'D')},
       true,
       {60, 60, 60, 20, 0, 0}},
      {{Chars(60, 'A'), Chars(60, 'B'), Chars(60, 'C'), Chars(21, 'D')},
       true,
       {60, 60, 60, 20, 0, 0}},
      {{Chars(60, 'A'), Chars(60, 'B'), Chars(60, 'C'), "", Chars(60, 'E')},
       true,
       {60, 60, 60, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    DescriptionLines stored;
    for (size_t i = 0; i < c.lines.size(); ++i) stored[i].Assign(c.lines[i]);
    const ExportDescription d = PrepareDescription(stored);
    EXPECT_EQ(d.truncated, c.truncated);
    std::string joined;
    for (size_t i = 0; i < kDescriptionLines; ++i) {
      EXPECT_EQ(d.lines[i], i < c.lines.size() ? c.lines[i] : "") << i;
      joined += d.lines[i].substr(0, c.cutLengths[i]);
    }
    EXPECT_EQ(d.joined, joined);
  }
  DescriptionLines quoted;
  quoted[0].Assign("A \"GREAT\" RUN");
  quoted[2].Assign("\"");
  const ExportDescription d = PrepareDescription(quoted);
  EXPECT_EQ(d.lines[0], "A 'GREAT' RUN");
  EXPECT_EQ(d.joined, "A 'GREAT' RUN'");
}

}  // namespace
}  // namespace norva
