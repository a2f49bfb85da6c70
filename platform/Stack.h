// The interpreter's stack budget.
//
// Calls, nested expressions and nested scripts recurse on the machine stack.
// The shell runs its work on a thread with a stack of known size, and the
// recursion is measured against a budget inside it, so running out ends a
// script with "Out of stack space" instead of a crash, whatever the process's
// stack limit is.
#pragma once
#include "core/Types.h"

namespace zarn {

// Runs fn(arg) on a fresh thread whose stack holds the budget with room to
// spare, waits for it and returns its result. The stack base is recorded for
// that thread.
int runOnInterpreterStack(int (*fn)(void*), void* arg);

// Records the calling frame as the base of the measured stack. Called by
// runOnInterpreterStack; tests that call the interpreter directly call it
// (or get a base recorded lazily at the first measurement).
void stackSetBase();
void stackSetBudget(size_t bytes);  // default: 12 MiB
size_t stackBudget();
// Bytes of the budget still free below the caller's frame.
size_t stackRemaining();
// What a nested script must find free before it starts: room for one more
// level of the script machinery. Larger on a host, whose library calls take
// more stack than the machine's own services.
size_t stackScriptReserve();
// How deep calls of script subroutines may go within one script: they nest
// in the interpreter's own frames, not on the machine stack, and each level
// takes a few hundred bytes of the memory budget.
u32 callDepthLimit();

}  // namespace zarn
