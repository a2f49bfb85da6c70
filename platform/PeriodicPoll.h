// The statement loop's hook for the platform's periodic work.
//
// The loop calls periodicPoll() before every statement. It costs one test of
// a flag; when the platform has set the flag, its service runs: the host
// draws the terminal from the virtual screen when its render tick has come,
// a machine whose clock and keyboard stand still while the interpreter
// computes lets them catch up.
#pragma once

namespace zarn {

// Set by the platform (also from a signal handler: a plain int, which is the
// host's sig_atomic_t) when its service is due.
extern volatile int periodicPollDue;

void servicePeriodicPoll();

inline void periodicPoll() {
  if (periodicPollDue) servicePeriodicPoll();
}

}  // namespace zarn
