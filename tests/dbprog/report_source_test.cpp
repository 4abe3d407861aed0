// The store-backed source reads what the whole-collection reports need
// straight from the file blocks; each report must come out as it does from
// the entries LoadEntries loads.
#include "dbprog/report_source.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "dbprog/report_lines.h"
#include "dbprog/report_output.h"
#include "store/issue_list.h"
#include "store/runtime_error.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Full;
using testing::Short;
using testing::Title;

// The same titles and entries through LoadEntries alone, so that every
// report takes the default way there.
class ThroughLoadEntries : public ReportSource {
 public:
  explicit ThroughLoadEntries(ReportSource& source) : source_(source) {}
  std::vector<ReportTitle> Titles() override { return source_.Titles(); }
  void LoadEntries(ReportTitle& title) override { source_.LoadEntries(title); }

 private:
  ReportSource& source_;
};

std::string Text(const std::function<void(ReportOut&)>& report) {
  std::string text;
  const LineSink sink = [&](std::string_view line) {
    text += line;
    text += '\n';
  };
  SinkReportOut out(sink);
  report(out);
  return text;
}

IssueFullRecord Credited(uint16_t title, std::string_view type, uint16_t issue, int32_t next,
                         std::array<uint16_t, 7> creators, std::string_view comment = "") {
  IssueFullRecord r = Full(title, type, issue, next, comment);
  r.creators = creators;
  return r;
}

class StoreSourceTest : public testing::StoreTest {
 protected:
  void ExpectLikeLoadedEntries(const std::vector<TitleRecord>& titles,
                               const std::vector<uint16_t>& creators) {
    TitleDirectory dir;
    for (const TitleRecord& t : titles) dir.Append(t);
    for (bool keepApart : {false, true}) {
      SCOPED_TRACE(keepApart ? "kept apart" : "merged");
      StoreReportSource direct(files_, dir, keepApart);
      StoreReportSource loaded(files_, dir, keepApart);
      ThroughLoadEntries reference(loaded);
      auto both = [&](const std::function<void(ReportSource&, ReportOut&)>& report) {
        const std::string want = Text([&](ReportOut& o) { report(reference, o); });
        EXPECT_EQ(Text([&](ReportOut& o) { report(direct, o); }), want);
        return want;
      };
      for (ReportLayout layout : {ReportLayout::kScreen, ReportLayout::kWhole})
        both([&](ReportSource& s, ReportOut& o) { InventoryReport(s, o, layout); });
      missing_[keepApart] = both([&](ReportSource& s, ReportOut& o) { MissingIssuesReport(s, o); });
      credits_[keepApart].clear();
      for (uint16_t c : creators) {
        credits_[keepApart].push_back(
            both([&](ReportSource& s, ReportOut& o) { CreatorReport(s, c, "C", o); }));
      }
    }
  }
  // What each report printed, merged [0] and kept apart [1]; the credits
  // for each creator asked.
  std::string missing_[2];
  std::vector<std::string> credits_[2];
};

