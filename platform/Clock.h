// Time of day and the monotonic clock.
#pragma once
#include "core/Types.h"

namespace zarn {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual u64 monotonicMs() = 0;           // milliseconds since an arbitrary start
  virtual u32 ticks() { return (u32)(monotonicMs() * 182 / 10000); }  // 18.2 a second
  virtual void now(DateTime& out) = 0;     // local time
  // Waits until monotonicMs() has reached `deadline`; a keyboard break does
  // not end the wait early.
  virtual void waitUntil(u64 deadline) = 0;
};

}  // namespace zarn
