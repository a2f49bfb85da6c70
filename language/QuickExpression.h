// The quick path of the evaluator: expressions made only of integers, bare
// names holding plain integers and operators are computed in machine
// integers, without the temporaries of the general evaluator.
#pragma once
#include "core/Types.h"
#include "lexer/Lexer.h"

namespace zarn {

class Interpreter;

enum class QuickResult {
  kDone,          // computed
  kNeedsGeneral,  // the expression (as its values stand) needs the general evaluator
  kNotYet,        // a name is not known in this call yet: the general evaluator
                  // resolves it, and the next run may be quick
};

// Tries to compute the expression that starts with `first`, the token the
// reader gives next (from its cache; `decoding` as peekCachedToken told).
// When done, `value` holds what the general evaluator would give and the
// token after the expression is the reader's current token. Otherwise the
// reader is untouched.
QuickResult QuickEvaluate(Interpreter& in, Lexer::CachedToken* first, bool decoding, i32& value);

}  // namespace zarn
