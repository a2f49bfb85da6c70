// 64-by-32-bit division whose quotient is known to fit in 32 bits: one
// divide instruction on the 386, where the compiler would otherwise call a
// library routine for the 64-bit division.
#pragma once
#include <cstdint>

namespace zarn {
namespace rt {

// Divides (high << 32 | low) by d, high < d; returns the quotient and leaves
// the remainder in `remainder`.
inline uint32_t divideWide(uint32_t high, uint32_t low, uint32_t d, uint32_t& remainder) {
#if defined(__i386__)
  uint32_t quotient;
  asm("divl %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(d));
  return quotient;
#else
  uint64_t n = ((uint64_t)high << 32) | low;
  remainder = (uint32_t)(n % d);
  return (uint32_t)(n / d);
#endif
}

}  // namespace rt
}  // namespace zarn
