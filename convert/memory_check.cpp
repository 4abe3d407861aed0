#include "convert/memory_check.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <limits>

#include "screen/screen.h"
#include "screen/window.h"

namespace norva {

uint64_t FreeHeapMemory() {
  uint64_t free = std::numeric_limits<uint64_t>::max();
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    free = (static_cast<uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
  }
  struct rlimit limit {};
  if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    struct mallinfo2 heap = mallinfo2();
    const uint64_t used = heap.arena + heap.hblkhd - heap.fordblks;
    free = std::min<uint64_t>(free, limit.rlim_cur > used ? limit.rlim_cur - used : 0);
  }
  return free;
}

bool LowMemoryCheck(Screen& screen, uint64_t reference, uint64_t now) {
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
  const CursorShape cursor = screen.GetCursorShape();
  screen.SetCursorShape(CursorShape::kHidden);
  while (screen.ReadKey() != key::kEsc) {
  }
  screen.SetCursorShape(cursor);
  return true;
}

}  // namespace norva