// Chains out of display order, rising runs appended without comparing,
// equal entries (a credited full one equal to a short one), records of
// other titles and deleted ones inside a chain, a chain that leads back
// into itself, and titles in plain key order whose full entries fall
// between their short ones, with comments, creators and odd conditions.
TEST_F(StoreSourceTest, ReportsReadFromTheBlocksAsFromTheLoadedEntries) {
  IssueShortRecord deleted = Short(1, "*DELETE", 3, 6);
  std::vector<IssueShortRecord> m1 = {
      Short(1, "B", 1, 1),     // 0
      Short(1, "A", 5, 2),     // 1
      Short(1, "A", 6, 3),     // 2: appended
      Short(2, "X", 1, -1),    // 3
      Short(1, "A", 2, 4, 2),  // 4
      Short(1, "A", 2, 5, 3),  // 5: merges
      deleted,                 // 6
      IssueShortRecord::Blank(),
  };
  m1[6].next = 3;
  m1.push_back(Short(2, "Y", 4, 9));  // 8: title 2 loops 8 -> 9 -> 8
  m1.push_back(Short(2, "Y", 2, 8));
  m1.push_back(IssueShortRecord::Blank());  // 10
  // Title 4 in key order: 11 .. 15, with letter-coded and bad conditions.
  m1.push_back(Short(4, "", 1, 12, 1, 0.125));
  m1.push_back(Short(4, "A", 1, 13, 2, 2.675, 'B'));
  m1.push_back(Short(4, "A", 4, 14, 1, 1e9, 0));
  m1.push_back(Short(4, "AB", 2, 15, 255, 0.005));
  m1.push_back(Short(4, "AB", 9, -1, 3, -7.5, 200));
  // Title 5: a short entry the credited full one merges into (16).
  m1.push_back(Short(5, "REG", 3, -1));
  m1.push_back(IssueShortRecord::Blank());
  PutRecords<IssueShortRecord>("MAIN_1.NRV", m1);
  std::vector<IssueFullRecord> m2 = {
      Full(1, "A", 5, 1, "signed"),
      Full(1, "A", 5, 2, "signed"),
      Full(1, "A", 7, -1, "late"),
      IssueFullRecord::Blank(),
  };
  // Title 4's full entries (4 ..), out of order, between its short ones.
  m2.push_back(Credited(4, "A", 3, 5, {9, 9, 0, 9, 0, 0, 7}, "corner crease"));
  m2.push_back(Credited(4, std::string_view("A\0", 2), 1, 6, {0, 0, 0, 0, 0, 9, 9}));
  m2.push_back(Full(4, "AB", 5, 7, std::string(60, 'w')));
  m2.push_back(Credited(4, "", 7, -1, {0, 0, 9, 0, 9, 0, 0}, "x  "));
  // Title 5 (8): equal to its short entry but for the creator.
  m2.push_back(Credited(5, "REG", 3, 9, {9, 0, 0, 0, 0, 0, 0}));
  m2.push_back(Credited(5, "REG", 5, -1, {7, 0, 0, 0, 0, 0, 0}));
  m2.push_back(IssueFullRecord::Blank());
  PutRecords<IssueFullRecord>("MAIN_2.NRV", m2);
  std::vector<TitleDescriptionLine> lines(3);
  lines[0].titleNumber = 4;
  lines[0].text = "described";
  lines[2].titleNumber = 4;
  lines[2].text = "twice";
  PutRecords<TitleDescriptionLine>("TITLE3.NRV", lines);
  ExpectLikeLoadedEntries(
      {Title(1, "ONE", 0, 0), Title(2, "TWO", 8, -1), Title(3, "NONE"), Title(1, "ONE AGAIN", 4, 2),
       Title(4, "FOUR", 11, 4, 0), Title(5, "FIVE", 16, 8)},
      {9, 7, 1});
  // The fixture reaches gaps in several types, types in byte order, and
  // credits in display order; an entry merged into an equal one loses its
  // credit, one kept apart keeps it.
  for (int apart : {0, 1}) {
    EXPECT_NE(missing_[apart].find("FOUR\n  (none)  2-6\n  A       2\n  AB      3-4, 6-8\n"),
              std::string::npos)
        << missing_[apart];
    EXPECT_NE(credits_[apart][0].find("FOUR\n              7  Cover artist, Penciller\n"
                                      "        A     3  Writer, Cover artist, Penciller\n"
                                      "       A" +
                                      std::string(1, '\0') + "     1  Inker\n\n"),
              std::string::npos)
        << credits_[apart][0];
  }
  EXPECT_EQ(credits_[0][0].find("FIVE"), std::string::npos) << credits_[0][0];
  EXPECT_NE(credits_[1][0].find("FIVE\n      REG     3  Writer\n\n4 ENTRIES"), std::string::npos)
      << credits_[1][0];
}

