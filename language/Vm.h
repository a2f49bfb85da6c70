// The VM: one loop that runs compiled code (Code.h). A call of a script
// subroutine pushes a call frame and goes on in the callee's code; its
// return pops it. So calls nest without nesting on the machine stack, and
// the depth a script reaches is the same on every run. Built-in bodies are
// called from the loop.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;
class Subroutine;
class String;
class Variable;

// Runs the body of `sub` for the call frame on top of the call stack (the
// frame of main, made by the script runner), compiling it on arrival: 1
// when it ended normally (END SUB, RETURN, end of file; the frame's result
// holds the value), 0 when a statement failed or the script was stopped.
int RunBody(Interpreter& in, Subroutine& sub);

// A CONST or GLOBAL initialiser, the reader before its expression: its
// value goes straight into `target`. Leaves the token after the expression
// to be read next. 0 after a reported error.
int RunInitialiser(Interpreter& in, Variable& target);
// The reference of a CONST or GLOBAL definition, its identifier current, as
// a text (its index expressions run now); the token after it is read next.
int RunInitialiserReference(Interpreter& in, String& text);

// The reading of the script changed under a running script (exec rewrote
// it): code made for the old text is no longer used for what runs next.
void ScriptTextChanged(Interpreter& in);

// Test hook (fuzzing): when nonzero, it counts down once per statement,
// and the statement that brings it to zero stops every running script as
// EXIT does, so that endless loops end. Zero switches the count off.
extern u32 statementBudget;

// Out of stack space: reports error 4 and returns 1 when the machine stack
// budget is nearly used up (a nested script checks it before it starts).
int StackExhausted(Interpreter& in);

}  // namespace zarn
