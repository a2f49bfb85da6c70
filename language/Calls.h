// Calls of script subroutines and built-ins, and SUB headers.
#pragma once
#include "core/Types.h"
#include "language/Expression.h"
#include "language/TokenNotes.h"

namespace zarn {

// Called with the "(" after the name current. On success `destination`
// holds the call's value, and the caller's next read gives the token after
// the closing parenthesis.
// `note` (may be null) is the note of the name's token, which keeps its callee.
// `scratch`: the destination is no variable of the script (the evaluator's
// own), so a built-in may write its value there directly.
int CallSubroutine(Interpreter& in, const char* name, Variable& destination, TokenNote* note = nullptr,
                   bool scratch = false);
// The built-in whose body runs now (Interpreter::builtinCall): its
// arguments, which its caller keeps, and the variable its value goes to.
// An argument is a plain integer or a variable of this call's own, or a
// text read in place (`view`: the text of a plain text variable, or a text
// of the script in the reader's token cache) when the arguments run from
// their flat forms, which run no call (a body that closes the reader reads
// its arguments first). The first kHeld live in `held`; the others are
// temporaries in `more`.
struct BuiltinArgument {
  ExpressionValue value;
  const String* view = nullptr;
};
struct BuiltinCall {
  static constexpr int kHeld = 4;
  BuiltinArgument* held;
  ObjectList* more;
  i32 count;
  Variable* result;
};

// Called by the pre-scan with SUB current.
int DeclareSubroutine(Interpreter& in);

}  // namespace zarn