TEST_F(StoreSourceTest, ALongChainLeadingBackIntoItselfEndsAtTheFirstRepeat) {
  // Longer than a walk goes without the loop check, then back to record 1.
  std::vector<IssueShortRecord> m1;
  constexpr int32_t kRecords = 70000;
  for (int32_t i = 0; i < kRecords; ++i) {
    // Rising runs of two types, as a load appends them; 101 of the first missing.
    const bool first = i < kRecords / 2;
    const int32_t issue = first ? i + 1 + (i >= 100) : i - kRecords / 2 + 1;
    m1.push_back(
        Short(1, first ? "A" : "B", static_cast<uint16_t>(issue), i + 1 < kRecords ? i + 1 : 1));
  }
  m1.push_back(IssueShortRecord::Blank());
  PutRecords<IssueShortRecord>("MAIN_1.NRV", m1);
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {Credited(1, "A", 2, -1, {3, 0, 0, 0, 0, 0, 0}, "c"),
                                             IssueFullRecord::Blank()});
  ExpectLikeLoadedEntries({Title(1, "LOOP", 0, 0)}, {3});
  EXPECT_NE(missing_[0].find("LOOP\n  A       101\n\n"), std::string::npos) << missing_[0];
  EXPECT_NE(credits_[0][0].find("LOOP\n        A     2  Writer\n"), std::string::npos);
}

