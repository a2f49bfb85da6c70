// Calls of script subroutines and built-ins: the frames of script calls,
// what a built-in body sees of its call, and SUB headers.
#pragma once
#include "core/Types.h"
#include "language/Register.h"
#include "language/Subroutine.h"
#include "runner/CallFrame.h"

namespace zarn {

class Interpreter;

// The built-in whose body runs now (Interpreter::builtinCall): its
// arguments, in the caller's registers, and the variable its value goes to.
struct BuiltinCall {
  Reg* args;
  i32 count;
  Variable* result;
};

// A frame for a call of `sub`, its parameters made (empty); null when memory
// runs out.
CallFrame* NewFrame(Subroutine& sub);
inline CallFrame* TakeFrame(Subroutine& sub) {
  return sub.spareFrameCount > 0 ? sub.spareFrames[--sub.spareFrameCount] : NewFrame(sub);
}
// `frame` (in no list) is done with: kept for the next call, its variables
// emptied, or deleted.
inline void ReleaseFrame(Subroutine& sub, CallFrame* frame) {
  if (!kMemoryPooling || sub.spareFrameCount == Subroutine::kKeptFrames) {
    delete frame;
    return;
  }
  for (i32 i = 0; i < frame->slotCount; ++i)
    if (Variable* v = frame->slots[i]) v->setEmpty();
  frame->loopBase = 0;
  sub.spareFrames[sub.spareFrameCount++] = frame;
}

// Called by the pre-scan with SUB current.
int DeclareSubroutine(Interpreter& in);

}  // namespace zarn
