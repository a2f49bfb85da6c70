// The names the freestanding runtime gives its C functions.
//
// In the DOS build they are the C library's own names. The host tests
// compile the same sources with ZARN_RUNTIME_TEST, which prefixes every
// name with zrt_, so they can be compared with the host's library in one
// program.
#pragma once

#if defined(ZARN_RUNTIME_TEST)
#define ZARN_RT(name) zrt_##name
#else
#define ZARN_RT(name) name
#endif
