// Settings the host passes to the program itself (not the DOS environment
// that scripts see): ZARN_MEM_BUDGET, ZARN_FAIL_ALLOC and the like.
#pragma once
#include "core/Types.h"

namespace zarn {

// The value of a host environment variable at start, or null.
const char* hostSetting(const char* name);

// The smallest memory budget the shell is given: room for the shell itself
// and a small script (it starts in a few kilobytes). Anything smaller is a
// mistake, such as a number that lost its suffix.
constexpr size_t kMinMemoryBudget = size_t(64) * 1024;

// A memory budget as ZARN_MEM_BUDGET gives it: a plain decimal number of
// bytes, optionally followed by one of K, M and G (either case: times 1024,
// 1024^2, 1024^3), at least kMinMemoryBudget. False for anything else:
// an empty text, blanks, signs, other bases, fractions, exponents, other
// suffixes, a value past what size_t holds.
bool parseMemoryBudget(const char* text, size_t* bytes);

}  // namespace zarn
