/*
 * Compares two readings of free memory and, when the second is too low against the first, holds
 * the run at a warning window until Esc is pressed.
 */
#include "convert/memory_check.h"

#include <algorithm>

#include "screen/screen.h"
#include "screen/window.h"

namespace norva {

bool LowMemoryCheck(Screen& screen, uint64_t reference, uint64_t now) {
  // At exactly 15 % there is no warning: with a reference of 1000, 150 passes and 149 warns. A
  // reference of 0 never warns.
  if (static_cast<double>(now) >= 0.15 * static_cast<double>(reference)) return false;
  static const char* const kLines[] = {
      "Your available memory has fallen below an acceptable level. Due",
      "to NVX's unique method of data storage, this symptom may only  ",
      "appear during long, continous periods of use.  To clear this   ",
      "problem remove unnecessary TSR drivers, and/or simply re-boot  ",
      "NVX after prolonged periods of use.                            ",
  };
  screen.WarningBeep();
  Window w(screen, 7, 9, 73, 17, 9, Attr(kYellow, kBlack));
  screen.WriteCentred(9, " *  W A R N I N G  * ", Attr(kRed, kBlack, true));
  int row = 11;
  for (const char* line : kLines) screen.WriteCentred(row++, line, Attr(kLightGrey, kBlack));
  screen.WriteCentred(17, "< Press ESC to continue >", Attr(kWhite, kBlack));
  // Read before hiding, so that the caller gets back the shape it had.
  const CursorShape cursor = screen.GetCursorShape();
  screen.SetCursorShape(CursorShape::kHidden);
  while (screen.ReadKey() != key::kEsc) {
  }
  screen.SetCursorShape(cursor);
  return true;
}

}  // namespace norva
