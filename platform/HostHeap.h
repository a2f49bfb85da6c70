// How the process's heap is set up on the host.
#pragma once

namespace zarn {

// One heap for every thread, and large pages for the interpreter's large
// block chunks where the host offers them. Called once at start.
void tuneHostHeap();

}  // namespace zarn
