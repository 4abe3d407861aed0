// Says when a regular job is due again: at most `perSecond` times a second.
// A run that draws progress or looks at the keyboard between records asks
// it, so the terminal never sets the pace of the work.
#pragma once

#include <chrono>
#include <functional>

namespace norva {

class Pacer {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // clock: the system's monotonic clock unless a test plays the time.
  explicit Pacer(int perSecond = 25, Clock clock = {});

  // True at the first call and then once the interval has passed since the
  // last true.
  bool Due() {
    // The system's coarse clock moves on only every millisecond or so: most
    // calls of a run that asks between records can skip looking at it.
    if (skip_ > 0) {
      --skip_;
      return false;
    }
    return Look();
  }
  // Lets up to n calls of Due() go by that would be false without a look at
  // the clock; returns how many. A run can so pass the records between two
  // looks in one step.
  unsigned Pass(unsigned n) {
    const unsigned k = n < skip_ ? n : skip_;
    skip_ -= k;
    return k;
  }
  // Makes the next Due() true.
  void Reset() {
    started_ = false;
    skip_ = 0;
  }

 private:
  bool Look();
  bool systemClock_;  // set before clock_ takes the one given
  Clock clock_;
  std::chrono::steady_clock::duration interval_;
  std::chrono::steady_clock::time_point last_{};
  bool started_ = false;
  unsigned skip_ = 0;
};

}  // namespace norva
