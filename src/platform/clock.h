#pragma once
// The one monotonic clock every deadline is measured on. An interface so that tests can step time.
#include <chrono>

namespace platform {

using Instant = std::chrono::steady_clock::time_point;
using Millis = std::chrono::milliseconds;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
};

// The system's monotonic clock.
class MonotonicClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

// The process-wide monotonic clock for code that has no clock handed to it.
const Clock& monotonic_clock();

}  // namespace platform
