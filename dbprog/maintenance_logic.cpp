// The maintenance functions' rules, apart from their screens.
#include <cstdio>

#include "dbprog/maintenance.h"

namespace norva {

// The title's own name is compared before the search for duplicates; otherwise FindTitleByName
// would find the title itself and an unchanged name would be reported as taken.
NewNameCheck CheckNewTitleName(const TitleDirectory& dir, uint16_t number, std::string_view name) {
  if (name.empty()) return NewNameCheck::kEmpty;
  if (name == kDeletedMark) return NewNameCheck::kReserved;
  const TitleRecord* own = dir.FindByNumber(number);
  if (own != nullptr && own->name == name) return NewNameCheck::kUnchanged;
  // Two titles of one name could no longer be told apart by name.
  if (dir.FindTitleByName(name) != 0) return NewNameCheck::kTaken;
  return NewNameCheck::kOk;
}

bool RenameTitle(TitleDirectory& dir, uint16_t number, std::string_view newName) {
  auto& titles = dir.titles();
  for (auto it = titles.begin(); it != titles.end(); ++it) {
    // Records with an empty name are passed over even when the number fits.
    if (it->titleNumber != number || it->name.empty()) continue;
    // A copy is needed because erase destroys the record, and the iterator may not be used
    // afterwards.
    TitleRecord moved = *it;
    moved.name = CountedString<40>(newName);
    titles.erase(it);
    dir.InsertTitle(moved);
    return true;
  }
  return false;
}

std::string FactorFieldText(double factor) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.3f", factor);
  return buf;
}

// Counts in whole thousandths, so the limit is checked without rounding. "0.75" gathers 75 with
// two decimals and is scaled once to 750, giving 0.75; "9.995" becomes 9995 and is refused. ".5"
// and "5." pass, while an empty text and a lone point fail. On failure *factor is left alone.
bool ParseFactorField(std::string_view text, double* factor) {
  long thousandths = 0;
  int digits = 0;
  int decimals = -1;  // -1: no point yet
  for (char c : text) {
    if (c == '.') {
      if (decimals >= 0) return false;
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (decimals >= 0 && ++decimals > 3) return false;
    if (decimals < 0 && ++digits > 1) return false;
    thousandths = thousandths * 10 + (c - '0');
  }
  if (digits == 0 && decimals <= 0) return false;
  for (int d = decimals < 0 ? 0 : decimals; d < 3; ++d) thousandths *= 10;
  if (thousandths > 9990) return false;
  *factor = static_cast<double>(thousandths) / 1000.0;
  return true;
}

PointerSettings ApplyOptionEdits(PointerSettings onDisk, const OptionEdits& edits) {
  if (edits.keepEqualChanged) onDisk.KeepEqualEntriesApart = edits.keepEqualEntriesApart;
  if (edits.extendedScreenChanged) onDisk.extendedScreen = edits.extendedScreen;
  // Replaced as a whole, so edits must carry the untouched factors too.
  onDisk.conditionFactors = edits.factors;
  return onDisk;
}

}  // namespace norva
