// The one pass over MAIN.NRV that groups the entries by title: a file long
// enough to be grouped by two threads, against the grouping worked out here
// record by record.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "convert/entry_order.h"
#include "convert/issue_files.h"
#include "convert/v2_files.h"
#include "store/runtime_error.h"
#include "tests/convert/convert_fixture.h"

namespace norva {
namespace {

using namespace testing;

class V2EntriesTest : public ConvertTest {
 protected:
  // 120 titles; the 100th shares the 10th's number and the 30th is deleted,
  // so neither takes entries. 60,000 entries over the numbers 0 to 129:
  // free records, numbers without a title, deleted entries among them.
  void PutLargeInventory() {
    std::vector<TitleRecordV2> titles;
    for (uint16_t t = 1; t <= 120; ++t) {
      const uint16_t number = t == 100 ? 10 : t;
      titles.push_back(TitleV2(number, t == 30 ? "*DELETE" : "T" + std::to_string(t), 5));
    }
    for (uint32_t n = 0; n < 60000; ++n) {
      const uint16_t title = static_cast<uint16_t>(n * 7919 % 130);
      main_.push_back(V2(title, n % 97 == 0 ? "*DELETE" : (n % 2 ? "reg" : "Var"),
                         static_cast<uint16_t>(n % 50), static_cast<uint8_t>(n % 4),
                         0.25 * (n % 13), n % 3 == 0 ? "signed " + std::to_string(n % 11) : "", 3,
                         0.5 * (n % 7)));
    }
    PutV2(titles, main_);
  }
  std::vector<IssueRecordV2> main_;
};

// An entry as the grouping gives it back (packed and unpacked again).
std::string Seen(const IssueRecordV2& r) {
  uint8_t packed[packed::kMaxSize];
  packed::FromEntry(r, packed);
  const IssueRecordV2 e = packed::ToEntry(0, packed);
  return std::string(e.type.view()) + "/" + std::to_string(e.issueNumber) + "/" +
         std::to_string(e.quantity) + "/" + std::to_string(e.cost.ToDouble()) + "/" +
         std::string(e.comment.view());
}

TEST_F(V2EntriesTest, ALargeFileGivesEveryTitleItsLiveEntriesInFileOrder) {
  PutLargeInventory();
  const V2Titles titles = LoadV2Titles(dataPaths_);
  ASSERT_EQ(titles.titles.size(), 119u);
  const V2Entries entries = V2Entries::Collect(dataPaths_, titles.titles);

  // Worked out record by record: the first title with a number takes its
  // entries, those without a comment first.
  std::vector<std::vector<std::string>> expected(titles.titles.size());
  InventoryFigures found;
  uint64_t stray = 0;
  for (int withComment = 0; withComment < 2; ++withComment) {
    for (const IssueRecordV2& r : main_) {
      if (r.titleNumber == 0 || r.type.view() == "*DELETE") continue;
      size_t i = 0;
      while (i < titles.titles.size() && titles.titles[i].titleNumber != r.titleNumber) ++i;
      if (i == titles.titles.size()) {
        stray += withComment == 0;
        continue;
      }
      if (withComment == 0) {
        found.copies += r.quantity;
        found.cost += r.quantity * r.cost.ToDouble();
        found.value += r.quantity * r.value.ToDouble();
      }
      if (!r.comment.view().empty() == (withComment == 1)) expected[i].push_back(Seen(r));
    }
  }
  for (size_t i = 0; i < titles.titles.size(); ++i) {
    std::vector<std::string> got;
    for (const IssueRecordV2& e : entries.EntriesOf(i)) got.push_back(Seen(e));
    EXPECT_EQ(got, expected[i]) << "title " << titles.titles[i].name.view();
  }
  EXPECT_EQ(entries.found(), found);  // summed in file order, to the last bit
  EXPECT_EQ(entries.strayEntries(), stray);
}

TEST_F(V2EntriesTest, MainFilesAreWhatWritingTitleByTitleWrites) {
  // Enough titles for many batches ordered ahead of MAIN_2.NRV's writer,
  // each with duplicates to merge (or keep apart) with and without comments.
  std::vector<TitleRecordV2> titles;
  std::vector<IssueRecordV2> main;
  for (uint16_t t = 1; t <= 700; ++t) titles.push_back(TitleV2(t, "T" + std::to_string(t), 9));
  for (uint32_t n = 0; n < 9 * 700; ++n) {
    const uint16_t t = static_cast<uint16_t>(n % 700 + 1);
    const uint32_t round = n / 700;
    main.push_back(V2(t, round % 3 ? "reg" : "ann", static_cast<uint16_t>(round % 4), 2,
                      1.0 + round, t % 5 == 0 ? "" : (round % 2 ? "signed" : "torn")));
  }
  PutV2(titles, main);
  for (bool keepApart : {false, true}) {
    for (const char* leaf : {"MAIN_1.NRV", "MAIN_2.NRV"}) {
      if (mem_->Exists(Data(leaf))) {
        ASSERT_EQ(mem_->Remove(Data(leaf)), 0);
      }
    }
    Convert(keepApart);

    const std::string dir = keepApart ? "/c/APART" : "/c/MERGED";
    ASSERT_EQ(mem_->MakeDirectory(dir), 0);
    DosPaths apart(fault_, DriveMap{{{'C', "/c"}}}, dir);
    const V2Titles loaded = LoadV2Titles(dataPaths_);
    const V2Entries entries = V2Entries::Collect(dataPaths_, loaded.titles);
    for (bool full : {false, true}) {
      IssueFileWriter writer(apart, full);
      writer.Open();
      EntryOrder order;
      std::vector<const uint8_t*> read;
      for (size_t i = 0; i < loaded.titles.size(); ++i) {
        entries.PackedEntriesOf(i, &read, full ? 1 : 0);
        writer.WriteTitle(loaded.titles[i].titleNumber, order.Order(read, keepApart));
      }
      writer.Close(false);
      const char* leaf = full ? "MAIN_2.NRV" : "MAIN_1.NRV";
      EXPECT_EQ(File(leaf), ReadAll(*mem_, dir + "/" + leaf))
          << leaf << (keepApart ? ", kept apart" : ", merged");
    }
  }
}

// Reads of MAIN.NRV through every handle opened after the first fail: the
// grouping threads' reads.
class FailLaterReaders : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  IoCode Open(const std::string& path, OpenMode mode, std::unique_ptr<RandomFile>* file) override {
    IoCode c = base_.Open(path, mode, file);
    if (c == 0 && path.ends_with("/MAIN.NRV") && opened_++ > 0)
      *file = std::make_unique<Failing>(std::move(*file));
    return c;
  }

