/*
 * Reads the system's monotonic time as plain integers: a difference of two CounterNow values
 * divided by the CounterFrequency value is a time in seconds.
 */
#include "platform/clock.h"

#include <time.h>

#include <chrono>

namespace platform {

bool CounterFrequency(uint64_t& ticksPerSecond) {
  using Period = std::chrono::steady_clock::period;
  // With a numerator of 1, the denominator alone is the tick rate.
  static_assert(Period::num == 1, "steady_clock ticks are whole fractions of a second");
  ticksPerSecond = static_cast<uint64_t>(Period::den);
  return ticksPerSecond != 0;
}

int64_t CounterNow() {
  return static_cast<int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

uint32_t TickCountMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // 5 s and 250000000 ns give 5250; the sum is 64-bit, so only the final cast wraps.
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace platform
