#include "platform/HostHeap.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/Memory.h"

namespace zarn {

namespace {
// A chunk is touched page by page as blocks are carved from it: one large
// page instead of hundreds of small ones saves as many page faults. Only a
// hint; where the host has no large pages nothing changes.
void adviseLargePages(void* chunk, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  madvise(chunk, bytes, MADV_HUGEPAGE);
#else
  (void)chunk;
  (void)bytes;
#endif
}
}  // namespace

void tuneHostHeap() {
#if defined(__GLIBC__)
  // The interpreter runs on a thread of its own, which the C library would
  // give an arena of its own, grown a page at a time with one system call
  // each: a cost that shows on scripts that build large arrays.
  mallopt(M_ARENA_MAX, 1);
#endif
  memSetChunkAdvice(adviseLargePages);
}

}  // namespace zarn
