// Calls of script subroutines and built-ins: the frames of script calls,
// what a built-in body sees of its call, and SUB headers.
#pragma once
#include "core/Types.h"
#include "language/Register.h"

namespace zarn {

class CallFrame;
class Interpreter;
class Subroutine;

// The built-in whose body runs now (Interpreter::builtinCall): its
// arguments, in the caller's registers, and the variable its value goes to.
struct BuiltinCall {
  Reg* args;
  i32 count;
  Variable* result;
};

// A frame for a call of `sub`, its parameters made (empty); null when memory
// runs out.
CallFrame* TakeFrame(Subroutine& sub);
// `frame` (in no list) is done with: kept for the next call, its variables
// emptied, or deleted.
void ReleaseFrame(Subroutine& sub, CallFrame* frame);

// Called by the pre-scan with SUB current.
int DeclareSubroutine(Interpreter& in);

}  // namespace zarn
