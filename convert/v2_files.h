// Reading the previous generation's inventory: the titles of TITLESV2.NRV
// and, in one pass over MAIN.NRV, the entries of every title to convert,
// grouped by title. The two files are only read (a missing one is created
// empty, so that the run goes on with no titles or no entries).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/dos_path.h"
#include "store/record_file.h"
#include "store/records_v2.h"

namespace norva {

inline constexpr char kTitlesV2File[] = "TITLESV2.NRV";
inline constexpr char kMainV2File[] = "MAIN.NRV";

// Copies, value and cost of a set of entries or titles.
struct InventoryFigures {
  int64_t copies = 0;
  double value = 0;
  double cost = 0;
  bool operator==(const InventoryFigures&) const = default;
};

struct V2Titles {
  // The titles to convert, in file order: not "*DELETE", copies not 0.
  std::vector<TitleRecordV2> titles;
  InventoryFigures recorded;  // summed from the titles' own figures
  uint16_t highestTitle = 0;
};

// LoadV2Titles: TITLESV2.NRV in the current directory of `paths`; a missing
// file is created holding one blank record.
V2Titles LoadV2Titles(const DosPaths& paths);

// The live entries (type not "*DELETE", title number not 0) of the titles to
// convert, each title's in the order of MAIN.NRV, kept packed (see
// packed:: in entry_order.h): the 26 bytes every issue record starts with,
// less the title number, and the comment's meaningful characters only. A
// title's entries with and without a comment each fill a chain of small
// chunks taken from large blocks, so that the grouping never copies what it
// has already grouped, and holds at most two part-filled chunks a title.
// A large file is grouped by two threads at once, each reading the whole
// file for one half of the titles into blocks of its own, beside the one
// that sums the figures.
class V2Entries {
 public:
  // One sequential pass over MAIN.NRV; a missing file is created empty.
  // A title number that two titles share gives its entries to the first.
  static V2Entries Collect(const DosPaths& paths, const std::vector<TitleRecordV2>& titles);

  // Title i's entries (i indexes the titles given to Collect): those
  // without a comment, then those with one, each in file order.
  std::vector<IssueRecordV2> EntriesOf(size_t i) const;
  // The same, packed, in place: valid while this object lives. `comments`:
  // only the entries without a comment (0), only those with one (1), or
  // all (-1).
  void PackedEntriesOf(size_t i, std::vector<const uint8_t*>* out, int comments = -1) const;

  // Figures of the entries found for the titles to convert.
  const InventoryFigures& found() const { return found_; }
  // Live entries of titles that are not converted (deleted titles, titles
  // without recorded copies, numbers without a title).
  uint64_t strayEntries() const { return stray_; }
  // Bytes the grouping holds (its blocks and the chains' ends).
  size_t IndexBytes() const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Chain {
    uint32_t head = kNone;
    uint32_t tail = kNone;
    uint32_t entries = 0;
  };
  struct FreeBlock {
    void operator()(uint8_t* p) const;
  };
  // The blocks one thread takes chunks from; a chunk's number carries its
  // arena in the top bit.
  struct Arena {
    std::vector<std::unique_ptr<uint8_t[], FreeBlock>> blocks;
    uint32_t chunks = 0;
  };
  static constexpr uint32_t kArenaBit = uint32_t{1} << 31;
  static uint8_t* NewBlock(bool huge);
  uint8_t* ChunkAt(uint32_t id) const;
  uint32_t NewChunk(int arena);
  void Append(int arena, size_t title, const uint8_t* record);
  // One thread's part: the entries of titles first to end - 1.
  void Group(RecordFile& file, const std::vector<uint32_t>& byNumber, int arena, uint32_t first,
             uint32_t end, const std::atomic<bool>& stop);

  Arena arenas_[2];
  // Every block on huge pages, the first too: for a file whose entries
  // fill each arena's first block even at their smallest.
  bool hugeFirst_ = false;
  // Two per title: its entries without a comment, then those with one, as
  // each file takes its own.
  std::vector<Chain> chains_;
  uint64_t stray_ = 0;
  InventoryFigures found_;
};

}  // namespace norva
