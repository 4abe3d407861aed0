// The editor on a headless screen and an in-memory installation: program
// directory /prog (MST_AUTH.NRV), drive C: at /c, data directory C:\NORVA.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authors/editor.h"
#include "authors/settings.h"
#include "screen/keys.h"
#include "store/dos_path.h"
#include "store/fault_fs.h"
#include "store/fs.h"
#include "store/records.h"
#include "tests/support/headless.h"

namespace norva::test {

using Bytes = std::vector<uint8_t>;

inline CreatorRecord Creator(uint16_t number, std::string_view name) {
  CreatorRecord r;
  r.number = number;
  r.name = name;
  return r;
}

inline Bytes Encode(const std::vector<CreatorRecord>& records) {
  Bytes b(records.size() * CreatorRecord::kSize);
  for (size_t i = 0; i < records.size(); ++i)
    records[i].EncodeTo(b.data() + i * CreatorRecord::kSize);
  return b;
}

inline std::vector<CreatorRecord> Decode(const Bytes& b) {
  std::vector<CreatorRecord> out;
  for (size_t at = 0; at + CreatorRecord::kSize <= b.size(); at += CreatorRecord::kSize)
    out.push_back(CreatorRecord::DecodeFrom(&b[at]));
  return out;
}

// "name#number" of each record, for readable comparisons.
inline std::vector<std::string> Names(const std::vector<CreatorRecord>& records) {
  std::vector<std::string> out;
  for (const CreatorRecord& r : records)
    out.push_back(r.name.str() + "#" + std::to_string(r.number));
  return out;
}

class EditorTest : public ::testing::Test {
 protected:
  static constexpr const char* kMaster = "/prog/MST_AUTH.NRV";
  static constexpr const char* kPersonal = "/c/NORVA/AUTHORS.NRV";

  EditorTest()
      : mem_(NewMemFileSystem()), fault_(*mem_), paths_(fault_, DriveMap{{{'C', "/c"}}}, "/prog") {
    mem_->MakeDirectory("/c");
    mem_->MakeDirectory("/c/NORVA");
    mem_->MakeDirectory("/prog");
    // No settings file: the installation's default master password.
    ed_ = std::make_unique<Editor>(h_.screen(), paths_, LoadEditorSettings(paths_));
    ed_->dataPath = "C:\\NORVA";
  }

  void Put(const std::string& path, const Bytes& b) {
    std::unique_ptr<RandomFile> f;
    ASSERT_EQ(mem_->Create(path, &f), 0);
    if (!b.empty()) {
      ASSERT_EQ(f->WriteAt(0, b.data(), b.size()), 0);
    }
    f->Close();
  }
  void Put(const std::string& path, const std::vector<CreatorRecord>& r) { Put(path, Encode(r)); }
  // The file as stored, whatever the case of its name; {0xEE} when missing.
  Bytes Get(std::string_view dosName) {
    std::string host = paths_.Resolve(dosName);
    std::unique_ptr<RandomFile> f;
    if (mem_->Open(host, OpenMode::kRead, &f) != 0) return {0xEE};
    uint64_t size = 0;
    f->Size(&size);
    Bytes b(size);
    size_t got = 0;
    f->ReadAt(0, b.data(), b.size(), &got);
    return b;
  }
  Bytes Master() { return Get("MST_AUTH.NRV"); }
  Bytes Personal() { return Get("C:\\NORVA\\AUTHORS.NRV"); }

  // Loads both files as the start-up does after its questions.
  void Load() { LoadCreatorNames(ed_->files(), ed_->list); }

  // Entry number (3..count) of a name in the list, 0 when none.
  uint16_t EntryOf(std::string_view name) {
    for (uint16_t i = 3; i <= ed_->list.Count(); ++i)
      if (ed_->list.entry(i).name.view() == name) return i;
    return 0;
  }

  // True when text was on the screen at some key read.
  bool Saw(std::string_view text) const {
    for (const std::string& s : seen_)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  // Starts noting the screen at every key read (Saw).
  void Watch() {
    h_.script().OnRead([this](Screen& screen, int) {
      ScreenImage img = screen.Image();
      std::string all;
      for (int r = 1; r <= img.rows; ++r) all += img.RowText(r) + "\n";
      seen_.push_back(all);
    });
  }

  HeadlessScreen h_;
  std::unique_ptr<FileSystem> mem_;
  FaultFileSystem fault_;
  DosPaths paths_;
  std::unique_ptr<Editor> ed_;
  std::vector<std::string> seen_;
};

}  // namespace norva::test
