/*
 * Records each wait and moves the fake time towards its deadline, never past it.
 */
#include "FakeClock.h"

#include "core/ProcessState.h"

namespace zarn {

void FakeClock::waitUntil(u64 deadline) {
  deadlines.push_back(deadline);
  if (ms < deadline) ms += waitSlice != 0 && deadline - ms > waitSlice ? waitSlice : deadline - ms;
  if (breakDuringWaits) breakPending = 1;
}

}  // namespace zarn
