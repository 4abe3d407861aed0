// Writing a title's description lines to TITLE3.NRV (reading them is
// ReadDescription in title_directory.h).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "store/dos_path.h"
#include "store/title_directory.h"

namespace norva {

// The description could not be placed: firstLine (16 bits) reaches no free
// record.
inline constexpr int32_t kDescriptionNoRoom = -2;

// Stores `lines` as title t's description in TITLE3.NRV (created with one
// blank record when missing). Lines up to the last non-empty one are kept,
// in file order, in the title's own records and blank records from the front
// of the file, extending it only for what does not fit; every other record of
// the title becomes blank. Returns the new firstLine: -1 when every line is
// empty, kDescriptionNoRoom (nothing written) when the first line would lie
// beyond record 32767.
int32_t WriteDescription(const DataFiles& files, uint16_t t, const DescriptionLines& lines);

// Descriptions typed for titles that a later save brings into the files: the
// lines wait in memory so that they reach TITLE3.NRV in the save that stores
// their title, never without it.
class HeldDescriptions {
 public:
  // Holds t's lines when WriteDescription, run after the ones held before,
  // would find room for them; false, holding nothing, when it would not.
  // Reads TITLE3.NRV, writes nothing.
  bool Hold(const DataFiles& files, uint16_t t, const DescriptionLines& lines);
  // WriteDescription of each, in the order held, inside the caller's save,
  // and the title's firstLine (StoreFirstLine); then holds nothing.
  void Write(const DataFiles& files, TitleDirectory& dir, CurrentTitle& cur);
  void Clear() { held_.clear(); }
  bool empty() const { return held_.empty(); }

 private:
  std::vector<std::pair<uint16_t, DescriptionLines>> held_;
};

}  // namespace norva
