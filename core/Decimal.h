// The decimal text of a 32-bit integer, written without the C library.
#pragma once
#include "core/Types.h"

namespace zarn {

// Writes the decimal text of `value` ("-" for negative values, as "%ld"
// writes it) so that it ends just before `end`; returns where it starts.
// At most 11 characters, no terminator. Inline: array element names are
// written with it at every access.
inline char* formatDecimal(i32 value, char* end) {
  // Two digits at a time.
  static const char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* d = end;
  u32 v = value < 0 ? 0u - (u32)value : (u32)value;
  while (v >= 100) {
    const char* pair = kPairs + (v % 100) * 2;
    v /= 100;
    *--d = pair[1];
    *--d = pair[0];
  }
  if (v >= 10) {
    *--d = kPairs[v * 2 + 1];
    *--d = kPairs[v * 2];
  } else {
    *--d = (char)('0' + v);
  }
  if (value < 0) *--d = '-';
  return d;
}

}  // namespace zarn
