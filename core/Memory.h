// The one allocation point of the interpreter.
//
// Every block the interpreter owns comes from memAlloc: strings, variables,
// list nodes, interpreter objects, buffers. The allocator keeps a budget
// (default 256 MiB); past it, and whenever the test hook says so, memAlloc
// returns null and the caller reports "Out of memory". Nothing throws.
#pragma once
#include "core/Types.h"

namespace zarn {

// Whether small blocks and scratch objects are recycled. Off in sanitizer
// builds, so that every misuse reaches the sanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryPooling = false;
#else
constexpr bool kMemoryPooling = true;
#endif
#else
constexpr bool kMemoryPooling = true;
#endif

void* memAlloc(size_t n);  // null on failure; n == 0 gives a valid 1-byte block
void memFree(void* p);     // null is ignored

// Pooled blocks are carved from chunks. The platform sets the size of the
// large chunks (2 MiB unless set) before the first allocation: a machine
// with a few megabytes wants them small.
void memSetLargeChunk(size_t bytes);

void memSetBudget(size_t bytes);
size_t memBudget();
size_t memInUse();         // bytes handed out and not yet freed
u64 memAllocCount();       // allocations attempted so far

// Test hook: the allocation that brings memAllocCount() to n fails (n counts
// from the start of the program); with `andAfter` every later one fails too.
// n == 0 switches the hook off.
void memFailAt(u64 n, bool andAfter = false);
bool memFailureInjected();  // whether the hook has made an allocation fail

// Base of every heap-allocated interpreter object: `new T` returns null when
// memory runs out (the allocation function is noexcept), and the constructor
// is then not run.
struct HeapObject {
  static void* operator new(size_t n) noexcept { return memAlloc(n); }
  static void operator delete(void* p) noexcept { memFree(p); }
  static void* operator new[](size_t n) noexcept { return memAlloc(n); }
  static void operator delete[](void* p) noexcept { memFree(p); }
};

}  // namespace zarn
