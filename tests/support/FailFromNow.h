// Allocation failures on demand for the tests of memory paths.
#pragma once
#include "core/Memory.h"

namespace zarn {

// Fails the k-th allocation from now (and, with `andAfter`, every later one)
// for as long as it lives.
class FailFromNow {
 public:
  explicit FailFromNow(u64 k, bool andAfter = false) { memFailAt(memAllocCount() + k, andAfter); }
  ~FailFromNow() { memFailAt(0); }
  bool injected() const { return memFailureInjected(); }
};

}  // namespace zarn
