#include "screen/pacer.h"

#include <time.h>

namespace norva {
namespace {

// Asked between every two records of a long run: the coarse clock costs a
// fraction of the precise one and is still far finer than the interval.
std::chrono::steady_clock::time_point CoarseNow() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
}

// Calls between two looks at the system clock: a call between records
// takes well under a microsecond, the clock's step is a millisecond or more.
constexpr unsigned kCallsPerLook = 32;

}  // namespace

Pacer::Pacer(int perSecond, Clock clock)
    : systemClock_(!clock),
      clock_(clock ? std::move(clock) : Clock(CoarseNow)),
      interval_(
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) /
          (perSecond > 0 ? perSecond : 1)) {}

bool Pacer::Look() {
  if (systemClock_) skip_ = kCallsPerLook - 1;
  const auto now = clock_();
  if (started_ && now - last_ < interval_) return false;
  started_ = true;
  last_ = now;
  return true;
}

}  // namespace norva
