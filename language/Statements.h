// The statement loop of a subroutine body and the end-of-statement rule.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;
class Subroutine;

// Runs a body from the line after its SUB header; the call's frame must be
// the last of the call stack. 1 when it ended normally (END SUB, RETURN, end
// of file), 0 when a statement failed or the script was stopped.
int RunBody(Interpreter& in, Subroutine& sub);
// Requires the statement to end here (one more token may be read) and moves
// the reader to the end of the line.
int ExpectEndOfStatement(Interpreter& in);

// Test hook (fuzzing): when nonzero, it counts down once per statement,
// and the statement that brings it to zero stops every running script as
// EXIT does, so that endless loops end. Zero switches the count off.
extern u32 statementBudget;

// Out of stack space: reports error 4 and returns 1 when the stack budget is
// nearly used up.
int StackExhausted(Interpreter& in);

}  // namespace zarn
