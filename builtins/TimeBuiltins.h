// State and helpers of the time built-ins.
#pragma once
#include "core/Types.h"

namespace zarn {

extern u32 randomState;  // the pseudo-random generator, 1 at start

// The milliseconds sleep(seconds) waits: seconds * 1000, low 16 bits.
u16 sleepMilliseconds(i32 seconds);
// Waits on the platform clock; a keyboard break does not end it early.
void delayMilliseconds(u16 ms);

}  // namespace zarn
