/*
 * Tests the checker that reads a data directory, lists its titles and entries, and reports damage
 * as ERROR lines. A fixture writes a small healthy directory through the store's own functions;
 * the tests then rewrite files or single bytes and compare the printed text. The same directories
 * are also checked on several threads, where the output must equal that of one thread. Several
 * tests leave TITLE2.NRV with the fixture's totals and so look only at the lines they are about.
 */
#include "tools/nvx_check/check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>

#include "store/issue_list.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Entry;
using testing::Full;
using testing::Short;
using testing::Title;

class CheckTest : public testing::StoreTest {
 protected:
  // Each MAIN file starts as one blank record, since its last record must be free. After the three
  // additions MAIN_1 holds title 1 in record 0 and title 2 in record 1, and MAIN_2 holds title 1's
  // entry with the comment and creator. The directory is rewritten last, when the chain heads and
  // totals are settled.
  CheckTest() {
    PutRecords<IssueShortRecord>("main_1.nrv", {IssueShortRecord::Blank()});
    PutRecords<IssueFullRecord>("main_2.nrv", {IssueFullRecord::Blank()});
    PutRecords<TitleDescriptionLine>("title3.nrv", {TitleDescriptionLine::Blank()});
    inv_.directory.InsertTitle(Title(2, "BETA"));
    inv_.directory.InsertTitle(Title(1, "ALPHA"));
    Add(1, Entry("", 5, 4, 2, 1.5));
    IssueEntry full = Entry("REP", 1, 2, 1, 3.0, "note");
    full.creators[0] = 1000;
    Add(1, full);
    Add(2, Entry("", 7));
    RewriteDirectory(files_, inv_);
  }
  // The title's issues must be loaded before the insertion, because the list in inv_ is the one
  // that is changed and written back. The title files are not brought up to date here; the caller
  // runs RewriteDirectory afterwards.
  void Add(uint16_t t, const IssueEntry& e) {
    inv_.current.number = t;
    LoadTitleIssues(files_, inv_);
    InsertIssue(inv_.issues, e, false, false);
    WriteTitleIssues(files_, inv_);
  }
  int Run(std::string* text, bool entries = true) {
    CheckOptions options;
    options.listEntries = entries;
    return Run(text, options);
  }
  // Returns the checker's error count and replaces the text, so one string can serve several runs.
  int Run(std::string* text, const CheckOptions& options) {
    std::ostringstream out;
    int errors = CheckDataDirectory(files_, out, options);
    *text = out.str();
    return errors;
  }
  // The check on two, four and eight threads, in runs of `titles` titles,
  // prints what it prints on one, listing or not.
  void ExpectTwoThreadsAsOne(const std::string& what, uint32_t titles) {
    for (bool entries : {true, false}) {
      CheckOptions one;
      one.listEntries = entries;
      // A threshold no directory reaches keeps this run on one thread; it supplies the expected
      // text and error count.
      one.twoThreadsFrom = UINT64_MAX;
      std::string expected;
      const int errors = Run(&expected, one);
      for (uint32_t threads : {2u, 4u, 8u}) {
        CheckOptions more = one;
        // A threshold of 0 brings in the threads even for the two titles of the fixture.
        more.twoThreadsFrom = 0;
        more.titlesPerRun = titles;
        more.threads = threads;
        std::string text;
        EXPECT_EQ(Run(&text, more), errors) << what;
        EXPECT_EQ(text, expected) << what << ", runs of " << titles << " on " << threads;
      }
    }
  }
  // Title 1's description starts at line n of TITLE3.NRV.
  void SetFirstLine(int16_t n) {
    auto titles = GetRecords<TitleRecord>("title1.nrv");
    titles[0].firstLine = n;
    PutRecords("title1.nrv", titles);
  }
  void Poke(std::string_view leaf, size_t at, uint8_t byte) {
    // The whole file is read, changed and written back. at() throws for an offset outside the
    // file, so a wrong offset cannot pass for damage.
    testing::Bytes b = Get(leaf);
    b.at(at) = byte;
    Put(leaf, b);
  }
  Inventory inv_;
};

