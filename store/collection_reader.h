// Title after title of the whole collection, loaded as LoadTitleIssues loads
// one title, for work that visits every title (reports): the files stay open
// for reading across titles and are read in large blocks, and the entries go
// to one flat array reused from title to title, so the work costs about one
// reading of the files and its memory does not grow with the collection.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/dos_path.h"
#include "store/record_file.h"
#include "store/records.h"
#include "store/title_directory.h"

namespace norva {

class CollectionReader {
 public:
  // keepEqualEntriesApart: the data directory's mode, so that entries come in
  // the order (and merged) as LoadTitleIssues gives them. blockBytes: the
  // size of each file's read blocks, 0 for the record file's own; a pass that
  // must keep its memory flat takes small ones.
  CollectionReader(const DataFiles& files, bool keepEqualEntriesApart, size_t blockBytes = 0);
  ~CollectionReader();
  CollectionReader(const CollectionReader&) = delete;
  CollectionReader& operator=(const CollectionReader&) = delete;

  // The entries of `title` in display order and its description lines, as
  // LoadTitleIssues and ReadDescription give them for that directory node.
  // Missing MAIN files are created empty and a missing TITLE3.NRV with one
  // blank record, as there. Valid until the next Load.
  void Load(const TitleRecord& title);
  const std::vector<IssueEntry>& entries() const { return entries_; }
  const DescriptionLines& description() const { return description_; }

 private:
  struct Chain;
  void Open();
  void Insert(const IssueEntry& e, bool append);
  const DataFiles& files_;
  bool keepEqualEntriesApart_;
  size_t blockBytes_;
  std::unique_ptr<Chain> short_;
  std::unique_ptr<Chain> full_;
  std::unique_ptr<RecordFile> title3_;
  std::vector<IssueEntry> entries_;
  bool inKeyOrder_ = true;  // entries_ ascending by type, issue, condition
  DescriptionLines description_{};
};

}  // namespace norva
