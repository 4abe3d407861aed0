// A title's rows worked out from its stored records, where the chains
// stand in display order, against the same entries stored out of order,
// which go through a load.
#include "export/title_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/collection_reader.h"
#include "store/creator_names.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Full;
using testing::Short;
using testing::Title;

// What the run takes from a prepared title, as one text.
std::string Dump(const TitleExport& x) {
  std::string s(x.issues.data(), x.issues.size());
  s += "|" + std::string(x.artist.data(), x.artist.size());
  s += "|" + std::string(x.marks.data(), x.marks.size()) + "|";
  for (const TitleExport::Entry& e : x.entries) {
    s += std::to_string(e.issuesEnd) + "," + std::to_string(e.artistEnd) + "," +
         std::to_string(e.marksEnd) + "," + std::to_string(e.artistRows) + "," +
         std::to_string(e.copies) + (e.gimmick ? "g" : "") + (e.repeated ? "r" : "") +
         (e.typeError ? "t" : "") + ";";
  }
  for (const IssueEntry& e : x.heldBack)
    s += "held " + e.type.str() + "#" + std::to_string(e.issueNumber) + "c" +
         std::to_string(e.condition) + ";";
  for (const CountedString<60>& l : x.description) s += "/" + l.str();
  s += "|" + std::to_string(x.gimmicks) + "," + std::to_string(x.copies) + "," +
       std::to_string(x.artistRows);
  return s;
}

class TitleExportTest : public testing::StoreTest {
 protected:
  TitleExportTest() {
    names_.Add(1000, "Byrne, John");
    names_.Add(1001, "Claremont, Chris");
    names_.Add(1002, "Perez, George");
  }

  // The records as one title's chains, in the order given, each file's
  // chain running through them in that order.
  TitleRecord Store(std::vector<IssueShortRecord> shorts, std::vector<IssueFullRecord> fulls) {
    for (size_t i = 0; i < shorts.size(); ++i)
      shorts[i].next = i + 1 < shorts.size() ? static_cast<int32_t>(i + 1) : -1;
    for (size_t i = 0; i < fulls.size(); ++i)
      fulls[i].next = i + 1 < fulls.size() ? static_cast<int32_t>(i + 1) : -1;
    PutRecords<IssueShortRecord>("MAIN_1.NRV", shorts);
    PutRecords<IssueFullRecord>("MAIN_2.NRV", fulls);
    PutRecords<TitleDescriptionLine>("TITLE3.NRV", {TitleDescriptionLine{}});
    return Title(7, "X-MEN", shorts.empty() ? -1 : 0, fulls.empty() ? -1 : 0);
  }

  std::string Prepare(const TitleRecord& title) {
    CollectionReader reader(files_, false);
    CreatorLookup lookup(names_);
    TitleExport out;
    PrepareTitleExport(2007, title, reader, records_, lookup, out);
    return Dump(out);
  }

  CreatorNameList names_;
  TitleRecords records_;  // reused, as a loading thread reuses its own
};

IssueFullRecord Credited(uint16_t issue, std::string_view type, uint8_t condition,
                         std::array<uint16_t, kCreatorSlots> creators) {
  IssueFullRecord r = Full(7, type, issue, -1, "", 2);
  r.condition = condition;
  r.creators = creators;
  return r;
}

// Each case's records in display order, short and full apart; stored the
// other way round they are out of order and go through a load, which must
// give the same rows.
TEST_F(TitleExportTest, RecordsInDisplayOrderGiveTheRowsALoadGives) {
  IssueShortRecord letterGrade = Short(7, "", 4, -1, 1, 1.0, 'B');  // grade 2 stored as a letter
  IssueShortRecord longType = Short(7, "2ND PRT", 9, -1);
  longType.type = CountedString<7>::DecodeFrom(
      std::array<uint8_t, 8>{200, '2', 'N', 'D', ' ', 'P', 'R', 'T'}.data());
  IssueFullRecord longComment = Full(7, "", 6, -1, "say \"hi\"");
  uint8_t bytes[61] = {};
  bytes[0] = 90;
  std::fill(bytes + 1, bytes + 61, 'c');
  longComment.comment = CountedString<60>::DecodeFrom(bytes);
  struct Case {
    const char* name;
    std::vector<IssueShortRecord> shorts;
    std::vector<IssueFullRecord> fulls;
  };
  const std::vector<Case> cases = {
      {"shorts only, a grade stored as a letter",
       {Short(7, "", 1, -1, 2, 1.25), Short(7, "", 2, -1, 1, 0.5, 14), letterGrade,
        Short(7, "1ST PRT", 1, -1, 3, 2.5)},
       {}},
      {"full ones between short ones, quotes in a comment, a comment cut at 60",
       {Short(7, "", 1, -1), Short(7, "", 5, -1), Short(7, "1ST PRT", 2, -1)},
       {Full(7, "", 3, -1, "signed \"twice\""), longComment,
        Credited(4, "1ST PRT", 3, {1000, 1001, 0, 1002, 0, 1000, 0})}},
      {"the same issue in another grade keeps its creators back",
       {Short(7, "", 1, -1), Short(7, "", 3, -1, 1, 1.0, 5)},
       {Credited(3, "", 3, {1000, 0, 0, 0, 0, 0, 0}),
        Credited(3, "", 4, {1001, 0, 0, 0, 0, 0, 0})}},
      {"a type error is held back, a type stored longer than it holds",
       {Short(7, "", 1, -1), Short(7, "1ST", 2, -1), longType},
       {Credited(8, "5TH PRT", 3, {0, 1002, 1002, 0, 0, 0, 1001})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string inOrder = Prepare(Store(c.shorts, c.fulls));
    ASSERT_TRUE(records_.InKeyOrder());
    const std::string loaded =
        Prepare(Store(std::vector<IssueShortRecord>(c.shorts.rbegin(), c.shorts.rend()),
                      std::vector<IssueFullRecord>(c.fulls.rbegin(), c.fulls.rend())));
    ASSERT_FALSE(records_.InKeyOrder());
    EXPECT_EQ(inOrder, loaded);
  }
}

}  // namespace
}  // namespace norva
