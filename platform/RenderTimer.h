// A periodic tick that lets the terminal catch up with the virtual screen
// while a script computes without printing or reading (the screen is drawn
// when output is flushed, a key is read or this tick has come).
#pragma once
#include <csignal>

namespace zarn {

extern volatile std::sig_atomic_t consoleRenderDue;

// 25 ticks a second while the console is a terminal; off while a child
// program has the terminal.
void startRenderTimer();
void stopRenderTimer();

// Called by the statement loop: draws the screen when a tick has come.
void serviceRenderTimer();
inline void pollRenderTimer() {
  if (consoleRenderDue) serviceRenderTimer();
}

}  // namespace zarn
