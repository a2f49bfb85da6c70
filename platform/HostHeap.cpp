#include "platform/HostHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zarn {

// No large-page hint is given for the block chunks: at a million array
// elements it made the median run faster but the slowest runs slower (the
// host compacts memory to find large pages), so it was taken out.
void tuneHostHeap() {
#if defined(__GLIBC__)
  // The interpreter runs on a thread of its own, which the C library would
  // give an arena of its own, grown a page at a time with one system call
  // each: a cost that shows on scripts that build large arrays.
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace zarn
