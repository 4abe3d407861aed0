// A small inventory on an in-memory file system, for the flows that load and
// write titles: a data directory holding the five files with one blank
// record each, and helpers to make entries and titles.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/dos_path.h"
#include "store/fs.h"
#include "store/issue_list.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_directory.h"
#include "tests/support/inventory.h"

namespace norva::test {

// A new title with its entries, written as the store writes a title's
// entries (the directory itself is left to the caller).
inline void StoreNewTitle(const DataFiles& files, Inventory& inv, uint16_t number,
                          std::string_view name, const std::vector<IssueEntry>& entries,
                          bool keepApart = false) {
  inv.directory.InsertTitle(TitleWithoutEntries(number, name));
  FreeIssueList(inv.issues);
  for (IssueEntry e : entries) {
    e.titleNumber = number;
    InsertIssue(inv.issues, e, false, keepApart);
  }
  inv.current = CurrentTitle{};
  inv.current.number = number;
  WriteTitleIssues(files, inv);
}

struct MemInventory {
  std::unique_ptr<FileSystem> fs = NewMemFileSystem();
  DosPaths paths{*fs, DriveMap{}, "/"};
  DataFiles files{paths, "/data"};
  Inventory inv;

  MemInventory() {
    fs->MakeDirectory("/data");
    WriteBlank(kTitle1File, TitleRecord::kSize, [](uint8_t* p) { TitleRecord{}.EncodeTo(p); });
    WriteBlank(kTitle2File, TitleTotalsRecord::kSize,
               [](uint8_t* p) { TitleTotalsRecord{}.EncodeTo(p); });
    WriteBlank(kTitle3File, TitleDescriptionLine::kSize,
               [](uint8_t* p) { TitleDescriptionLine{}.EncodeTo(p); });
    WriteBlank(kMain1File, IssueShortRecord::kSize,
               [](uint8_t* p) { IssueShortRecord{}.EncodeTo(p); });
    WriteBlank(kMain2File, IssueFullRecord::kSize,
               [](uint8_t* p) { IssueFullRecord{}.EncodeTo(p); });
  }

  // A title in the directory (memory only), heads -1.
  void AddTitle(uint16_t number, std::string_view name) {
    inv.directory.InsertTitle(TitleWithoutEntries(number, name));
    if (number > inv.directory.highestTitleNumber) inv.directory.highestTitleNumber = number;
    ++inv.directory.titleCount;
  }

  // Stores entries for a title as the add flow would (load, insert, write).
  void Store(uint16_t number, const std::vector<IssueEntry>& entries) {
    inv.current.number = number;
    LoadTitleIssues(files, inv);
    for (IssueEntry e : entries) {
      e.titleNumber = number;
      InsertIssue(inv.issues, e, false, inv.keepEqualEntriesApart);
    }
    WriteTitleIssues(files, inv);
    RewriteDirectory(files, inv);
  }

  // The title's entries as a fresh load finds them.
  std::vector<IssueEntry> Load(uint16_t number) {
    inv.current.number = number;
    LoadTitleIssues(files, inv);
    return {inv.issues.begin(), inv.issues.end()};
  }

  std::vector<uint8_t> Bytes(std::string_view leaf) {
    std::unique_ptr<RandomFile> f;
    std::string path = files.HostPath(leaf);
    if (fs->Open(path, OpenMode::kRead, &f) != 0) return {};
    uint64_t size = 0;
    f->Size(&size);
    std::vector<uint8_t> out(size);
    size_t got = 0;
    f->ReadAt(0, out.data(), out.size(), &got);
    out.resize(got);
    return out;
  }

  void WriteBytes(std::string_view leaf, const std::vector<uint8_t>& bytes) {
    std::string path = files.HostPath(leaf);
    WriteWholeFile(*fs, path, std::string(leaf), bytes, false);
  }

 private:
  template <typename Fill>
  void WriteBlank(std::string_view leaf, size_t size, Fill fill) {
    std::vector<uint8_t> rec(size);
    fill(rec.data());
    WriteBytes(leaf, rec);
  }
};

}  // namespace norva::test
