/*
 * Gives the process-wide switches their starting values: shell running, no break or exit pending.
 */
#include "core/ProcessState.h"

namespace zarn {

volatile u16 shellRunning = 1;
volatile std::sig_atomic_t breakPending = 0;
volatile u16 exitRequested = 0;
u16 breakEnabled = 1;
const char* appPath = nullptr;
u16 textScreenEnabled = 1;
u16 inputEcho = 1;

}  // namespace zarn
