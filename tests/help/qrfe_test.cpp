/*
 * Checks a string store that keeps each set in three files: the texts with a length byte in front,
 * a table of 4-byte positions, and a table of 5-byte gap records. The tests call the engine and
 * then compare the raw bytes of an in-memory file system, so they pin the file format as well as
 * the results. Several of them close the set, edit its bytes and open it again, because the edits
 * must not happen under an open engine. Opening with keep set to false rebuilds the gap table from
 * the data file, which gives a known starting point. Failing calls are produced by a file system
 * that wraps the in-memory one.
 */
#include "help/qrfe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/fault_fs.h"
#include "store/fs.h"
#include "store/runtime_error.h"

namespace norva {
namespace {

using Bytes = std::vector<uint8_t>;

// A failed open is reported with EXPECT because ASSERT cannot return from a function that has a
// result. The caller then gets an empty vector, so a test that indexes the bytes should check the
// size first.
Bytes ReadFile(FileSystem& fs, const std::string& path) {
  std::unique_ptr<RandomFile> f;
  EXPECT_EQ(fs.Open(path, OpenMode::kRead, &f), 0) << path;
  if (!f) return {};
  uint64_t size = 0;
  f->Size(&size);
  Bytes bytes(size);
  size_t got = 0;
  f->ReadAt(0, bytes.data(), bytes.size(), &got);
  return bytes;
}

// A failing ASSERT leaves only this helper, and the calling test goes on.
void WriteFile(FileSystem& fs, const std::string& path, const Bytes& bytes) {
  std::unique_ptr<RandomFile> f;
  ASSERT_EQ(fs.Create(path, &f), 0);
  ASSERT_EQ(f->WriteAt(0, bytes.data(), bytes.size()), 0);
}

// The bytes are stored lowest first, so four bytes of 255 read as -1. The top byte is made
// unsigned before the shift, since 255 shifted by 24 does not fit an int. The caller must make
// sure that at + 3 lies inside the vector.
int32_t Int32At(const Bytes& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                              (static_cast<uint32_t>(b[at + 3]) << 24));
}

class QrfeTest : public ::testing::Test {
 protected:
  // Declared before the engine, whose initialiser takes a reference to the file system behind this
  // pointer.
  std::unique_ptr<FileSystem> fs_ = NewMemFileSystem();
  QrfeEngine qrfe_{*fs_};

  // A good open returns slot 1, an open while the slot is taken returns 0, and a refused one
  // returns a negative code.
  int16_t Open(uint8_t maxLen, bool interleave = false, bool keep = true) {
    return qrfe_.QrfeOpen("/set", ".DAT", ".NDX", ".DST", maxLen, keep, interleave);
  }
  Bytes Data() { return ReadFile(*fs_, "/set.DAT"); }
  Bytes Entries() { return ReadFile(*fs_, "/set.NDX"); }
  Bytes Free() { return ReadFile(*fs_, "/set.DST"); }
};

TEST_F(QrfeTest, NewSetHasHeaderOneEntryAndOneGap) {
  ASSERT_EQ(Open(64), 1);
  const Bytes data = Data();
  ASSERT_EQ(data.size(), 64u + 128u);
  // Entry 0 is stored like any text: a length of 55, then 54 identification characters in bytes 1
  // to 54 and the maximum length in byte 55.
  EXPECT_EQ(data[0], 55);
  EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 55), kQrfeIdentification);
  EXPECT_EQ(data[55], 64);  // the set's maxLen closes the header
  EXPECT_EQ(data[1], 0x7F);
  EXPECT_EQ(data[2], 0xEC);
  EXPECT_EQ(data[53], 0x7F);
  EXPECT_EQ(data[54], 0xEC);
  EXPECT_TRUE(std::all_of(data.begin() + 56, data.end(), [](uint8_t c) { return c == 0; }));

  // The one entry is number 0, and its position 0 points at the header.
  EXPECT_EQ(Entries(), (Bytes{0, 0, 0, 0}));

  const Bytes free = Free();
  ASSERT_EQ(free.size(), 26u * 5u);
  // Record 0 stands before the 25 usable gap records and holds position -1. The first gap starts
  // behind the 56 header bytes and runs to the end of the first 128-byte block, so its length is
  // 128 - 56 = 72.
  EXPECT_EQ(Int32At(free, 0), -1);
  EXPECT_EQ(Int32At(free, 5), 56);
  EXPECT_EQ(free[9], 72);
  for (int r = 2; r <= 25; ++r) {
    EXPECT_EQ(Int32At(free, r * 5), -1) << r;
    EXPECT_EQ(free[r * 5 + 4], 0) << r;
  }
  EXPECT_EQ(qrfe_.QrfeRead(1, 0).back(), 64);
}