TEST_F(CheckTest, ListsAHealthyDirectory) {
  std::string text;
  EXPECT_EQ(Run(&text), 0) << text;
  // Title 1 adds up from its two entries: copies 2+1=3, cost 2*1.50+3.00=6.00, value
  // 2*3.00+6.00=12.00. TITLE2.NRV has four records for two titles because its records are found by
  // title number.
  EXPECT_EQ(
      text,
      "FILE title1.nrv records=2\n"
      "FILE title2.nrv records=4\n"
      "FILE title3.nrv records=1\n"
      "FILE main_1.nrv records=3\n"
      "FILE main_2.nrv records=2\n"
      "TITLE 1 \"ALPHA\" copies=3 cost=6.00 value=12.00 avg=3 entries=2 short=0 full=0 line=-1\n"
      "ENTRY 1 S 0 type=\"\" issue=5 grade=4 qty=2 cost=1.50 value=3.00 comment=\"\" "
      "creators=0,0,0,0,0,0,0\n"
      "ENTRY 1 F 0 type=\"REP\" issue=1 grade=2 qty=1 cost=3.00 value=6.00 comment=\"note\" "
      "creators=1000,0,0,0,0,0,0\n"
      "TITLE 2 \"BETA\" copies=1 cost=1.00 value=2.00 avg=3 entries=1 short=1 full=-1 line=-1\n"
      "ENTRY 2 S 1 type=\"\" issue=7 grade=3 qty=1 cost=1.00 value=2.00 comment=\"\" "
      "creators=0,0,0,0,0,0,0\n"
      "TOTALS titles=2 copies=4 cost=7.00 value=14.00 avg=3\n"
      "RESULT OK\n");
  EXPECT_EQ(Run(&text, false), 0);
  EXPECT_EQ(text.find("ENTRY"), std::string::npos);
}

