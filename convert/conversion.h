// The conversion of one data directory from the previous generation's files
// (TITLESV2.NRV, MAIN.NRV) into the current five, as a sequence of steps
// that the program shows one line each for. Every file is named bare, in
// the current directory of `paths` (the data directory).
//
// Which titles are converted is decided by TITLESV2.NRV alone (not
// "*DELETE", copies not 0), but their entries are taken from the whole of
// MAIN.NRV, in one pass that groups them by title: none is lost to where the
// title's entries were recorded to begin or how many copies it recorded.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "convert/entry_order.h"
#include "convert/issue_files.h"
#include "convert/title_files.h"
#include "convert/v2_files.h"
#include "store/dos_path.h"

namespace norva {

struct ConversionFigures {
  InventoryFigures recorded;   // TITLESV2.NRV's own figures of the titles converted
  InventoryFigures found;      // their entries in MAIN.NRV
  InventoryFigures converted;  // what was written (merged entries summed anew)
  uint64_t strayEntries = 0;   // live MAIN.NRV entries of titles not converted
};

// The rounded mean grade (halves away from zero); 0 without copies.
uint8_t RoundedAverage(uint64_t weight, uint64_t copies);

class Converter {
 public:
  // keepApart: the pointer file's KeepEqualEntriesApart is "S".
  Converter(const DosPaths& paths, bool keepApart);
  ~Converter();

  // LoadV2Titles.
  const V2Titles& LoadTitles();
  // WriteFirstTitleList: TITLE1.NRV with every title's number and name.
  void WriteFirstTitleList();
  // PrepareTitleTotals, then the one pass over MAIN.NRV and the opening of
  // MAIN_1.NRV and MAIN_2.NRV. From here on MAIN_2.NRV is written by a
  // thread of its own, title after title, beside the steps: the files share
  // nothing but the entries read, so each is written as it would be alone.
  void PrepareTitleTotals();
  // ConvertTitle for title i of LoadTitles().titles, in order: its entries
  // in MAIN_1.NRV (their totals follow once MAIN_2.NRV holds its own).
  void ConvertTitle(size_t i);
  // FinishTitleTotals: the totals of the titles converted, record 0 of
  // TITLE2.NRV, then TITLE1.NRV again with the chain heads; every file
  // written so far is closed and synced.
  void FinishTitleTotals();
  // PrepareDescriptions.
  void PrepareDescriptions();
  // Stops the writing of MAIN_2.NRV and waits for it and for the writes the
  // files have under way; a run that fails calls it before its save rolls
  // the files back.
  void Stop() noexcept;

  const V2Titles& titles() const { return titles_; }
  ConversionFigures Figures() const;
  // Bytes the grouping of the entries holds.
  size_t IndexBytes() const { return entries_ ? entries_->IndexBytes() : 0; }

 private:
  // What a title's entries came to in one file.
  struct Written {
    TitleSums sums;
    int32_t head = 0;
  };
  // One file's part of the conversion, with buffers reused from title to
  // title.
  struct FilePart {
    FilePart(const DosPaths& paths, bool inFull) : file(paths, inFull), full(inFull) {}
    IssueFileWriter file;
    bool full;
    std::vector<Written> titles;
    std::vector<const uint8_t*> readOrder;
    EntryOrder order;
  };
  // MAIN_2.NRV's titles put in order ahead of its writer, a batch at a
  // time, by a thread of their own: ordering is a third of that writer's
  // work. Merged entries are copied into the batch, which outlives the
  // order that made them.
  struct OrderedBatch {
    std::vector<const uint8_t*> entries;  // the batch's titles' one after the other
    std::vector<size_t> ends;             // each title's end in entries
    std::deque<std::array<uint8_t, packed::kMaxSize>> merged;
  };
  struct Ordering {
    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    static constexpr size_t kSlots = 4;
    OrderedBatch batches[kSlots];
    size_t made = 0, taken = 0;  // batches so far
    bool stopped = false;
    std::exception_ptr error;
    std::vector<const uint8_t*> readOrder;
    EntryOrder order;
  };
  static constexpr size_t kBatchTitles = 128;
  // Entries with and without a comment never merge or pass each other, so
  // each file's entries are ordered apart.
  void WriteTitleTo(FilePart& part, size_t i);
  void WriteFullFile();
  void OrderFullTitles();
  void WriteOrderedFullTitles();
  // Ends the ordering thread and waits for it (only once its batches are
  // no longer read).
  void StopOrdering() noexcept;
  void JoinFullWriter();

  const DosPaths& paths_;
  bool keepApart_;
  V2Titles titles_;
  std::optional<V2Entries> entries_;
  TitleTotalsFile totals_;
  FilePart short_;
  FilePart full_;
  size_t titlesConverted_ = 0;
  std::vector<TitleRecord> directory_;
  std::vector<uint32_t> nameOrder_;  // of the titles' names, for TITLE1.NRV
  InventoryFigures converted_;
  uint64_t runWeight_ = 0;  // title copies x title average, over the run
  std::vector<bool> numberDone_;
  // MAIN_2.NRV's writer; without a thread (none to be had) the steps write
  // it themselves.
  std::thread fullWriter_;
  bool fullInline_ = false;
  // Without it (no thread to be had) the writer orders its titles itself.
  std::unique_ptr<Ordering> ordering_;
  std::atomic<bool> stop_{false};
  std::exception_ptr fullError_;
};

}  // namespace norva
