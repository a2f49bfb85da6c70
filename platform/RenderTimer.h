// A periodic tick that lets the terminal catch up with the virtual screen
// while a script computes without printing or reading (the screen is drawn
// when output is flushed, a key is read or this tick has come). The tick
// sets periodicPollDue (platform/PeriodicPoll.h); the statement loop's poll
// then draws the screen.
#pragma once

namespace zarn {

// 25 ticks a second while the console is a terminal; off while a child
// program has the terminal.
void startRenderTimer();
void stopRenderTimer();

}  // namespace zarn