// The creator report reads a title's full records first and the short ones
// only for their errors where none credits the creator: a broken chain
// still fails it, with the error a load gives first.
TEST_F(StoreSourceTest, ABrokenChainFailsTheCreatorReportAsTheLoadDoes) {
  struct Case {
    const char* name;
    bool shortBroken;
    bool fullBroken;
  };
  const Case cases[] = {{"short", true, false}, {"full", false, true}, {"both", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutRecords<IssueShortRecord>(
        "MAIN_1.NRV", {Short(1, "A", 1, 1), Short(1, "A", 2, c.shortBroken ? 1 << 20 : -1),
                       Short(2, "A", 1, -1), IssueShortRecord::Blank()});
    PutRecords<IssueFullRecord>(
        "MAIN_2.NRV", {Credited(1, "A", 3, c.fullBroken ? 1 << 20 : -1, {7, 0, 0, 0, 0, 0, 0}),
                       Credited(2, "A", 2, -1, {7, 0, 0, 0, 0, 0, 0}), IssueFullRecord::Blank()});
    TitleDirectory dir;
    dir.Append(Title(1, "ONE", 0, 0));
    dir.Append(Title(2, "TWO", 2, 1));
    for (uint16_t creator : {7, 8}) {
      SCOPED_TRACE(creator);
      std::string errors[2];
      for (int through : {0, 1}) {
        StoreReportSource source(files_, dir, false);
        ThroughLoadEntries loaded(source);
        try {
          Text([&](ReportOut& o) {
            CreatorReport(through ? static_cast<ReportSource&>(loaded) : source, creator, "C", o);
          });
        } catch (const RuntimeError& e) {
          errors[through] = e.what();
        }
      }
      EXPECT_NE(errors[1], "");
      EXPECT_EQ(errors[0], errors[1]);
    }
  }
}

// Enough titles for a report to a file to share its work with several
// threads: its file holds the lines as one thread gives them, and an error
// in any thread's part is the error one thread meets first.
TEST_F(StoreSourceTest, AFileReportSharedByThreadsIsTheOneThreadReport) {
  constexpr uint16_t kTitles = 8500;  // up to eight threads
  // Straight on the files, past the fault injection, which counts calls.
  DosPaths paths(*mem_, DriveMap{{{'C', "/c"}}}, "/prog");
  DataFiles files(paths, "C:\\NORVA");
  std::vector<IssueShortRecord> m1;
  std::vector<IssueFullRecord> m2;
  TitleDirectory dir;
  for (uint16_t t = 1; t <= kTitles; ++t) {
    const auto firstShort = static_cast<int32_t>(m1.size());
    const auto firstFull = static_cast<int32_t>(m2.size());
    for (uint16_t i = 1; i <= 6; ++i) {
      if (i == t % 5 + 1) continue;  // a gap in most titles
      m1.push_back(Short(t, "REG", i, static_cast<int32_t>(m1.size() + 1), 1, 0.25 * i));
    }
    m1.back().next = -1;
    m2.push_back(Credited(t, "ANN", 2, -1, {static_cast<uint16_t>(t % 3), 0, 0, 0, 0, 0, 1}, "x"));
    dir.Append(Title(t, "T" + std::to_string(t), firstShort, firstFull));
  }
  m1.push_back(IssueShortRecord::Blank());
  m2.push_back(IssueFullRecord::Blank());
  PutRecords<IssueShortRecord>("MAIN_1.NRV", m1);
  PutRecords<IssueFullRecord>("MAIN_2.NRV", m2);
  const std::vector<std::function<void(ReportSource&, ReportOut&)>> reports = {
      [](ReportSource& s, ReportOut& o) { InventoryReport(s, o, ReportLayout::kWhole); },
      [](ReportSource& s, ReportOut& o) { MissingIssuesReport(s, o); },
      [](ReportSource& s, ReportOut& o) { CreatorReport(s, 1, "C", o); },
  };
  const std::string path = Data("REPORT.TXT");
  for (const auto& report : reports) {
    StoreReportSource one(files, dir, false);
    std::string want;
    const LineSink sink = [&](std::string_view line) {
      want += line;
      want += "\r\n";
    };
    SinkReportOut lines(sink);
    report(one, lines);
    StoreReportSource two(files, dir, false);
    ReportFileWriter writer(*mem_, path, "REPORT.TXT");
    report(two, writer);
    writer.Close();
    const testing::Bytes got = testing::ReadAll(*mem_, path);
    EXPECT_EQ(std::string(got.begin(), got.end()), want);
    EXPECT_GT(want.size(), 10000u);
  }
  // A link out of the file in a title of a middle chunk, then (with the
  // first mended) in the last title.
  const size_t middle = m1.size() / 2;
  for (size_t broken : {middle, m1.size() - 2}) {
    std::vector<IssueShortRecord> bad = m1;
    bad[broken].next = 1 << 20;
    PutRecords<IssueShortRecord>("MAIN_1.NRV", bad);
    for (const auto& report : reports) {
      std::string errors[2];
      for (bool toFile : {false, true}) {
        StoreReportSource source(files, dir, false);
        ReportFileWriter writer(*mem_, path, "REPORT.TXT");
        const LineSink sink = [](std::string_view) {};
        SinkReportOut lines(sink);
        try {
          report(source, toFile ? static_cast<ReportOut&>(writer) : lines);
        } catch (const RuntimeError& e) {
          errors[toFile] = e.what();
        }
      }
      EXPECT_NE(errors[0], "");
      EXPECT_EQ(errors[1], errors[0]);
    }
  }
}

TEST(ReportAmountsTest, StoredAmountsShowAsToCharsRoundsThem) {
  // Ties of the binary value go to the even cent, as to_chars has them.
  std::vector<double> amounts = {0,         0.125, 0.375, 2.675, 0.005, -0.125,
                                 99999.995, 1e-30, 1e12,  -1e12, 1e30,  3.0e38};
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const double m = static_cast<double>(random() >> 24) / 1099511627776.0;  // 40 bits
    amounts.push_back(std::ldexp(m, static_cast<int>(random() % 70) - 40) *
                      ((random() & 1) ? -1 : 1));
  }
  for (double a : amounts) {
    ReportEntry e;
    e.cost = a;
    e.value = -a / 3;
    std::string want[2];
    for (int i = 0; i < 2; ++i) {
      const double stored = Real48::FromDouble(i == 0 ? e.cost : e.value).ToDouble();
      char text[80] = "$";
      *std::to_chars(text + 1, text + sizeof text, stored, std::chars_format::fixed, 2).ptr = '\0';
      want[i] = text;
    }
    const std::string line = EntrySummaryLine(e);
    const size_t slash = line.find('/');
    const std::string cost = line.substr(0, slash);
    ASSERT_EQ(cost.substr(cost.find_first_not_of(' ', 13)), want[0]) << a;
    // Unless the layout's 63 characters for both cut the value short.
    if (std::max<size_t>(want[0].size(), 10) + std::max<size_t>(want[1].size(), 9) + 3 > 63)
      continue;
    const size_t value = line.find_first_not_of(' ', slash + 1);
    ASSERT_EQ(line.substr(value, line.find(' ', value) - value), want[1]) << a;
  }
}

}  // namespace
}  // namespace norva
