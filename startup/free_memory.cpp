#include "startup/free_memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <limits>

namespace norva {

uint64_t ProgramFreeMemory() {
  uint64_t free = std::numeric_limits<uint64_t>::max();
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    free = (static_cast<uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
  }
  // A data-size limit caps what this process may take, whatever the system has.
  struct rlimit limit {};
  if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    struct mallinfo2 heap = mallinfo2();
    uint64_t used = heap.arena + heap.hblkhd - heap.fordblks;
    uint64_t room = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
    free = std::min(free, room);
  }
  return free;
}

}  // namespace norva