// Each case damages the healthy directory in one way and names one line that must be printed
// exactly once. Then the files are put back for the next case.
TEST_F(CheckTest, FindsDamage) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* error;
  };
  const Case cases[] = {
      {"loop",
       [&] {
         // The fourth argument of Short is the link to the next record. Record 0 linking to 0 is
         // the shortest possible loop.
         PutRecords<IssueShortRecord>(
             "main_1.nrv",
             {Short(1, "", 5, 0, 2, 1.5, 4), Short(2, "", 7, -1), IssueShortRecord::Blank()});
       },
       "ERROR title 1: MAIN_1.NRV chain loops back to record 0\n"},
      {"next outside",
       [&] {
         // The file has records 0 to 2, so a link to 9 leads outside.
         PutRecords<IssueShortRecord>(
             "main_1.nrv",
             {Short(1, "", 5, 9, 2, 1.5, 4), Short(2, "", 7, -1), IssueShortRecord::Blank()});
       },
       "ERROR title 1: MAIN_1.NRV record 0 links to 9, outside the file\n"},
      {"unlinked",
       [&] {
         // Record 2 carries title 1's number, but record 0 ends the chain with -1 and never leads
         // to it.
         PutRecords<IssueShortRecord>("main_1.nrv",
                                      {Short(1, "", 5, -1, 2, 1.5, 4), Short(2, "", 7, -1),
                                       Short(1, "", 6, -1), IssueShortRecord::Blank()});
       },
       "ERROR MAIN_1.NRV record 2 of title 1 is not in its chain\n"},
      {"unknown title",
       [&] {
         PutRecords<IssueShortRecord>("main_1.nrv",
                                      {Short(1, "", 5, -1, 2, 1.5, 4), Short(2, "", 7, -1),
                                       Short(9, "", 6, -1), IssueShortRecord::Blank()});
       },
       "ERROR MAIN_1.NRV record 2 belongs to title 9, which is not in TITLE1.NRV\n"},
      {"last not free",
       [&] {
         PutRecords<IssueShortRecord>("main_1.nrv",
                                      {Short(1, "", 5, -1, 2, 1.5, 4), Short(2, "", 7, -1)});
       },
       "ERROR MAIN_1.NRV: the last record is not free\n"},
      {"wrong totals",
       [&] {
         // Three copies in place of two make the entries add up to 3+1=4 copies, cost
         // 3*1.50+3.00=7.50 and value 3*3.00+6.00=15.00, while TITLE2.NRV still holds the old
         // sums.
         PutRecords<IssueShortRecord>(
             "main_1.nrv",
             {Short(1, "", 5, -1, 3, 1.5, 4), Short(2, "", 7, -1), IssueShortRecord::Blank()});
       },
       "ERROR title 1: TITLE2.NRV holds copies=3 cost=6.00 value=12.00 avg=3, its entries give "
       "copies=4 "
       "cost=7.50 value=15.00 avg=3\n"},
      {"bad grade",
       [&] {
         PutRecords<IssueShortRecord>(
             "main_1.nrv",
             {Short(1, "", 5, -1, 2, 1.5, 40), Short(2, "", 7, -1), IssueShortRecord::Blank()});
       },
       "ERROR MAIN_1.NRV record 0: condition byte 40 is not a grade\n"},
      {"stray bytes", [&] { Put("title3.nrv", testing::Bytes(64, 0)); },
       "ERROR TITLE3.NRV: size 64 is not a multiple of 63\n"},
      {"missing", [&] { mem_->Remove(Data("main_2.nrv")); }, "ERROR MAIN_2.NRV is missing\n"},
      {"two chains",
       [&] {
         // Record 0 of title 1 links to record 1, which is also the head of title 2's chain, so
         // two walks arrive at it.
         PutRecords<IssueShortRecord>(
             "main_1.nrv",
             {Short(1, "", 5, 1, 2, 1.5, 4), Short(2, "", 7, -1), IssueShortRecord::Blank()});
       },
       "ERROR MAIN_1.NRV record 1 is in the chains of titles 1 and 2\n"},
      {"description outside", [&] { SetFirstLine(5); },
       "ERROR title 1: description line 5 is outside TITLE3.NRV (1 records)\n"},
      {"description file gone",
       [&] {
         // The link is set first and the file removed afterwards, so the title points to a line in
         // a file that does not exist.
         SetFirstLine(0);
         mem_->Remove(Data("title3.nrv"));
       },
       "ERROR title 1: description line 0, but TITLE3.NRV is missing\n"},
      {"description not there", [&] { SetFirstLine(0); },
       "ERROR title 1: description line 0: no line of the title there or behind it\n"},
      {"type length", [&] { Poke("main_1.nrv", 2, 9); },
       "ERROR MAIN_1.NRV record 0: type length 9 is above 7\n"},
      {"comment length", [&] { Poke("main_2.nrv", 26, 61); },
       "ERROR MAIN_2.NRV record 0: comment length 61 is above 60\n"},
      {"name length", [&] { Poke("title1.nrv", 2, 200); },
       "ERROR TITLE1.NRV record 0: name length 200 is above 40\n"},
      {"text length",
       [&] {
         // One zeroed record of 63 bytes, whose text length byte at offset 2 is then set one above
         // the limit of 60.
         Put("title3.nrv", testing::Bytes(63, 0));
         Poke("title3.nrv", 2, 61);
       },
       "ERROR TITLE3.NRV record 0: text length 61 is above 60\n"},
      {"totals of a lost title", [&] { Poke("title2.nrv", 3 * 15 + 12, 2); },
       "ERROR TITLE2.NRV record 3 holds copies=2 of title 3, which is not in TITLE1.NRV\n"},
      {"unfinished save", [&] { Put("nvx_save.jnl", {}); },
       "ERROR an unfinished save left its journal nvx_save.jnl; the next program start rolls it "
       "back\n"},
  };
  // The bytes of the five files are kept before any damage, and writing them back also restores a
  // file that a case has removed.
  const char* names[] = {"title1.nrv", "title2.nrv", "title3.nrv", "main_1.nrv", "main_2.nrv"};
  std::vector<testing::Bytes> healthy;
  for (const char* n : names) healthy.push_back(Get(n));
  for (const Case& c : cases) {
    c.damage();
    std::string text;
    // The count is only required to be above zero, since one kind of damage can bring further
    // errors, such as totals that no longer agree.
    EXPECT_GT(Run(&text), 0) << c.what;
    EXPECT_NE(text.find(c.error), std::string::npos) << c.what << "\n" << text;
    // The first and last places found must be the same, which means the line occurs once.
    EXPECT_EQ(text.find(c.error), text.rfind(c.error)) << c.what << ": reported twice\n" << text;
    EXPECT_EQ(text.find("RESULT OK"), std::string::npos) << c.what;
    ExpectTwoThreadsAsOne(c.what, 1);
    for (size_t i = 0; i < healthy.size(); ++i) Put(names[i], healthy[i]);
    // The journal is not among the five files kept, so restoring them would leave it behind.
    mem_->Remove(Data("nvx_save.jnl"));
  }
}

