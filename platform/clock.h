// System timers: the high-resolution monotonic counter with its frequency, and the
// millisecond tick count.
#pragma once

#include <cstdint>

namespace platform {

// Ticks per second of the high-resolution counter (std::chrono::steady_clock).
// False when the counter is not usable (never on Linux).
bool CounterFrequency(uint64_t& ticksPerSecond);

// The high-resolution counter now, in the ticks of CounterFrequency.
int64_t CounterNow();

// CLOCK_MONOTONIC in milliseconds, truncated to 32 bits (wraps after about 49.7 days).
uint32_t TickCountMs();

}  // namespace platform
