#include "screen/pacer.h"

namespace norva {

Pacer::Pacer(int perSecond, Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      interval_(
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) /
          (perSecond > 0 ? perSecond : 1)) {}

bool Pacer::Due() {
  const auto now = clock_();
  if (started_ && now - last_ < interval_) return false;
  started_ = true;
  last_ = now;
  return true;
}

}  // namespace norva
