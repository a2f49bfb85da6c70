#include "language/QuickExpression.h"

#include "core/Variable.h"
#include "language/References.h"
#include "lexer/Lexer.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"

namespace zarn {

namespace {

// Parentheses nested deeper than this are left to the general evaluator,
// which measures its recursion against the stack budget.
constexpr int kMaxDepth = 16;

// The tokens are walked in the token cache; the reader moves only when the
// whole expression has been computed.
struct Quick {
  Lexer& lx;
  CallFrame& frame;
  Lexer::CachedToken* t;  // the current token of the walk
  bool decoding;
  int depth;
  bool unresolvedName;  // stopped at a name not yet resolved in this call
};

#define QUICK_INLINE inline __attribute__((always_inline))

QUICK_INLINE bool next(Quick& q) {
  q.t = q.lx.cachedTokenAfter(q.t, q.decoding);
  return q.t != nullptr;
}

// A bare name of the running call, without side effects: what its token
// remembers for this call, or the parameter it names. A name that would
// have to be looked up (and perhaps made) is left to the general path.
QUICK_INLINE Variable* knownVariable(Quick& q, Lexer::CachedToken* t) {
  if (!t->plain) return nullptr;
  Lexer::NameMemo& memo = t->memo;
  if (memo.frameSerial == q.frame.serial) return static_cast<Variable*>(memo.target);
  if (memo.parameterIndex < 0 || memo.parameterIndex >= q.frame.parameterCount) {
    q.unresolvedName = true;
    return nullptr;
  }
  ListNode* n = q.frame.locals.first();
  for (i16 i = 0; i < memo.parameterIndex; ++i) n = n->next;
  memo.frameSerial = q.frame.serial;
  memo.target = n;
  return static_cast<Variable*>(n);
}

bool logical(Quick& q, i32& v);

// The value of an operand token that is an integer or a known bare name.
QUICK_INLINE bool simpleOperand(Quick& q, Lexer::CachedToken* t, i32& v) {
  if (t->code == TK_INTEGER) {
    v = t->number;
    return true;
  }
  if (t->code != TK_IDENTIFIER) return false;
  Variable* var = knownVariable(q, t);
  if (!var || var->type() != VT_INTEGER || var->members().first() || var->attachment()) return false;
  v = var->intValue();
  return true;
}

// name "[" integer expression "]", with "[" current: the element when it
// exists and nothing follows the "]" that would make the reference longer.
__attribute__((noinline)) Variable* element(Quick& q, Variable& array) {
  if (++q.depth > kMaxDepth) return nullptr;
  i32 index;
  if (!next(q)) return nullptr;
  // The commonest index is one integer or name: "[" operand "]".
  Lexer::CachedToken* close = q.lx.cachedTokenAfter(q.t, q.decoding);
  if (close && close->code == TK_RBRACKET && simpleOperand(q, q.t, index))
    q.t = close;
  else if (!logical(q, index) || q.t->code != TK_RBRACKET)
    return nullptr;
  if (!next(q)) return nullptr;
  --q.depth;
  TokenCode after = q.t->code;
  if (after == TK_LBRACKET || after == TK_IDENTIFIER || after == TK_INTEGER || after == TK_REAL) return nullptr;
  char name[kElementNameSize];
  IntegerElementName(index, name);
  Variable* found = static_cast<Variable*>(array.members().findByName(name, IntegerElementHash(index, name)));
  if (!found) q.unresolvedName = true;  // made by the general evaluator, found next time
  return found;
}

// operand -> integer | bare name | "(" expression ")"
QUICK_INLINE bool operand(Quick& q, i32& v) {
  switch (q.t->code) {
    case TK_INTEGER:
      v = q.t->number;
      return next(q);
    case TK_IDENTIFIER: {
      // A call is the general evaluator's, whether or not the name is known.
      Lexer::CachedToken* after = q.lx.cachedTokenAfter(q.t, q.decoding);
      if (!after || after->code == TK_LPAREN) return false;
      Variable* var = knownVariable(q, q.t);
      if (!var || !next(q)) return false;
      if (q.t->code == TK_LBRACKET && !(var = element(q, *var))) return false;
      if (var->type() != VT_INTEGER || var->members().first() || var->attachment()) return false;
      v = var->intValue();
      return q.t->code != TK_LPAREN && q.t->code != TK_LBRACKET;
    }
    case TK_LPAREN:
      if (++q.depth > kMaxDepth || !next(q) || !logical(q, v) || q.t->code != TK_RPAREN) return false;
      --q.depth;
      return next(q);
    default:
      return false;  // texts, reals, an empty operand "()", errors
  }
}

// One sign at most, as the general evaluator reads it.
// v = v op r for every operator but joining texts, by the rules of integer
// values: wrapping arithmetic, a quotient of -1 negating (so the smallest
// value divided by -1 is itself) and its remainder 0, comparisons and the
// logical operators giving 0 or 1. False for a zero divisor, which the
// general evaluator reports.
QUICK_INLINE bool apply(TokenCode op, i32& v, i32 r) {
  switch (op) {
    case TK_MUL: v = wrapMul(v, r); return true;
    case TK_DIV:
    case TK_MOD:
      if (r == 0) return false;
      v = op == TK_DIV ? wrapDiv(v, r) : wrapMod(v, r);
      return true;
    case TK_PLUS: v = wrapAdd(v, r); return true;
    case TK_MINUS: v = wrapSub(v, r); return true;
    case TK_BITAND: v = (i32)((u32)v & (u32)r); return true;
    case TK_BITOR: v = (i32)((u32)v | (u32)r); return true;
    case TK_BITXOR: v = (i32)((u32)v ^ (u32)r); return true;
    case TK_EQ: v = v == r; return true;
    case TK_NE: v = v != r; return true;
    case TK_LT: v = v < r; return true;
    case TK_GT: v = v > r; return true;
    case TK_LE: v = v <= r; return true;
    case TK_GE: v = v >= r; return true;
    case TK_AND: v = (v != 0) && (r != 0); return true;
    default: v = (v != 0) || (r != 0); return true;  // TK_OR
  }
}

QUICK_INLINE bool unary(Quick& q, i32& v) {
  TokenCode sign = q.t->code;
  if (sign & TK_SIGN) {
    if (!next(q)) return false;
  }
  if (!operand(q, v)) return false;
  if (sign == TK_MINUS) v = wrapNeg(v);
  return true;
}

QUICK_INLINE bool multiplicative(Quick& q, i32& v) {
  if (!unary(q, v)) return false;
  for (;;) {
    TokenCode op = q.t->code;
    if (op != TK_MUL && op != TK_DIV && op != TK_MOD) return true;
    i32 r;
    if (!next(q) || !unary(q, r) || !apply(op, v, r)) return false;
  }
}

QUICK_INLINE bool additive(Quick& q, i32& v) {
  if (!multiplicative(q, v)) return false;
  for (;;) {
    TokenCode op = q.t->code;
    switch (op) {
      case TK_PLUS:
      case TK_MINUS:
      case TK_BITAND:
      case TK_BITOR:
      case TK_BITXOR:
        break;
      default:
        return op != TK_CONCAT;  // joining texts is the general evaluator's
    }
    i32 r;
    if (!next(q) || !multiplicative(q, r)) return false;
    apply(op, v, r);
  }
}

// One comparison at most: a second one ends the expression, as it does in
// the general evaluator.
QUICK_INLINE bool comparison(Quick& q, i32& v) {
  if (!additive(q, v)) return false;
  TokenCode op = q.t->code;
  if (!(op & TK_COMPARE)) return true;
  i32 r;
  if (!next(q) || !additive(q, r)) return false;
  return apply(op, v, r);
}

// Both sides are always evaluated.
bool logical(Quick& q, i32& v) {
  if (!comparison(q, v)) return false;
  while (q.t->code & TK_LOGICAL) {
    TokenCode op = q.t->code;
    i32 r;
    if (!next(q) || !comparison(q, r)) return false;
    apply(op, v, r);
  }
  return true;
}

// How many times an expression that once needed the general evaluator is
// passed to it directly before the quick path is tried there again.
constexpr u8 kQuickRetry = 32;

bool endsStatement(TokenCode c) {
  return c == TK_NONE || c == TK_EOL || c == TK_EOF || c == TK_COMMENT;
}

// Whether a token after an operand carries the expression on.
bool continues(TokenCode c) { return (c & TK_OPERATOR) || c == TK_LPAREN || c == TK_LBRACKET; }

// The commonest expressions, one operand or two with an operator between
// (n, n - 1, i < 10), computed without the walk through the levels.
enum class Tiny { kDone, kOtherShape, kNotNow };

Tiny tiny(Quick& q, i32& v) {
  Lexer::CachedToken* a = q.t;
  if (a->code != TK_INTEGER && a->code != TK_IDENTIFIER) return Tiny::kOtherShape;
  Lexer::CachedToken* op = q.lx.cachedTokenAfter(a, q.decoding);
  if (!op) return Tiny::kNotNow;
  Lexer::CachedToken* b = nullptr;
  Lexer::CachedToken* after = op;
  const TokenCode c = op->code;
  if (continues(c)) {
    if (c == TK_CONCAT || !(c & TK_OPERATOR)) return Tiny::kOtherShape;
    b = q.lx.cachedTokenAfter(op, q.decoding);
    if (!b) return Tiny::kNotNow;
    if (b->code != TK_INTEGER && b->code != TK_IDENTIFIER) return Tiny::kOtherShape;
    after = q.lx.cachedTokenAfter(b, q.decoding);
    if (!after) return Tiny::kNotNow;
    if (continues(after->code)) return Tiny::kOtherShape;
  }
  i32 x, y;
  if (!simpleOperand(q, a, x)) return Tiny::kNotNow;
  if (!b) {
    v = x;
    q.t = op;
    return Tiny::kDone;
  }
  if (!simpleOperand(q, b, y)) return Tiny::kNotNow;
  v = x;
  if (!apply(c, v, y)) return Tiny::kNotNow;  // a zero divisor
  q.t = after;
  return Tiny::kDone;
}

}  // namespace

int EvalQuickInteger(Interpreter& in, i32& value) {
  Lexer& lx = in.reader();
  bool decoding;
  Lexer::CachedToken* first = lx.peekCachedToken(decoding);
  if (!first || endsStatement(first->code)) return 0;
  if (first->quickSkip != 0) {
    --first->quickSkip;
    return 0;
  }
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  if (!frame) return 0;  // initialisers of the pre-scan: the general path
  Quick q{lx, *frame, first, decoding, 0, false};
  Tiny shape = Tiny::kOtherShape;
  if (!first->notTiny) {
    shape = tiny(q, value);
    if (shape == Tiny::kOtherShape) first->notTiny = true;
  }
  if (shape != Tiny::kDone) {
    q.unresolvedName = false;
    if (!logical(q, value)) {
      // A name not yet known in this call is resolved by the general
      // evaluator, and the next run may be quick; otherwise the general
      // evaluator keeps the expression for a while.
      if (!q.unresolvedName) first->quickSkip = kQuickRetry;
      return 0;
    }
  }
  lx.takeCachedToken(q.t);
  return 1;
}

}  // namespace zarn
