// The 64-bit division the compiler calls on the 386 (it has no instruction
// for it). The host's compiler library would do, but it is built for later
// processors and starts its routines with instructions a 386 lacks.
#include <cstdint>

#include "platform/dos/runtime/RuntimeName.h"
#include "platform/dos/runtime/WideDivide.h"

namespace zarn {
namespace rt {
namespace {

uint64_t divideUnsigned(uint64_t n, uint64_t d, uint64_t& remainder) {
  if ((d >> 32) == 0) {
    // Two steps of the 64-by-32 division, each quotient within 32 bits.
    uint32_t divisor = (uint32_t)d;
    uint32_t high = (uint32_t)(n >> 32);
    uint32_t quotientHigh = high / divisor;
    uint32_t rest;
    uint32_t quotientLow = divideWide(high % divisor, (uint32_t)n, divisor, rest);
    remainder = rest;
    return ((uint64_t)quotientHigh << 32) | quotientLow;
  }
  // A divisor of more than 32 bits: the quotient fits in 32, bit by bit.
  uint64_t quotient = 0, rest = 0;
  for (int bit = 63; bit >= 0; --bit) {
    rest = (rest << 1) | ((n >> bit) & 1);
    if (rest >= d) {
      rest -= d;
      quotient |= (uint64_t)1 << bit;
    }
  }
  remainder = rest;
  return quotient;
}

uint64_t magnitude(int64_t v) { return v < 0 ? 0 - (uint64_t)v : (uint64_t)v; }

}  // namespace
}  // namespace rt
}  // namespace zarn

using namespace zarn::rt;

extern "C" {

uint64_t ZARN_RT(__udivdi3)(uint64_t n, uint64_t d) {
  uint64_t rest;
  return divideUnsigned(n, d, rest);
}

uint64_t ZARN_RT(__umoddi3)(uint64_t n, uint64_t d) {
  uint64_t rest;
  divideUnsigned(n, d, rest);
  return rest;
}

// Signed forms truncate toward zero; the remainder takes the dividend's sign.
int64_t ZARN_RT(__divdi3)(int64_t n, int64_t d) {
  uint64_t rest;
  uint64_t q = divideUnsigned(magnitude(n), magnitude(d), rest);
  return (int64_t)(((n < 0) != (d < 0)) ? 0 - q : q);
}

int64_t ZARN_RT(__moddi3)(int64_t n, int64_t d) {
  uint64_t rest;
  divideUnsigned(magnitude(n), magnitude(d), rest);
  return (int64_t)(n < 0 ? 0 - rest : rest);
}

}  // extern "C"
