// The converter's low-memory check: a warning window when the free memory
// has fallen below 15 % of what the start-up found.
#pragma once

#include <cstdint>

namespace norva {

class Screen;

// Shows the warning and waits for Esc when now < 0.15 x reference; returns
// whether it was shown.
bool LowMemoryCheck(Screen& screen, uint64_t reference, uint64_t now);

}  // namespace norva
