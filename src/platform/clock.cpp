/*
 * Holds one shared clock, constructed on the first call.
 */
#include "platform/clock.h"

namespace platform {

const Clock& monotonic_clock() {
  static const MonotonicClock clock;
  return clock;
}

}  // namespace platform