// Two threads take runs of titles; a record two walks pass (a chain into
// another title's, forward or back, a loop, a converter's left-over head,
// a number used twice) makes the runs from there be checked in turn again.
// Whatever the runs, the output is the one thread's, byte for byte.
TEST_F(CheckTest, TwoThreadsPrintWhatOneThreadPrints) {
  constexpr uint16_t kTitles = 40;
  constexpr int32_t kRounds = 3;  // a title's short records lie a round apart
  std::vector<TitleRecord> titles;
  std::vector<IssueShortRecord> shorts;
  std::vector<IssueFullRecord> fulls;
  // In round r, title t has record r*40+t-1, linked to the same place one round later. Title 3
  // thus owns records 2, 42 and 82, and the last of them ends the chain with -1.
  for (int32_t round = 0; round < kRounds; ++round)
    for (uint16_t t = 1; t <= kTitles; ++t)
      shorts.push_back(Short(t, "", static_cast<uint16_t>(round + 1),
                             round + 1 < kRounds ? (round + 1) * kTitles + t - 1 : -1,
                             static_cast<uint8_t>(1 + t % 3), 0.25 * t));
  shorts.push_back(IssueShortRecord::Blank());
  for (uint16_t t = 1; t <= kTitles; ++t) {
    char name[8];
    std::snprintf(name, sizeof name, "T%02u", t);
    // The last two arguments are the heads of the title's chains in MAIN_1 and MAIN_2; title t
    // starts at record t-1 in both.
    titles.push_back(Title(t, name, t - 1, t - 1));
    fulls.push_back(Full(t, "REP", 9, -1, "signed"));
  }
  fulls.push_back(IssueFullRecord::Blank());
  auto at = [](int32_t round, uint16_t t) { return static_cast<size_t>(round * kTitles + t - 1); };
  // Each case changes a copy of the healthy records. For example, the first damaged one links
  // record 82, the end of title 3's chain, to record 29, the start of title 30's. The left-over
  // head lets title 10 begin at title 1's record 0.
  const struct {
    const char* what;
    std::function<void(std::vector<TitleRecord>&, std::vector<IssueShortRecord>&)> damage;
  } cases[] = {
      {"healthy", [](auto&, auto&) {}},
      {"into a later run's chain", [&](auto&, auto& m) { m[at(2, 3)].next = at(0, 30); }},
      {"into an earlier run's chain", [&](auto&, auto& m) { m[at(2, 35)].next = at(1, 2); }},
      {"a loop", [&](auto&, auto& m) { m[at(2, 33)].next = at(0, 33); }},
      {"through another title's record", [&](auto&, auto& m) { m[at(1, 20)].titleNumber = 21; }},
      {"left-over head", [](auto& t, auto&) { t[9].firstShort = 0; }},
      {"number used twice", [](auto& t, auto&) { t[14].titleNumber = 14; }},
      {"link outside", [&](auto&, auto& m) { m[at(0, 25)].next = 9999; }},
      {"stray record", [&](auto&, auto& m) { m[at(1, 7)].titleNumber = 77; }},
  };
  for (const auto& c : cases) {
    std::vector<TitleRecord> t = titles;
    std::vector<IssueShortRecord> m = shorts;
    c.damage(t, m);
    // TITLE2.NRV is not rewritten, so even the healthy case prints differing totals. That does not
    // matter here, because outputs are compared with one another and not with a fixed text.
    PutRecords("title1.nrv", t);
    PutRecords("main_1.nrv", m);
    PutRecords("main_2.nrv", fulls);
    // Forty titles do not divide evenly by 3 or 7, so the last run is a shorter one; with 1 every
    // title is a run of its own.
    for (uint32_t run : {1u, 3u, 7u}) ExpectTwoThreadsAsOne(c.what, run);
  }
}

