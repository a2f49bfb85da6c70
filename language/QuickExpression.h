// The quick path of the evaluator: expressions made only of integers, bare
// names holding plain integers and operators are computed in machine
// integers, without the temporaries of the general evaluator.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;

// With nothing of an expression read yet, computes it when it is made
// only of integers, bare names holding plain integers and operators, and
// its tokens come from the token cache. 1 when done: `value` holds what the
// general evaluator would give, and the token after the expression is
// current (not pushed back). 0, with nothing read, when the expression is
// for the general evaluator.
int EvalQuickInteger(Interpreter& in, i32& value);

}  // namespace zarn
