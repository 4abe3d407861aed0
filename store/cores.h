#pragma once

namespace norva {

// The processors this thread may run on (taskset, cgroup cpusets), not
// every processor the machine has: threads beyond them only take turns.
// At least 1.
unsigned UsableCores();

}  // namespace norva
