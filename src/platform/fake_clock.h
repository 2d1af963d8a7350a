#pragma once
// A clock that moves only when a test moves it.
#include "platform/clock.h"

namespace platform {

class FakeClock final : public Clock {
 public:
  FakeClock() : t_(Instant{} + std::chrono::hours(1)) {}
  Instant now() const override { return t_; }
  void advance(std::chrono::nanoseconds d) { t_ += d; }
  void set(Instant t) { t_ = t; }

 private:
  Instant t_;
};

}  // namespace platform
