/*
 * Converts the inventory and creator records to and from their fixed byte layouts, and doubles to
 * the 6-byte Real48. Each EncodeTo and DecodeFrom pair uses the same literal offsets, so a layout
 * change must be made in both and in the record's kSize. Both issue records share a 26-byte head,
 * handled by EncodeIssueHead and DecodeIssueHead, and differ in what follows it. IssueEntry sits
 * between the two as the in-memory form: it is built from either record with a normalised
 * condition and turned back into either.
 */
#include "store/records.h"

#include <cmath>
#include <cstring>

#include "store/issue_head.h"

namespace norva {
namespace {

constexpr uint64_t kFractionBits = 39;
constexpr uint64_t kHidden = uint64_t{1} << kFractionBits;
constexpr uint64_t kFractionMask = kHidden - 1;
// An exponent byte of 129 stands for 2^0, so 1.0 is stored as 129 followed by five zero bytes; 0
// is kept for the value zero.
constexpr int kBias = 129;

// The fields an entry shares with both record layouts, title number aside.
template <class To, class From>
void CopyIssueFields(const From& from, To& to) {
  // The condition is copied raw here; IssueEntry's FromShort and FromFull overwrite it with the
  // grade.
  to.type = from.type;
  to.issueNumber = from.issueNumber;
  to.cost = from.cost;
  to.value = from.value;
  to.condition = from.condition;
  to.quantity = from.quantity;
}

}  // namespace

// Worked through for -1.5: frexp gives 0.75 and e = 1, q is 3 * 2^38, the exponent is 1 - 1 + 129
// = 129 and the fraction 2^38. With the sign the bytes are 129, 0, 0, 0, 0, 192.
Real48 Real48::FromDouble(double v) {
  std::array<uint8_t, kSize> b{};
  // Negative zero compares equal to 0.0, so it loses its sign here.
  if (std::isnan(v) || v == 0.0) return Real48(b);
  bool negative = std::signbit(v);
  double a = std::fabs(v);
  uint64_t exponent = 0;
  uint64_t fraction = 0;
  if (std::isinf(a)) {
    exponent = 255;
    fraction = kFractionMask;
  } else {
    int e = 0;
    double m = std::frexp(a, &e);  // a = m * 2^e, 0.5 <= m < 1
    // 40 significant bits, hidden bit included; nearbyint rounds ties to even.
    auto q = static_cast<uint64_t>(std::nearbyint(std::ldexp(m, kFractionBits + 1)));
    // Rounding carried past 40 bits: 2^40 is the same value as 2^39 with the exponent one higher.
    // Without this the fraction would spill into the sign bit.
    if (q == (kHidden << 1)) {
      q = kHidden;
      ++e;
    }
    long long biased = static_cast<long long>(e) - 1 + kBias;
    if (biased < 1) return Real48(b);  // below the smallest magnitude
    if (biased > 255) {
      exponent = 255;
      fraction = kFractionMask;
    } else {
      exponent = static_cast<uint64_t>(biased);
      fraction = q - kHidden;
    }
  }
  // The leading 1 of the mantissa is implied and not stored, so its bit position holds the sign.
  uint64_t field = fraction | (negative ? kHidden : 0);
  b[0] = static_cast<uint8_t>(exponent);
  for (size_t i = 0; i < 5; ++i) b[1 + i] = static_cast<uint8_t>(field >> (8 * i));
  return Real48(b);
}

void Real48::EncodeTo(uint8_t* out) const { std::memcpy(out, bytes_.data(), kSize); }

Real48 Real48::DecodeFrom(const uint8_t* in) {
  std::array<uint8_t, kSize> b;
  std::memcpy(b.data(), in, kSize);
  return Real48(b);
}

// The name takes 41 bytes with its length byte, from 2 to 42, so firstShort starts at 43; the last
// field ends at 53, which is kSize.
void TitleRecord::EncodeTo(uint8_t* out) const {
  PutU16(out, titleNumber);
  name.EncodeTo(out + 2);
  PutI32(out + 43, firstShort);
  PutI32(out + 47, firstFull);
  PutI16(out + 51, firstLine);
}

TitleRecord TitleRecord::DecodeFrom(const uint8_t* in) {
  TitleRecord r;
  r.titleNumber = GetU16(in);
  r.name = CountedString<40>::DecodeFrom(in + 2);
  r.firstShort = GetI32(in + 43);
  r.firstFull = GetI32(in + 47);
  r.firstLine = GetI16(in + 51);
  return r;
}

void TitleTotalsRecord::EncodeTo(uint8_t* out) const {
  totalCost.EncodeTo(out);
  totalValue.EncodeTo(out + 6);
  PutU16(out + 12, copies);
  out[14] = avgCondition;
}

TitleTotalsRecord TitleTotalsRecord::DecodeFrom(const uint8_t* in) {
  TitleTotalsRecord r;
  r.totalCost = Real48::DecodeFrom(in);
  r.totalValue = Real48::DecodeFrom(in + 6);
  r.copies = GetU16(in + 12);
  r.avgCondition = in[14];
  return r;
}

void TitleDescriptionLine::EncodeTo(uint8_t* out) const {
  PutU16(out, titleNumber);
  text.EncodeTo(out + 2);
}

TitleDescriptionLine TitleDescriptionLine::DecodeFrom(const uint8_t* in) {
  TitleDescriptionLine r;
  r.titleNumber = GetU16(in);
  r.text = CountedString<60>::DecodeFrom(in + 2);
  return r;
}

void IssueShortRecord::EncodeTo(uint8_t* out) const {
  EncodeIssueHead(*this, out);
  PutI32(out + 26, next);
}

IssueShortRecord IssueShortRecord::DecodeFrom(const uint8_t* in) {
  IssueShortRecord r;
  DecodeIssueHead(in, r);
  r.next = GetI32(in + 26);
  return r;
}

// The comment fills bytes 26 to 86, the seven creators 87 to 100, and next the last four of the
// 105.
void IssueFullRecord::EncodeTo(uint8_t* out) const {
  EncodeIssueHead(*this, out);
  comment.EncodeTo(out + 26);
  for (size_t i = 0; i < kCreatorSlots; ++i) PutU16(out + 87 + 2 * i, creators[i]);
  PutI32(out + 101, next);
}

IssueFullRecord IssueFullRecord::DecodeFrom(const uint8_t* in) {
  IssueFullRecord r;
  DecodeIssueHead(in, r);
  r.comment = CountedString<60>::DecodeFrom(in + 26);
  for (size_t i = 0; i < kCreatorSlots; ++i) r.creators[i] = GetU16(in + 87 + 2 * i);
  r.next = GetI32(in + 101);
  return r;
}

// The comment and creators stay blank. next is carried over unchanged.
IssueFullRecord IssueFullRecord::FromShort(const IssueShortRecord& r) {
  IssueFullRecord f;
  f.titleNumber = r.titleNumber;
  CopyIssueFields(r, f);
  f.next = r.next;
  return f;
}

// Left-over bytes behind a comment of length 0 do not count, and a creator number of 0 means an
// empty slot.
bool IssueEntry::IsShort() const {
  if (!comment.empty()) return false;
  for (uint16_t c : creators)
    if (c != 0) return false;
  return true;
}

IssueEntry IssueEntry::FromShort(const IssueShortRecord& r) {
  IssueEntry e;
  e.titleNumber = r.titleNumber;
  CopyIssueFields(r, e);
  // A stored 65 becomes grade 1, so ToShort or ToFull later writes 1 and not the original byte.
  e.condition = NormaliseCondition(r.condition);
  return e;
}

IssueEntry IssueEntry::FromFull(const IssueFullRecord& r) {
  IssueEntry e;
  e.titleNumber = r.titleNumber;
  CopyIssueFields(r, e);
  e.condition = NormaliseCondition(r.condition);
  e.comment = r.comment;
  e.creators = r.creators;
  return e;
}

// The title comes from t, not from the entry. next stays -1, so a caller linking the record into a
// chain must set it. A comment or creators would be lost here, hence IsShort decides which form
// fits.
IssueShortRecord IssueEntry::ToShort(uint16_t t) const {
  IssueShortRecord r;
  r.titleNumber = t;
  CopyIssueFields(*this, r);
  return r;
}

IssueFullRecord IssueEntry::ToFull(uint16_t t) const {
  IssueFullRecord r;
  r.titleNumber = t;
  CopyIssueFields(*this, r);
  r.comment = comment;
  r.creators = creators;
  return r;
}

void CreatorRecord::EncodeTo(uint8_t* out) const {
  PutU16(out, number);
  name.EncodeTo(out + 2);
}

CreatorRecord CreatorRecord::DecodeFrom(const uint8_t* in) {
  CreatorRecord r;
  r.number = GetU16(in);
  r.name = CountedString<23>::DecodeFrom(in + 2);
  return r;
}

}  // namespace norva
