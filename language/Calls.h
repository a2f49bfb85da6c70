// Calls of script subroutines and built-ins, and SUB headers.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;
class String;
class Variable;

// Called with the "(" after the name current. On success `destination`
// holds the call's value, and the caller's next read gives the token after
// the closing parenthesis.
int CallSubroutine(Interpreter& in, const String& name, Variable& destination);
// Called by the pre-scan with SUB current.
int DeclareSubroutine(Interpreter& in);

}  // namespace zarn
