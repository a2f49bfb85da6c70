// Calls of script subroutines and built-ins, and SUB headers.
#pragma once
#include "core/Types.h"
#include "language/TokenNotes.h"

namespace zarn {

class Interpreter;
class String;
class Variable;

// Called with the "(" after the name current. On success `destination`
// holds the call's value, and the caller's next read gives the token after
// the closing parenthesis.
// `note` (may be null) is the note of the name's token, which keeps its callee.
// `scratch`: the destination is no variable of the script (the evaluator's
// own), so a built-in may write its value there directly.
int CallSubroutine(Interpreter& in, const char* name, Variable& destination, TokenNote* note = nullptr,
                   bool scratch = false);
// Called by the pre-scan with SUB current.
int DeclareSubroutine(Interpreter& in);

}  // namespace zarn