TEST_F(QrfeTest, RebuildLeavesOutTheBlockThatEndsTheFile) {
  // maxLen 128 (the largest allowed) makes a data file of exactly 256 bytes:
  // block 1 is all zeros but ends the file, so only block 0's gap is
  // recorded. The 133 bytes of maxLen 5 end in a partial block, never looked at.
  for (const uint8_t maxLen : {uint8_t{128}, uint8_t{5}}) {
    // Each length gets its own engine and its own file names, because the set is left open at the
    // end of the round.
    QrfeEngine qrfe(*fs_);
    const std::string base = "/len" + std::to_string(maxLen);
    ASSERT_EQ(qrfe.QrfeOpen(base, ".DAT", ".NDX", ".DST", maxLen, true, false), 1);
    const Bytes free = ReadFile(*fs_, base + ".DST");
    EXPECT_EQ(Int32At(free, 5), 56) << int(maxLen);
    EXPECT_EQ(free[9], 72) << int(maxLen);
    EXPECT_EQ(Int32At(free, 10), -1) << int(maxLen);
  }
}

TEST_F(QrfeTest, OpenValidatesInOrderAndChangesNothing) {
  struct Case {
    const char *data, *entry, *free;
    int maxLen;
    int16_t want;
  };
  // The early rows carry several faults at once, and the code returned tells which check ran
  // first: a length of 2 is also wrong in the first three, yet it is not what they report. Lengths
  // 4 and 129 lie just outside the accepted range of 5 to 128.
  const Case cases[] = {
      {"", ".A", "B", 2, -1},    // empty first, before the other faults
      {".A", ".A", "B", 2, -2},  // equal before missing "."
      {".A", ".B", "C", 2, -3},  // no "." before the length checks
      {".A", ".B", ".C", 4, -5}, {".A", ".B", ".C", 129, -7}, {".DAT", ".DAT", ".DST", 64, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qrfe_.QrfeOpen("/set", c.data, c.entry, c.free, static_cast<uint8_t>(c.maxLen), true,
                             false),
              c.want)
        << c.data << " " << c.entry << " " << c.free << " " << c.maxLen;
  }
  // A refused open must leave neither a file nor a taken slot behind, otherwise the good open
  // below would not return 1.
  EXPECT_FALSE(fs_->Exists("/set.DAT"));
  EXPECT_FALSE(qrfe_.IsOpen());
  ASSERT_EQ(Open(64), 1);
  EXPECT_EQ(Open(64), 0);  // slot in use
}

TEST_F(QrfeTest, StoreCutsAtMaxLenMinusOne) {
  // With a maximum of 20 the length byte takes one place, so 19 characters are kept whole and the
  // twentieth is cut without an error.
  ASSERT_EQ(Open(20), 1);
  const std::string kept(19, 'k');
  const int32_t a = qrfe_.QrfeStore(1, kept);
  const int32_t b = qrfe_.QrfeStore(1, std::string(20, 'c'));
  EXPECT_EQ(qrfe_.QrfeRead(1, a), kept);
  EXPECT_EQ(qrfe_.QrfeRead(1, b), std::string(19, 'c'));
}

