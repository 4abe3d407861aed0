// Writing the converted entries into MAIN_1.NRV (entries without a comment)
// and MAIN_2.NRV (entries with one), title after title, each file kept open
// for the whole run.
//
// Each title searches its slots from just before the head the previous
// title left, taking free records, "*DELETE" records and its own records of
// an earlier run, and the file's last record, which is kept free by
// appending a blank behind it whenever it is taken. From absent files every
// title's records are therefore consecutive. Each record's `next` names the
// record actually written next for the title, so a record of another title
// between two slots (a run over existing files) does not cut the chain.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/v2_files.h"
#include "store/dos_path.h"
#include "store/record_file.h"

namespace norva {

inline constexpr char kMain1Name[] = "MAIN_1.NRV";
inline constexpr char kMain2Name[] = "MAIN_2.NRV";

// What one title's entries came to in one file, or in both.
struct TitleSums {
  uint32_t copies = 0;
  uint32_t conditionWeight = 0;  // grade x quantity
  double cost = 0;
  double value = 0;
  void Add(const TitleSums& o);
};

class IssueFileWriter {
 public:
  // full: MAIN_2.NRV (105-byte records, type in capitals, comment kept).
  IssueFileWriter(const DosPaths& paths, bool full);

  // Opens the file; a missing or empty one starts with one blank record.
  // The records of an existing file are indexed by title once, so that a
  // title's leftovers are found without sweeping the file for each title.
  void Open();
  // Writes title t's entries (packed, see entry_order.h) that belong in
  // this file, in the order given, once a run; the head moves to the first record
  // written, and stays where the previous title left it when none is.
  TitleSums WriteTitle(uint16_t t, std::span<const uint8_t* const> entries);
  int32_t head() const { return head_; }
  void Close(bool sync);
  // For a run that failed: the file closed without writing more, once the
  // writes already handed on are made.
  void Discard() noexcept { file_.Discard(); }

  static bool BelongsInFull(const uint8_t* packedEntry);

 private:
  // The first record at or after pos that title t may take.
  uint64_t NextUsable(uint64_t pos, uint16_t t, const std::vector<uint32_t>& own);
  void NoteRecord(uint64_t n, const uint8_t* r);
  void Encode(uint16_t t, const uint8_t* e, int32_t next, uint8_t* out) const;
  void PatchNext(uint64_t n, int32_t next);
  void Blank(uint64_t n);

  bool full_;
  size_t size_;
  RecordFile file_;
  int32_t head_ = 0;
  std::vector<uint8_t> blank_;
  // Records each title held when the file was opened, its leftovers and
  // its own to take again: a title number is written once a run (the
  // converter gives a number's entries to its first title only), so the
  // records written this run need no list.
  std::unordered_map<uint16_t, std::vector<uint32_t>> existing_;
  // One bit a record, set for a record any title may take (free or
  // "*DELETE"), so that the slot search skips taken records a word at a
  // time instead of reading each: a run over existing files would
  // otherwise read most of the file again for every title.
  std::vector<uint64_t> free_;
};

}  // namespace norva
