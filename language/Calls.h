// Calls of script subroutines and built-ins, and SUB headers.
#pragma once
#include "core/Types.h"
#include "lexer/Lexer.h"

namespace zarn {

class Interpreter;
class String;
class Variable;

// Called with the "(" after the name current. On success `destination`
// holds the call's value, and the caller's next read gives the token after
// the closing parenthesis.
// `memo` (may be null) is what the name's token remembers of its callee.
int CallSubroutine(Interpreter& in, const String& name, Variable& destination,
                   Lexer::NameMemo* memo = nullptr);
// Called by the pre-scan with SUB current.
int DeclareSubroutine(Interpreter& in);

}  // namespace zarn