TEST_F(QrfeTest, InterleavedStorageIsByteExact) {
  ASSERT_EQ(Open(64, /*interleave=*/true), 1);
  struct Case {
    std::string text;
    Bytes stored;
  };
  // The characters at odd places are written first and those at even places after them, so "abcde"
  // becomes a, c, e, b, d. The length byte stays in front, and reading has to undo the order.
  const Case cases[] = {
      {"abcde", {0x05, 0x61, 0x63, 0x65, 0x62, 0x64}},
      {"abcd", {0x04, 0x61, 0x63, 0x62, 0x64}},
      {"a", {0x01, 0x61}},
  };
  for (const Case& c : cases) {
    const int32_t e = qrfe_.QrfeStore(1, c.text);
    ASSERT_GT(e, 0);
    const Bytes data = Data();
    const Bytes entries = Entries();
    // Entry e has its position at byte e * 4 of the entry file, since entry 0 is the header.
    const int32_t pos = Int32At(entries, static_cast<size_t>(e) * 4);
    EXPECT_EQ(Bytes(data.begin() + pos, data.begin() + pos + c.stored.size()), c.stored) << c.text;
    EXPECT_EQ(qrfe_.QrfeRead(1, e), c.text);
  }
  // The header stays plain whatever the option.
  EXPECT_EQ(Data()[1], 0x7F);
  EXPECT_EQ(Data()[2], 0xEC);
}

TEST_F(QrfeTest, ReadStatuses) {
  ASSERT_EQ(Open(16), 1);
  const int32_t e = qrfe_.QrfeStore(1, "hello");
  const int32_t gone = qrfe_.QrfeStore(1, "bye");
  ASSERT_EQ(qrfe_.QrfeDelete(1, gone), 0);
  struct Case {
    int slot;
    int32_t entry;
    char status;
  };
  // The two stores took entries 1 and 2, so 3 is the first number past the end and gives -6 as
  // negative numbers do. The deleted entry gives -5, and slot 2 is refused before its entry
  // matters.
  const Case cases[] = {{1, -1, '6'}, {1, -5, '6'}, {1, 3, '6'}, {1, gone, '5'}, {2, e, '2'}};
  for (const Case& c : cases) {
    // Reading reports a failure as text behind two marker bytes. The marker is a literal of its
    // own because the E of "Error" is a hex digit and would be taken into the escape before it.
    EXPECT_EQ(qrfe_.QrfeRead(c.slot, c.entry), std::string("\x7F\xEC") + "Error: -" + c.status)
        << c.slot << " " << c.entry;
  }
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  EXPECT_EQ(qrfe_.QrfeRead(1, e), std::string("\x7F\xEC") + "Error: -1");
  EXPECT_EQ(qrfe_.QrfeStore(1, "x"), -1);
  EXPECT_EQ(qrfe_.QrfeDelete(1, e), -1);
  EXPECT_EQ(qrfe_.QrfeClose(1), -1);
  // Slot 3 is not a valid slot and gives -2, while a second close of slot 1 gives -1.
  EXPECT_EQ(qrfe_.QrfeClose(3), -2);
}

TEST_F(QrfeTest, TooLongAndZeroByteReadStatuses) {
  ASSERT_EQ(Open(16), 1);
  const int32_t e = qrfe_.QrfeStore(1, "abcdef");
  const int32_t pos = Int32At(Entries(), static_cast<size_t>(e) * 4);
  // The set is closed here so that the bytes can be edited and read afresh by the next open.
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);

  Bytes data = Data();
  for (uint8_t length : {16, 20}) {  // longer than maxLen - 1, the bytes still there
    data[pos] = length;
    // The file is made long enough for the length byte and 20 characters, so the status comes from
    // the length alone and not from a short file. With a maximum of 16 the longest valid length is
    // 15.
    data.resize(std::max<size_t>(data.size(), pos + 21u));
    std::fill(data.begin() + pos + 1, data.begin() + pos + 21, 'x');
    WriteFile(*fs_, "/set.DAT", data);
    ASSERT_EQ(Open(16), 1);
    EXPECT_EQ(qrfe_.QrfeRead(1, e), std::string("\x7F\xEC") + "Error: -3") << int(length);
    ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  }

  // The length is valid again, and the third of the six characters is now zero, which gives a
  // status of its own.
  data[pos] = 6;
  data[pos + 3] = 0;
  WriteFile(*fs_, "/set.DAT", data);
  ASSERT_EQ(Open(16), 1);
  EXPECT_EQ(qrfe_.QrfeRead(1, e), std::string("\x7F\xEC") + "Error: -4");
}

