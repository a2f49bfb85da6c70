/*
 * Reports a false invariant on stderr, then traps; true ones return silently.
 */
#include <cstdio>

#include "FuzzTargets.h"

namespace zarn {

void fuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  __builtin_trap();
}

}  // namespace zarn
