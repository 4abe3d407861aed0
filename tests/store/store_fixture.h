// An in-memory data directory for the store's tests: drive C: is /c, the data
// directory C:\NORVA, the program directory /prog.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "store/dos_path.h"
#include "store/fault_fs.h"
#include "store/fs.h"
#include "store/records.h"
#include "tests/support/data_dir_fixture.h"

namespace norva::testing {

using Bytes = std::vector<uint8_t>;

// Reads the file in one call, sized by Size. A failed open is reported with EXPECT, since ASSERT
// cannot be used in a function that returns a value, and the caller then gets an empty vector.
inline Bytes ReadAll(FileSystem& fs, const std::string& path) {
  std::unique_ptr<RandomFile> f;
  EXPECT_EQ(fs.Open(path, OpenMode::kRead, &f), 0) << path;
  if (!f) return {};
  uint64_t size = 0;
  f->Size(&size);
  Bytes b(static_cast<size_t>(size));
  size_t got = 0;
  f->ReadAt(0, b.data(), b.size(), &got);
  return b;
}

// A failing ASSERT ends this function but not the calling test, which runs on with the failure
// recorded.
inline void WriteAll(FileSystem& fs, const std::string& path, const Bytes& b) {
  std::unique_ptr<RandomFile> f;
  ASSERT_EQ(fs.Create(path, &f), 0) << path;
  ASSERT_EQ(f->WriteAt(0, b.data(), b.size()), 0);
  f->Close();
}

// Lays the records end to end without a header, so record i starts at i * R::kSize.
template <typename R>
Bytes Encode(const std::vector<R>& records) {
  Bytes b(records.size() * R::kSize);
  for (size_t i = 0; i < records.size(); ++i) records[i].EncodeTo(b.data() + i * R::kSize);
  return b;
}

template <typename R>
std::vector<R> Decode(const Bytes& b) {
  std::vector<R> out;
  // Takes whole records: 50 bytes of 15-byte records give three, and the last five bytes are
  // dropped.
  for (size_t at = 0; at + R::kSize <= b.size(); at += R::kSize)
    out.push_back(R::DecodeFrom(&b[at]));
  return out;
}

inline IssueShortRecord Short(uint16_t title, std::string_view type, uint16_t issue, int32_t next,
                              uint8_t quantity = 1, double cost = 1.0, uint8_t condition = 3) {
  IssueShortRecord r;
  r.titleNumber = title;
  r.type = type;
  r.issueNumber = issue;
  r.cost = Real48::FromDouble(cost);
  // Twice the cost, so that code which mixes up the two fields gives a visible difference.
  r.value = Real48::FromDouble(cost * 2);
  r.condition = condition;
  r.quantity = quantity;
  r.next = next;
  return r;
}

inline IssueFullRecord Full(uint16_t title, std::string_view type, uint16_t issue, int32_t next,
                            std::string_view comment, uint8_t quantity = 1) {
  IssueFullRecord r;
  r.titleNumber = title;
  r.type = type;
  r.issueNumber = issue;
  r.cost = Real48::FromDouble(1.0);
  r.value = Real48::FromDouble(2.0);
  r.condition = 3;
  r.quantity = quantity;
  r.comment = comment;
  r.next = next;
  return r;
}

// A firstLine of -1, the default, means no description: ReadDescription then opens no file.
inline TitleRecord Title(uint16_t n, std::string_view name, int32_t firstShort = -1,
                         int32_t firstFull = -1, int16_t firstLine = -1) {
  TitleRecord r;
  r.titleNumber = n;
  r.name = name;
  r.firstShort = firstShort;
  r.firstFull = firstFull;
  r.firstLine = firstLine;
  return r;
}

// Unlike Short and Full, this sets neither a title number nor a link to a next record.
inline IssueEntry Entry(std::string_view type, uint16_t issue, uint8_t condition = 3,
                        uint8_t quantity = 1, double cost = 1.0, std::string_view comment = "") {
  IssueEntry e;
  e.type = type;
  e.issueNumber = issue;
  e.condition = condition;
  e.quantity = quantity;
  e.cost = Real48::FromDouble(cost);
  e.value = Real48::FromDouble(cost * 2);
  e.comment = comment;
  return e;
}

// Setup through this class goes straight to mem_, so it neither uses up a fault set on fault_ nor
// adds to its call counts.
class StoreTest : public test::FaultDataDirTest {
 protected:
  std::string Data(std::string_view leaf) const { return "/c/NORVA/" + std::string(leaf); }
  // Writes under the exact spelling given, whereas Get also finds another case: what Put stored as
  // "title1.nrv" can be read with Get("TITLE1.NRV").
  void Put(std::string_view leaf, const Bytes& b) { WriteAll(*mem_, Data(leaf), b); }
  // Whatever its case on disk, like the programs.
  Bytes Get(std::string_view leaf) {
    return ReadAll(*mem_, paths_.Resolve("C:\\NORVA\\" + std::string(leaf)));
  }
  // R must be named when the records are passed as a braced list, from which it cannot be deduced.
  template <typename R>
  void PutRecords(std::string_view leaf, const std::vector<R>& r) {
    Put(leaf, Encode(r));
  }
  // R appears in no parameter, so the caller has to name it.
  template <typename R>
  std::vector<R> GetRecords(std::string_view leaf) {
    return Decode<R>(Get(leaf));
  }
};

}  // namespace norva::testing
