// One title's share of the export worked out away from the screen and the
// files, on a loading thread: its rows of issues.txt and artist.txt, its
// progress marks and, entry by entry, what the run counts and reports. The
// run then takes it entry after entry, in order, so that a pause or an
// abort falls exactly where it would in a plain loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/creator_rows.h"
#include "store/collection_reader.h"
#include "store/records.h"
#include "store/title_directory.h"
#include "store/title_records.h"

namespace norva {

// Bytes formatted in place at its end, growing as needed.
class RowBuffer {
 public:
  // Room for kMaxRowBytes at the end; Commit hands back where the row ended.
  char* Room() {
    if (capacity_ - size_ < kMaxRowBytes) Grow();
    return data_.get() + size_;
  }
  void Commit(char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  void Clear() { size_ = 0; }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  void Grow();
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct TitleExport {
  struct Entry {
    // Where its rows and marks end in issues, artist and marks.
    uint32_t issuesEnd = 0;
    uint32_t artistEnd = 0;
    uint32_t marksEnd = 0;
    uint16_t artistRows = 0;
    uint8_t copies = 0;  // the quantity written; 0 when held back
    bool gimmick = false;
    bool repeated = false;
    bool typeError = false;
  };
  DescriptionLines description{};
  std::vector<Entry> entries;
  // The entries' gimmicks, copies and artist rows together.
  uint32_t gimmicks = 0;
  uint32_t copies = 0;
  uint32_t artistRows = 0;
  // Each repeated or type-error entry, in list order, for its report, and
  // where it stands in entries.
  std::vector<IssueEntry> heldBack;
  std::vector<uint32_t> heldAt;
  RowBuffer issues;
  RowBuffer artist;
  RowBuffer marks;  // at most 29 an entry
};

// The rows, marks and findings of the entries of `title` exported as
// exportedTitle, into out (whatever it held is replaced). The rows come
// straight from the stored records, gathered in `records`, where these
// stand in display order; otherwise from the entries `reader` loads.
void PrepareTitleExport(uint32_t exportedTitle, const TitleRecord& title, CollectionReader& reader,
                        TitleRecords& records, const CreatorLookup& creators, TitleExport& out);

}  // namespace norva
