// The DOS build's start and end: the heap in extended memory, the
// interpreter's stack in it, the services, and the way back to DOS.
#pragma once
#include "core/Types.h"

namespace zarn {
namespace dos {

// Plans the heap in XMS (blocks taken as it grows, locked, reached
// directly) or takes raw extended memory for it, gives
// conventional memory the program does not use back to DOS, and installs
// the console, keyboard, clock, files and programs. Null when it cannot
// start, with the reason.
const char* startDosMachine();

// What the heap and the stack took, for the notes at start.
struct MachineFigures {
  u32 heapBytes;
  u32 stackBytes;
  u32 conventionalBytes;  // the program's DOS memory block
};
MachineFigures dosMachineFigures();

// With an XMS driver: gives the XMS blocks the heap holds that are wholly
// free back to the driver (before a child program starts).
void releaseFreeExtendedMemory();

// Without an XMS driver: where in extended memory the image goes while a
// child runs (linear address and size; zero with XMS).
struct RawSwapArea {
  u32 linear;
  u32 bytes;
};
RawSwapArea rawSwapArea();

}  // namespace dos
}  // namespace zarn