TEST_F(QrfeTest, BestGapIsTheSmallestFitAndTheLaterOfEquals) {
  ASSERT_EQ(Open(64), 1);
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  // Four blocks and one byte: the header, then gaps of 20, 20 and 30 bytes,
  // one per block, everything else in use.
  Bytes data = Data();
  // The extra byte starts a fifth block. Without it the fourth block would end the file, and a
  // rebuild would leave out its gap of 30.
  data.resize(4 * 128 + 1);
  std::fill(data.begin() + 56, data.end(), 'x');
  auto gap = [&](size_t at, size_t n) { std::fill(data.begin() + at, data.begin() + at + n, 0); };
  gap(138, 20);
  gap(261, 20);
  gap(384, 30);
  WriteFile(*fs_, "/set.DAT", data);
  ASSERT_EQ(Open(64, false, /*keep=*/false), 1);  // rebuilds the table
  EXPECT_EQ(qrfe_.freeTable()[0].position, 138);
  EXPECT_EQ(qrfe_.freeTable()[1].position, 261);
  EXPECT_EQ(qrfe_.freeTable()[2].position, 384);
  EXPECT_EQ(qrfe_.freeTable()[2].length, 30);
  EXPECT_EQ(qrfe_.freeTable()[3].position, -1);

  // The store runs while the argument is worked out, so the entry file is read after the new
  // position has been written.
  auto posOf = [&](int32_t n) { return Int32At(Entries(), static_cast<size_t>(n) * 4); };
  // Nineteen characters and the length byte fill a gap of 20 exactly.
  EXPECT_EQ(posOf(qrfe_.QrfeStore(1, std::string(19, 'a'))), 261);  // equal: the later
  EXPECT_EQ(posOf(qrfe_.QrfeStore(1, std::string(25, 'b'))), 384);  // only the 30 fits
  // The text takes 26 of the 30 bytes, so the gap record stays in its place and moves on to 410
  // with 4 bytes left.
  EXPECT_EQ(qrfe_.freeTable()[2].position, 384 + 26);
  EXPECT_EQ(qrfe_.freeTable()[2].length, 4);
  EXPECT_EQ(posOf(qrfe_.QrfeStore(1, std::string(19, 'c'))), 138);
  // Only the rest of 4 bytes remains, too small for 20, so the text goes to the end of the file at
  // 513.
  EXPECT_EQ(posOf(qrfe_.QrfeStore(1, std::string(19, 'd'))), 4 * 128 + 1);  // none left: the end
}

TEST_F(QrfeTest, DeletedBytesAreReusedAfterRebuild) {
  ASSERT_EQ(Open(64), 1);
  const int32_t a = qrfe_.QrfeStore(1, std::string(40, 'a'));
  const int32_t pos = Int32At(Entries(), static_cast<size_t>(a) * 4);
  ASSERT_EQ(qrfe_.QrfeDelete(1, a), 0);
  const Bytes data = Data();
  // Deleting clears 41 bytes: the length byte and the 40 characters. A later rebuild finds gaps by
  // these zeros.
  EXPECT_TRUE(
      std::all_of(data.begin() + pos, data.begin() + pos + 41, [](uint8_t c) { return !c; }));
  EXPECT_EQ(qrfe_.QrfeDelete(1, a), -3);  // free already: nothing written
  EXPECT_EQ(Data(), data);
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  ASSERT_EQ(Open(64, false, false), 1);
  const int32_t b = qrfe_.QrfeStore(1, std::string(40, 'b'));
  // The entry number is given out again as well as the bytes.
  EXPECT_EQ(b, a);
  EXPECT_EQ(Int32At(Entries(), static_cast<size_t>(b) * 4), pos);
}

