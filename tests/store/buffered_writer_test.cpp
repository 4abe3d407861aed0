/*
 * Checks a file writer that gathers output in a small buffer. One test mixes lines, rows formatted
 * in place and short strings and compares the file with a string built alongside; the other makes
 * the disk refuse a write and looks at the error raised.
 */
#include "store/buffered_writer.h"

#include <gtest/gtest.h>

#include "store/fault_fs.h"
#include "store/runtime_error.h"
#include "tests/store/store_fixture.h"

namespace norva {
namespace {

std::string Text(const testing::Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(BufferedWriterTest, LinesAndRowsInPlaceCrossingBufferFullsKeepEveryByte) {
  auto mem = NewMemFileSystem();
  // A 10-byte buffer: every kind of write reaches past a buffer-full.
  BufferedFileWriter w(*mem, "/f", "F.TXT", 10);
  w.Create();
  std::string expected;
  for (int i = 0; i < 30; ++i) {
    const std::string line = "line " + std::to_string(i);
    w.WriteLine(line);
    expected += line + "\r\n";
    // A row formatted in place, longer than the buffer.
    char* p = w.Reserve();
    const std::string row = "row in place " + std::string(static_cast<size_t>(i), 'x');
    std::copy(row.begin(), row.end(), p);
    // Commit takes the end of the row, not its length. Rows grow from 13 to 42 bytes against a
    // buffer of 10.
    w.Commit(p + row.size());
    expected += row;
    w.Write("|");
    expected += "|";
    EXPECT_EQ(w.size(), expected.size());
  }
  w.Close();
  EXPECT_EQ(Text(testing::ReadAll(*mem, "/f")), expected);
}

TEST(BufferedWriterTest, AFailedWriteIsTheRuntimeError) {
  auto mem = NewMemFileSystem();
  FaultFileSystem fault(*mem);
  BufferedFileWriter w(fault, "/f", "F.TXT", 8);
  w.Create();
  fault.FailFrom(FsCall::kWrite, 1, kErrWriteFailed);
  char* p = w.Reserve();
  // Eight bytes fill the buffer exactly, so the failing write happens inside Commit.
  std::fill(p, p + 8, 'a');
  try {
    w.Commit(p + 8);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Runtime error 101 at write F.TXT");
  }
}

}  // namespace
}  // namespace norva