// A title's mean grade of 3.5 is whole as 3 (the database program truncates)
// or as 4 (the converter rounds); nothing else is.
TEST_F(CheckTest, TakesATruncatedOrARoundedMeanGrade) {
  // Title 2 now has an entry of grade 3 and one of grade 4, hence the mean of 3.5. The directory
  // must be rewritten so that the other totals agree and only the grade byte decides the result.
  Add(2, Entry("", 8, 4));
  RewriteDirectory(files_, inv_);
  const struct {
    uint8_t stored;
    bool ok;
  } cases[] = {{3, true}, {4, true}, {2, false}, {5, false}};
  for (const auto& c : cases) {
    // Record 2 of TITLE2.NRV belongs to title 2, records are 15 bytes long, and the mean grade is
    // byte 14. Each case overwrites the same byte, so nothing has to be restored between them.
    Poke("title2.nrv", 2 * 15 + 14, c.stored);
    std::string text;
    EXPECT_EQ(Run(&text) == 0, c.ok) << int{c.stored} << "\n" << text;
  }
}

// A MAIN file of many blocks, read as the chain reaches them: a chain that
// jumps back and forth across more blocks than are kept, a record of the
// title that no chain reaches and one of an unknown title, both in blocks
// that no chain touches, reported in record order.
TEST_F(CheckTest, ChecksEveryRecordOfALargeFileOnce) {
  // The number of whole short records that fit in 64 KiB. The file gets twelve times as many, most
  // of them blank.
  constexpr int32_t kBlock = 64 * 1024 / IssueShortRecord::kSize;
  std::vector<IssueShortRecord> m1(static_cast<size_t>(kBlock) * 12, IssueShortRecord::Blank());
  std::vector<int32_t> chain;
  // The chain alternates between the start of the file and a later block: 0, kBlock, 1, 2*kBlock+1
  // and so on up to 9 and 10*kBlock+9, twenty records in ten round trips.
  for (int32_t i = 0; i < 10; ++i) {
    chain.push_back(i);
    chain.push_back(kBlock * (i + 1) + i);
  }
  for (size_t i = 0; i < chain.size(); ++i)
    m1[static_cast<size_t>(chain[i])] =
        Short(1, "", static_cast<uint16_t>(i + 1), i + 1 < chain.size() ? chain[i + 1] : -1);
  // Both records lie in the twelfth block, which the chain never enters. The stray one comes three
  // records earlier, so its error must be printed first.
  const int32_t lost = kBlock * 11 + 5;
  const int32_t stray = kBlock * 11 + 2;
  m1[static_cast<size_t>(lost)] = Short(1, "", 99, -1);
  m1[static_cast<size_t>(stray)] = Short(9, "", 1, -1);
  PutRecords<IssueShortRecord>("main_1.nrv", m1);
  PutRecords<TitleRecord>("title1.nrv", {Title(1, "ALPHA", 0, -1)});
  std::string text;
  Run(&text);
  // entries=20 is counted on the walk, while copies, cost and value are the stored ones that
  // TITLE2.NRV still has from the fixture.
  EXPECT_NE(text.find("TITLE 1 \"ALPHA\" copies=3 cost=6.00 value=12.00 avg=3 entries=20 short=0"),
            std::string::npos)
      << text.substr(0, 400);
  // Only MAIN_1's record errors are gathered. MAIN_2 still holds the fixture's record for title 1,
  // which the head of -1 no longer reaches and which is not the subject here.
  std::string recordErrors;
  for (size_t at = text.find("ERROR MAIN_1.NRV record"); at != std::string::npos;
       at = text.find("ERROR MAIN_1.NRV record", at + 1))
    recordErrors += text.substr(at, text.find('\n', at) + 1 - at);
  // The comparison is with the whole gathered text, so a blank or chained record reported by
  // mistake, or one reported twice, would fail it.
  EXPECT_EQ(recordErrors, "ERROR MAIN_1.NRV record " + std::to_string(stray) +
                              " belongs to title 9, which is not in TITLE1.NRV\n"
                              "ERROR MAIN_1.NRV record " +
                              std::to_string(lost) + " of title 1 is not in its chain\n");
  // The last record of the chain is listed as issue 20, which shows that the walk went through
  // every jump to the end.
  EXPECT_NE(text.find("ENTRY 1 S " + std::to_string(chain.back()) + " type=\"\" issue=20 "),
            std::string::npos);
}

}  // namespace
}  // namespace norva
