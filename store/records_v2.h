// The record layouts of the previous generation's inventory (MAIN.NRV and
// TITLESV2.NRV), which only the data converter reads. Kept beside the
// current layouts so that both share the field types and the encoding rules:
// little-endian fields, counted strings with their left-over bytes kept on a
// round trip, Real48 bytes as stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/records.h"

namespace norva {

// MAIN.NRV, 87 bytes, no header record. Bytes 0..25 are laid out as in
// IssueShortRecord; `type` is stored in the case it was typed.
struct IssueRecordV2 {
  static constexpr size_t kSize = 87;
  uint16_t titleNumber = 0;
  CountedString<7> type;
  uint16_t issueNumber = 0;
  Real48 cost;
  Real48 value;
  uint8_t condition = 0;  // a grade or a letter grade, as stored
  uint8_t quantity = 0;
  CountedString<60> comment;

  void EncodeTo(uint8_t* out) const;
  static IssueRecordV2 DecodeFrom(const uint8_t* in);
  bool IsDeleted() const { return type == kDeletedMark; }
};

// TITLESV2.NRV, 63 bytes, no header record.
struct TitleRecordV2 {
  static constexpr size_t kSize = 63;
  CountedString<40> name;
  uint16_t titleNumber = 0;
  int32_t copies = 0;  // 0: the title holds nothing
  Real48 totalCost;
  Real48 totalValue;
  int32_t firstIssue = 0;  // MAIN.NRV record near which the title's entries begin

  void EncodeTo(uint8_t* out) const;
  static TitleRecordV2 DecodeFrom(const uint8_t* in);
  // All bytes zero but the name, "*DELETE".
  static TitleRecordV2 Blank();
  bool IsDeleted() const { return name == kDeletedMark; }
};

}  // namespace norva