TEST_F(QrfeTest, FragmentationAboveMaxLenRebuildsTheTable) {
  ASSERT_EQ(Open(64), 1);
  // A store into the gap (56, 72) adds what is left of it and L div 50.
  const int32_t first = qrfe_.QrfeStore(1, std::string(60, 'z'));
  // The text needs 61 bytes, which leaves 11 of the gap, and 60 div 50 adds 1, so the counter
  // stands at 12.
  EXPECT_EQ(qrfe_.fragmentation(), 72 - 61 + 1);
  ASSERT_EQ(qrfe_.QrfeDelete(1, first), 0);
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  ASSERT_EQ(Open(64), 1);
  std::vector<int32_t> e;
  for (int i = 0; i < 4; ++i) e.push_back(qrfe_.QrfeStore(1, std::string(30, 'a' + i)));
  const int32_t pos = Int32At(Entries(), static_cast<size_t>(e[1]) * 4);
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  ASSERT_EQ(Open(64, false, /*keep=*/false), 1);
  // The rebuild on opening has set the counter to zero, so the sums below come from the deletes
  // alone.
  ASSERT_EQ(qrfe_.fragmentation(), 0);
  auto tableHas = [&](int32_t p) {
    for (int i = 0; i < kQrfeTableSize; ++i) {
      if (qrfe_.freeTable()[i].position == p) return true;
    }
    return false;
  };
  ASSERT_EQ(qrfe_.QrfeDelete(1, e[1]), 0);
  ASSERT_EQ(qrfe_.QrfeDelete(1, e[2]), 0);
  // Each text of 30 characters frees 31 bytes. Two make 62, which does not pass the maximum of 64,
  // and so the freed position is not in the table yet. The third makes 93 and sets off the
  // rebuild.
  EXPECT_EQ(qrfe_.fragmentation(), 62);  // 31 each, not above maxLen yet
  EXPECT_FALSE(tableHas(pos));
  ASSERT_EQ(qrfe_.QrfeDelete(1, e[3]), 0);  // 93: the table is rebuilt
  EXPECT_EQ(qrfe_.fragmentation(), 0);
  EXPECT_EQ(qrfe_.entryHint(), 0);
  ASSERT_TRUE(tableHas(pos));
  const Bytes free = Free();
  // Table index 0 is record 1 of the file, five bytes in, because record 0 comes before the gaps.
  EXPECT_EQ(Int32At(free, 5), qrfe_.freeTable()[0].position);  // and written to the file
  EXPECT_EQ(free[9], qrfe_.freeTable()[0].length);
}

TEST_F(QrfeTest, HeaderFollowsLargerMaxLenAndRefusesSmaller) {
  ASSERT_EQ(Open(64), 1);
  const int32_t e = qrfe_.QrfeStore(1, "kept text");
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);

  EXPECT_EQ(Open(60), -6);
  EXPECT_FALSE(qrfe_.IsOpen());
  ASSERT_EQ(Open(100), 1);  // the slot was freed by the failed open
  // The cast keeps lengths from 128 up from turning negative where char is signed.
  EXPECT_EQ(static_cast<uint8_t>(qrfe_.QrfeRead(1, 0).back()), 100);
  EXPECT_EQ(qrfe_.QrfeRead(1, e), "kept text");
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  // Opening with 100 has rewritten the header, so the length that created the set is now too
  // small.
  EXPECT_EQ(Open(64), -6);
  EXPECT_EQ(Open(100), 1);
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  ASSERT_EQ(Open(101), 1);  // one more is enough to rewrite it
  EXPECT_EQ(static_cast<uint8_t>(qrfe_.QrfeRead(1, 0).back()), 101);
}

TEST_F(QrfeTest, MissingFileRecreatesTheWholeSet) {
  ASSERT_EQ(Open(64), 1);
  qrfe_.QrfeStore(1, "lost");
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  // Losing the gap table alone is enough to reset all three files, and the stored text goes with
  // them.
  ASSERT_EQ(fs_->Remove("/set.DST"), 0);
  ASSERT_EQ(Open(64), 1);
  EXPECT_EQ(Entries().size(), 4u);
  EXPECT_EQ(Data().size(), 64u + 128u);
}

