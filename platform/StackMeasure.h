// How the host's and the DOS program's stacks are measured (platform/Stack.h):
// from a recorded base down to the caller's frame, against a budget.
#pragma once
#include <cstddef>

namespace zarn {

// An address in a frame just below the caller's.
__attribute__((noinline)) inline const char* stackFrameAddress() {
  char marker = 0;
  const char* volatile p = &marker;
  return p;
}

// Bytes of `budget` still free below the caller's frame; the first
// measurement without a recorded `base` records it.
inline size_t stackLeft(const char*& base, size_t budget) {
  const char* here = stackFrameAddress();
  if (!base) base = here;
  size_t used = base > here ? (size_t)(base - here) : 0;
  return used >= budget ? 0 : budget - used;
}

}  // namespace zarn
