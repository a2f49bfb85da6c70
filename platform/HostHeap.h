// How the process's heap is set up on the host.
#pragma once

namespace zarn {

// One heap for every thread. Called once at start.
void tuneHostHeap();

}  // namespace zarn
