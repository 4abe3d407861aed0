/*
 * Checks that ReplaceFilesTogether replaces two files in different directories as one step: both
 * get their new bytes, or a RuntimeError leaves both as they were. The calls under test go through
 * fault_, which fails chosen ones, while setup and checks use mem_ directly and so meet no
 * injected failure.
 */
#include "store/replace_together.h"

#include <gtest/gtest.h>

#include "store/runtime_error.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Bytes;

class ReplaceTogetherTest : public testing::StoreTest {
 protected:
  // The first file exists, the second does not, as for a first save.
  void SetUp() override { testing::WriteAll(*mem_, "/c/NORVA/a", oldA_); }
  std::vector<WholeFileWrite> Writes() const {
    return {{"/c/NORVA/a", "A", newA_}, {"/prog/b", "B", newB_}};
  }
  // A missing file reads as the single byte 0xEE, which keeps it apart from an empty one.
  Bytes Contents(const std::string& path) {
    return mem_->Exists(path) ? testing::ReadAll(*mem_, path) : Bytes{0xEE};
  }
  void ExpectNoTemporaries() {
    EXPECT_FALSE(mem_->Exists("/c/NORVA/a.new"));
    EXPECT_FALSE(mem_->Exists("/prog/b.new"));
  }

  // The new contents are shorter than the old, so a tail left by writing in place would show as
  // {4, 5, 3}.
  const Bytes oldA_{1, 2, 3};
  const Bytes newA_{4, 5};
  const Bytes newB_{6, 7, 8, 9};
};

TEST_F(ReplaceTogetherTest, BothFilesReplaced) {
  ReplaceFilesTogether(fault_, Writes());
  EXPECT_EQ(Contents("/c/NORVA/a"), newA_);
  EXPECT_EQ(Contents("/prog/b"), newB_);
  ExpectNoTemporaries();
}

TEST_F(ReplaceTogetherTest, AFirstFailedCreateIsTriedAgain) {
  // Create 1 is for A and create 2 for B; the second try for B is create 3, which succeeds.
  fault_.FailNth(FsCall::kCreate, 2, kErrAccessDenied);
  ReplaceFilesTogether(fault_, Writes());
  EXPECT_EQ(Contents("/prog/b"), newB_);
}

TEST_F(ReplaceTogetherTest, AnyFailureLeavesBothFilesAsTheyWere) {
  struct Case {
    FsCall call;
    uint64_t nth;
    bool onward;
    const char* place;
  };
  // The place names the step and the file's label. A failed sync is reported as part of the write,
  // hence "write A".
  const Case cases[] = {
      {FsCall::kCreate, 2, true, "create B"},  // both tries of the second file
      {FsCall::kWrite, 2, false, "write B"},   // a full disk at the second file
      {FsCall::kSync, 1, false, "write A"},    {FsCall::kRename, 1, false, "rename A"},
      {FsCall::kRename, 2, false, "rename B"},  // the first is already in place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    testing::WriteAll(*mem_, "/c/NORVA/a", oldA_);
    mem_->Remove("/prog/b");
    fault_.ResetCounts();
    if (c.onward)
      fault_.FailFrom(c.call, c.nth, kErrAccessDenied);
    else
      fault_.FailNth(c.call, c.nth, kErrWriteFailed);
    try {
      ReplaceFilesTogether(fault_, Writes());
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.place(), c.place);
    }
    fault_.FailNth(c.call, 0, 0);
    EXPECT_EQ(Contents("/c/NORVA/a"), oldA_);
    EXPECT_FALSE(mem_->Exists("/prog/b"));
    ExpectNoTemporaries();
  }
}

}  // namespace
}  // namespace norva
