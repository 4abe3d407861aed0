// Free memory of the program, for the low-memory warning of the start-up.
#pragma once

#include <cstdint>

namespace norva {

// Below this the programs warn (help topic 11) unless started with "TEST".
inline constexpr uint64_t kLowMemoryWarningBytes = 32768;

// Bytes the process can still allocate: the system's free memory, bounded by
// the process's data-size limit when one is set.
uint64_t ProgramFreeMemory();

}  // namespace norva
