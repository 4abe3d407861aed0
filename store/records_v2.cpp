/*
 * Converts both record types to and from fixed byte offsets; encoder and decoder must agree on
 * each one, and the caller's buffer must hold kSize bytes.
 */
#include "store/records_v2.h"

#include "store/issue_head.h"

namespace norva {

void IssueRecordV2::EncodeTo(uint8_t* out) const {
  EncodeIssueHead(*this, out);
  comment.EncodeTo(out + kIssueHeadSize);
}

IssueRecordV2 IssueRecordV2::DecodeFrom(const uint8_t* in) {
  IssueRecordV2 r;
  DecodeIssueHead(in, r);
  r.comment = CountedString<60>::DecodeFrom(in + kIssueHeadSize);
  return r;
}

void TitleRecordV2::EncodeTo(uint8_t* out) const {
  name.EncodeTo(out);
  // The name fills 41 bytes, a count and 40 characters; the last field ends at 59 + 4 = 63, kSize.
  PutU16(out + 41, titleNumber);
  PutI32(out + 43, copies);
  totalCost.EncodeTo(out + 47);
  totalValue.EncodeTo(out + 53);
  PutI32(out + 59, firstIssue);
}

TitleRecordV2 TitleRecordV2::DecodeFrom(const uint8_t* in) {
  TitleRecordV2 r;
  r.name = CountedString<40>::DecodeFrom(in);
  r.titleNumber = GetU16(in + 41);
  r.copies = GetI32(in + 43);
  r.totalCost = Real48::DecodeFrom(in + 47);
  r.totalValue = Real48::DecodeFrom(in + 53);
  r.firstIssue = GetI32(in + 59);
  return r;
}

TitleRecordV2 TitleRecordV2::Blank() {
  TitleRecordV2 r;
  // IsDeleted compares with this same mark, so a blank record counts as deleted.
  r.name = kDeletedMark;
  return r;
}

}  // namespace norva
