#include "store/collection_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/issue_list.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Full;
using testing::Short;
using testing::Title;

// Every field of an entry, for comparing two loads.
std::string Fields(const IssueEntry& e) {
  std::string s = e.type.str() + "|" + std::to_string(e.issueNumber) + "|" +
                  std::to_string(e.condition) + "|" + std::to_string(e.quantity) + "|" +
                  std::to_string(e.cost.ToDouble()) + "|" + std::to_string(e.value.ToDouble()) +
                  "|" + e.comment.str() + "|";
  for (uint16_t c : e.creators) s += std::to_string(c) + ",";
  return s;
}

class CollectionReaderTest : public testing::StoreTest {
 protected:
  // What LoadTitleIssues gives for each title, and what the reader gives
  // for the same titles read one after another through one reader.
  void ExpectLikeLoadTitleIssues(const std::vector<TitleRecord>& titles, bool keepApart) {
    CollectionReader reader(files_, keepApart);
    for (const TitleRecord& t : titles) {
      SCOPED_TRACE("title " + std::to_string(t.titleNumber));
      Inventory inv;
      inv.keepEqualEntriesApart = keepApart;
      inv.directory.Append(t);
      inv.current.number = t.titleNumber;
      LoadTitleIssues(files_, inv);
      std::vector<std::string> want;
      for (const IssueEntry& e : inv.issues) want.push_back(Fields(e));
      reader.Load(t);
      std::vector<std::string> got;
      for (const IssueEntry& e : reader.entries()) got.push_back(Fields(e));
      EXPECT_EQ(got, want);
      EXPECT_EQ(reader.description(), inv.description);
    }
  }
};

// Chains out of display order, rising runs that LoadTitleIssues appends
// without comparing (so the list leaves key order), merges of equal entries,
// records of other titles and deleted ones inside a chain, a chain that
// leads back into itself, and description lines among other titles'.
TEST_F(CollectionReaderTest, GivesWhatLoadTitleIssuesGives) {
  IssueShortRecord deleted = Short(1, "*DELETE", 3, 6);
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {
                                                 Short(1, "B", 1, 1),     // 0
                                                 Short(1, "A", 5, 2),     // 1
                                                 Short(1, "A", 6, 3),     // 2: appended
                                                 Short(2, "X", 1, -1),    // 3
                                                 Short(1, "A", 2, 4, 2),  // 4
                                                 Short(1, "A", 2, 5, 3),  // 5: merges
                                                 deleted,                 // 6 (reached from 5)
                                                 IssueShortRecord::Blank(),
                                             });
  // 6 -> 7 (blank) ends the chain; title 2's chain loops 8 -> 9 -> 8.
  std::vector<IssueShortRecord> m1 = GetRecords<IssueShortRecord>("MAIN_1.NRV");
  m1[6].next = 3;  // through title 2's record, which ends the chain
  m1.push_back(Short(2, "Y", 4, 9));
  m1.push_back(Short(2, "Y", 2, 8));
  // Title 4: a rising short chain (11, 12, 13), then full entries that fall
  // between them, one equal to a short one but for its creator (merged).
  m1.push_back(Short(4, "A", 1, 12));     // 11
  m1.push_back(Short(4, "A", 3, 13, 2));  // 12
  m1.push_back(Short(4, "A", 5, -1));     // 13
  m1.push_back(IssueShortRecord::Blank());
  PutRecords<IssueShortRecord>("MAIN_1.NRV", m1);
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {
                                                Full(1, "A", 5, 1, "signed"),
                                                Full(1, "A", 5, 2, "signed"),
                                                Full(1, "A", 7, -1, "late"),
                                                IssueFullRecord::Blank(),
                                            });
  std::vector<IssueFullRecord> m2 = GetRecords<IssueFullRecord>("MAIN_2.NRV");
  IssueFullRecord credited = Full(4, "A", 3, 6, "", 3);
  credited.creators[0] = 1000;
  m2.push_back(Full(4, "A", 3, 5, "x"));   // 4
  m2.push_back(credited);                  // 5
  m2.push_back(Full(4, "A", 2, -1, "y"));  // 6
  m2.push_back(IssueFullRecord::Blank());
  PutRecords<IssueFullRecord>("MAIN_2.NRV", m2);
  std::vector<TitleDescriptionLine> lines(4);
  lines[0].titleNumber = 1;
  lines[0].text = "one";
  lines[1].titleNumber = 2;
  lines[1].text = "other";
  lines[2].titleNumber = 1;
  lines[2].text = "two";
  PutRecords<TitleDescriptionLine>("TITLE3.NRV", lines);
  const std::vector<TitleRecord> titles = {Title(1, "ONE", 0, 0, 0), Title(2, "TWO", 8, -1, 1),
                                           Title(3, "NONE"), Title(1, "ONE AGAIN", 4, 2, -1),
                                           Title(4, "FOUR", 11, 4)};
  for (bool keepApart : {false, true}) {
    SCOPED_TRACE(keepApart ? "kept apart" : "merged");
    ExpectLikeLoadTitleIssues(titles, keepApart);
  }
}

// A chain far longer than the few records the loop check first holds room
// for, leading back into its own middle at the end, and a second title's
// chain walked after it through the same check.
TEST_F(CollectionReaderTest, ALongChainThatLeadsBackIntoItself) {
  std::vector<IssueShortRecord> m1;
  for (int32_t i = 0; i < 300; ++i)
    m1.push_back(Short(1, "A", static_cast<uint16_t>(i % 7 + 1), i + 1));
  m1.back().next = 150;
  m1.push_back(Short(2, "B", 1, 301));
  m1.push_back(Short(2, "B", 2, 0));  // into title 1's chain: not title 2's records
  PutRecords<IssueShortRecord>("MAIN_1.NRV", m1);
  PutRecords<IssueFullRecord>("MAIN_2.NRV", {IssueFullRecord::Blank()});
  for (bool keepApart : {false, true}) {
    SCOPED_TRACE(keepApart ? "kept apart" : "merged");
    ExpectLikeLoadTitleIssues({Title(1, "ONE", 0), Title(2, "TWO", 300), Title(1, "ONE", 0)},
                              keepApart);
  }
}

TEST_F(CollectionReaderTest, ALinkOutsideTheFileIsTheRuntimeError) {
  PutRecords<IssueShortRecord>("MAIN_1.NRV", {Short(1, "", 1, 7), IssueShortRecord::Blank()});
  CollectionReader reader(files_, false);
  try {
    reader.Load(Title(1, "ONE", 0));
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kErrReadPastEnd);
  }
}

}  // namespace
}  // namespace norva
