// The first 26 bytes of an issue record, laid out alike in MAIN_1.NRV,
// MAIN_2.NRV and the previous generation's MAIN.NRV: encoded and decoded in
// one place for every layout that has them.
#pragma once

#include <cstdint>

#include "store/records.h"

namespace norva {

inline constexpr size_t kIssueHeadSize = 26;

template <class R>
void EncodeIssueHead(const R& r, uint8_t* out) {
  PutU16(out, r.titleNumber);
  r.type.EncodeTo(out + 2);
  PutU16(out + 10, r.issueNumber);
  r.cost.EncodeTo(out + 12);
  r.value.EncodeTo(out + 18);
  out[24] = r.condition;
  out[25] = r.quantity;
}

template <class R>
void DecodeIssueHead(const uint8_t* in, R& r) {
  r.titleNumber = GetU16(in);
  r.type = CountedString<7>::DecodeFrom(in + 2);
  r.issueNumber = GetU16(in + 10);
  r.cost = Real48::DecodeFrom(in + 12);
  r.value = Real48::DecodeFrom(in + 18);
  r.condition = in[24];
  r.quantity = in[25];
}

}  // namespace norva