TEST_F(QrfeTest, CloseTrimsTrailingZerosDownToMaxLenPlus128) {
  struct Case {
    size_t size;      // data file size before closing
    size_t lastByte;  // position of its last non-zero byte (0: the header only)
    size_t wantSize;
  };
  // The smallest size that closing may leave, 64 + 128 = 192, is also the size of a new set.
  const size_t floor = 64 + 128;
  // A file of 193 bytes is kept although it ends in a zero, and 194 is the first size that is cut.
  // In the last row the byte at 202 is in use, so the cut stops at 203.
  const Case cases[] = {
      {floor + 129 - 128, 0, floor + 1},  // maxLen + 129: left alone
      {floor + 2, 0, floor},
      {floor + 300, 0, floor},
      {floor + 300, floor + 10, floor + 11},
  };
  for (const Case& c : cases) {
    // The old file system is destroyed here, and the fixture's engine still refers to it. The loop
    // therefore works only with q, which is gone before the next round replaces the files.
    fs_ = NewMemFileSystem();
    QrfeEngine q(*fs_);
    ASSERT_EQ(q.QrfeOpen("/set", ".DAT", ".NDX", ".DST", 64, true, false), 1);
    ASSERT_EQ(q.QrfeClose(1), 0);
    Bytes data = Data();
    data.resize(c.size, 0);
    if (c.lastByte) data[c.lastByte] = 'x';
    WriteFile(*fs_, "/set.DAT", data);
    ASSERT_EQ(q.QrfeOpen("/set", ".DAT", ".NDX", ".DST", 64, true, false), 1);
    ASSERT_EQ(q.QrfeClose(1), 0);
    EXPECT_EQ(Data().size(), c.wantSize) << c.size << " " << c.lastByte;
  }
}

TEST_F(QrfeTest, ReadOnlyOpenNeverWrites) {
  ASSERT_EQ(Open(64, true), 1);
  const int32_t e = qrfe_.QrfeStore(1, "read me");
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  const Bytes data = Data(), entries = Entries(), free = Free();

  QrfeEngine reader(*fs_);
  // The set was made with 64. An ordinary open with 73 would rewrite the header, but this one has
  // to leave it alone, as the comparison of the bytes below shows.
  ASSERT_EQ(reader.QrfeOpenReadOnly("/set", ".DAT", ".NDX", ".DST", 73, true), 1);
  EXPECT_EQ(reader.QrfeRead(1, e), "read me");
  EXPECT_EQ(reader.QrfeStore(1, "no"), -1);
  EXPECT_EQ(reader.QrfeDelete(1, e), -1);
  EXPECT_EQ(reader.QrfeClose(1), 0);
  EXPECT_EQ(Data(), data);
  EXPECT_EQ(Entries(), entries);
  EXPECT_EQ(Free(), free);

  // The set is read whole at opening: later reads never touch the files.
  FaultFileSystem faulty(*fs_);
  QrfeEngine cached(faulty);
  ASSERT_EQ(cached.QrfeOpenReadOnly("/set", ".DAT", ".NDX", ".DST", 73, true), 1);
  // Reads fail from here on, so the two answers below can come only from memory, including the one
  // for an entry past the end.
  faulty.FailFrom(FsCall::kRead, 1, kErrReadPastEnd);
  EXPECT_EQ(cached.QrfeRead(1, e), "read me");
  EXPECT_EQ(cached.QrfeRead(1, e + 1), std::string("\x7F\xEC") + "Error: -6");

  ASSERT_EQ(fs_->Remove("/set.DST"), 0);
  // A missing file gives -8 here, where an ordinary open would create the set anew.
  EXPECT_EQ(reader.QrfeOpenReadOnly("/set", ".DAT", ".NDX", ".DST", 73, true), -8);
  EXPECT_FALSE(fs_->Exists("/set.DST"));
  EXPECT_EQ(Data(), data);
}

TEST_F(QrfeTest, FileErrorsRaiseRuntimeError) {
  ASSERT_EQ(Open(64), 1);
  ASSERT_EQ(qrfe_.QrfeClose(1), 0);
  FaultFileSystem faulty(*fs_);
  QrfeEngine q(faulty);
  ASSERT_EQ(q.QrfeOpen("/set", ".DAT", ".NDX", ".DST", 64, true, false), 1);
  // Armed after the open has succeeded, so the failing write is one made by the store.
  faulty.FailNth(FsCall::kWrite, 1, kErrWriteFailed);
  try {
    q.QrfeStore(1, "full disk");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kErrWriteFailed);
    EXPECT_THAT(e.what(), ::testing::StartsWith("Runtime error 101 at "));
  }
}

}  // namespace
}  // namespace norva
