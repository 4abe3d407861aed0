/*
 * Runs a caching file system over an in-memory one and checks that reads through it return the
 * stored bytes while fewer calls reach the layer below. The fixture puts a counting layer between
 * the two, so a test can tell an answer from the cache from one fetched below.
 */
#include "store/read_cache_fs.h"

#include <gtest/gtest.h>

#include "store/fault_fs.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

using testing::Bytes;

class ReadCacheTest : public ::testing::Test {
 protected:
  // The file is written straight to the bottom layer, so the counts start without it. Byte i holds
  // the value i, which lets a test derive the expected bytes from the offset.
  ReadCacheTest() : mem_(NewMemFileSystem()), counted_(*mem_), cache_(counted_, 16, 2) {
    Bytes b(100);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
    testing::WriteAll(*mem_, "/f", b);
  }
  // Opens and closes the file on each call, so reuse seen across calls comes from the cache and
  // not from a kept handle. The result is cut to the count actually read.
  Bytes Read(uint64_t at, size_t n) {
    std::unique_ptr<RandomFile> f;
    EXPECT_EQ(cache_.Open("/f", OpenMode::kRead, &f), 0);
    Bytes out(n);
    size_t got = 0;
    EXPECT_EQ(f->ReadAt(at, out.data(), n, &got), 0);
    out.resize(got);
    EXPECT_EQ(f->Close(), 0);
    return out;
  }
  // Declaration order matters: each layer refers to the one above it here, so it is built after it
  // and destroyed before it.
  std::unique_ptr<FileSystem> mem_;
  FaultFileSystem counted_;
  ReadCachingFileSystem cache_;
};

TEST_F(ReadCacheTest, ReadsMatchTheFileAndReuseWindowsAndOpenings) {
  // (offset, length): inside a window, across two, longer than one, at the
  // end of the file and beyond it.
  const std::pair<uint64_t, size_t> reads[] = {{0, 4},  {5, 8},   {14, 4}, {20, 40},
                                               {96, 8}, {100, 4}, {2, 3}};
  for (const auto& [at, n] : reads) {
    Bytes want;
    // Clipped at the file's 100 bytes: a read of 8 at 96 expects four bytes, a read at 100 expects
    // none.
    for (uint64_t i = at; i < std::min<uint64_t>(at + n, 100); ++i)
      want.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(Read(at, n), want) << at << "+" << n;
  }
  EXPECT_EQ(counted_.Calls(FsCall::kOpen), 1u);
  const uint64_t baseReads = cache_.baseReads();
  Read(1, 2);  // window 0 is still held
  EXPECT_EQ(cache_.baseReads(), baseReads);
}

TEST_F(ReadCacheTest, ChangesPassThroughAndAreSeen) {
  EXPECT_EQ(Read(0, 2), (Bytes{0, 1}));
  std::unique_ptr<RandomFile> f;
  EXPECT_EQ(cache_.Open("/f", OpenMode::kRead, &f), 0);
  EXPECT_NE(f->WriteAt(0, "x", 1), 0);  // an opening for reading only

  // The new file is shorter, so neither the old bytes nor the old length of 100 may be served
  // afterwards.
  testing::WriteAll(cache_, "/f", Bytes{9, 9, 9});
  EXPECT_EQ(Read(0, 8), (Bytes{9, 9, 9}));
  EXPECT_FALSE(cache_.Exists("/g"));
  ASSERT_EQ(cache_.MakeDirectory("/g"), 0);
  EXPECT_TRUE(cache_.Exists("/g"));
  EXPECT_TRUE(cache_.IsDirectory("/g"));
}

}  // namespace
}  // namespace norva