 private:
  class Failing : public ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    IoCode ReadAt(uint64_t, void*, size_t, size_t* got) override {
      *got = 0;
      return kErrAccessDenied;
    }
  };
  std::atomic<int> opened_{0};
};

TEST_F(V2EntriesTest, AFailedReadOfAGroupingThreadIsTheRunsError) {
  PutLargeInventory();
  FailLaterReaders failing(fault_);
  DosPaths paths(failing, DriveMap{{{'C', "/c"}}}, "/c/NORVA");
  const V2Titles titles = LoadV2Titles(paths);
  try {
    V2Entries::Collect(paths, titles.titles);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Runtime error " + std::to_string(kErrAccessDenied) + " at read MAIN.NRV");
  }
}

TEST(PackedCommentCopy, EveryLengthCopiesItsBytesAndNoMore) {
  uint8_t from[64];
  for (size_t i = 0; i < sizeof from; ++i) from[i] = static_cast<uint8_t>(i + 1);
  for (size_t n = 0; n <= 64; ++n) {
    uint8_t to[80];
    std::memset(to, 0xEE, sizeof to);
    packed::CopyComment(to + 8, from, n);
    for (size_t i = 0; i < sizeof to; ++i) {
      const uint8_t want = i >= 8 && i < 8 + n ? from[i - 8] : 0xEE;
      ASSERT_EQ(to[i], want) << "length " << n << ", byte " << i;
    }
  }
}

}  // namespace
}  // namespace norva
