// The clock of the fake machine: time stands still except while something
// waits. A wait moves the time to its deadline, or by at most `waitSlice`
// milliseconds when that is set (a wait woken early); with
// `breakDuringWaits` every wait ends with a keyboard break pending, as if
// Ctrl-Break had been pressed meanwhile. Every deadline asked for is kept.
// With `tickPerLook` each look at the tick counter finds it one tick
// further on; otherwise the ticks follow the milliseconds.
#pragma once
#include <vector>

#include "platform/Clock.h"

namespace zarn {

class FakeClock : public Clock {
 public:
  u64 monotonicMs() override { return ms; }
  u32 ticks() override { return tickPerLook ? tick++ : Clock::ticks(); }
  void now(DateTime& out) override { out = local; }
  void waitUntil(u64 deadline) override;

  u64 ms = 1000;
  DateTime local;  // the local time now() gives
  u64 waitSlice = 0;
  bool breakDuringWaits = false;
  std::vector<u64> deadlines;
  bool tickPerLook = false;
  u32 tick = 0;  // with tickPerLook: what the next look finds
};

}  // namespace zarn
