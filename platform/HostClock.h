// The host's clocks: CLOCK_MONOTONIC for intervals, local time for dates.
#pragma once
#include "platform/Clock.h"

namespace zarn {

// Milliseconds of CLOCK_MONOTONIC: the host's one interval clock, also for
// the console's render pacing and the terminal's replies.
u64 hostMonotonicMs();

class HostClock : public Clock {
 public:
  u64 monotonicMs() override;
  void now(DateTime& out) override;
  // Sleeps until the deadline; a signal (a break) only interrupts one
  // nanosleep, after which the wait goes on.
  void waitUntil(u64 deadline) override;
};

}  // namespace zarn
