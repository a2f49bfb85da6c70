// Inlining of the interpreter's innermost steps. The host build puts them
// inline wherever they run, for speed; the DOS build (ZARN_SIZE_FIRST)
// leaves the choice to the compiler, since copies of them there would cost
// a quarter of the program's size.
#pragma once

#ifdef ZARN_SIZE_FIRST
#define ZARN_ALWAYS_INLINE inline
#else
#define ZARN_ALWAYS_INLINE inline __attribute__((always_inline))
#endif
