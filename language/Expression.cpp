#include "language/Expression.h"

#include <cstdlib>

#include "core/Variable.h"
#include "language/Calls.h"
#include "language/References.h"
#include "language/Statements.h"
#include "language/Temporaries.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"

namespace zarn {

namespace {

#define EVAL_INLINE inline __attribute__((always_inline))

int outOfMemory(Interpreter& in) {
  reportErrorHere(in, ERR_OUT_OF_MEMORY);
  return 0;
}

bool endsStatement(TokenCode c) {
  return c == TK_NONE || c == TK_EOL || c == TK_EOF || c == TK_COMMENT;
}

// One evaluation. `eager` when the target is a variable that the expression
// itself may read (GLOBAL g = 1 + g, FOR i = 1 + i), and during the pre-scan:
// every result is then written to its variable as soon as it is known.
//
// The tokens of the expression are walked in the reader's token cache while
// they are there: `t` is then the current token, and the reader catches up
// (sync) before anything else reads from it or reports an error.
struct Eval {
  Interpreter& in;
  Lexer& lx;
  bool eager;
  Lexer::CachedToken* t;

  EVAL_INLINE TokenCode code() const { return t ? t->code : lx.code(); }
  EVAL_INLINE void next() {
    if (t) {
      if (Lexer::CachedToken* n = lx.cachedAfter(t)) {
        t = n;
        return;
      }
      lx.takeCached(t);
    }
    lx.nextToken();
    t = lx.currentCached();
  }
  void sync() {
    if (t) lx.takeCached(t);
    t = nullptr;
  }
  void resume() { t = lx.currentCached(); }
};

// The value of a level while it is computed: a plain integer (no members, no
// attachment) held here, or what its variable holds. The target of the
// expression is the first level's variable; a right operand's variable is a
// temporary, made when first needed. A level's right operands all go to one
// Value, so an empty operand "()" gives the previous right operand again.
class Value {
 public:
  explicit Value(Variable& home) : home_(&home) {}
  Value() = default;
  ~Value() {
    if (owned_) releaseTemp(home_);
  }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  bool isInt = false;
  i32 i = 0;

  void setInt(i32 n) {
    isInt = true;
    i = n;
  }
  // The variable that receives a new value; null when memory runs out.
  Variable* place() {
    if (!home_) {
      home_ = acquireTemp();
      owned_ = home_ != nullptr;
    }
    isInt = false;
    return home_;
  }
  // The variable holding the value; null when memory runs out.
  Variable* var() {
    const bool wasInt = isInt;
    Variable* v = place();
    if (v && wasInt) v->setInt(i);
    return v;
  }
  // The value taken from a variable; false when memory runs out.
  EVAL_INLINE bool take(const Variable& v) {
    if (v.type() == VT_INTEGER && !v.members().first() && !v.attachment()) {
      setInt(v.intValue());
      return true;
    }
    return copy(v);
  }

 private:
  __attribute__((noinline)) bool copy(const Variable& v) {
    Variable* p = place();
    if (!p) return false;
    p->copyFrom(v);
    return true;
  }
  Variable* home_ = nullptr;
  bool owned_ = false;
};

int fail(Eval& e, u16 code, const char* argument = nullptr) {
  e.sync();
  reportErrorHere(e.in, code, argument);
  return 0;
}

// Written through at once during the pre-scan.
EVAL_INLINE int settle(Eval& e, Value& v) {
  if (e.eager && v.isInt && !v.var()) return fail(e, ERR_OUT_OF_MEMORY);
  return 1;
}

// Variable references met while CONST and GLOBAL initialisers run (no call
// frame exists yet): a global or constant defined earlier gives its value,
// members included; anything else gives the empty value. Nothing is created.
int readInitialiserReference(Interpreter& in, const String& text, Variable& target) {
  String head;
  i32 rest = -1;
  if (!SplitReference(in, text, head, rest)) return 0;
  Variable* v = static_cast<Variable*>(in.globals.findByName(head.c_str()));
  while (v && rest >= 0) {
    String path;
    path.assign(text.c_str() + rest, text.length() - rest);
    i32 next = -1;
    if (!SplitReference(in, path, head, next)) return 0;
    v = static_cast<Variable*>(v->members().findByName(head.c_str()));
    rest = next < 0 ? -1 : rest + next;
  }
  if (!v) {
    target.setEmpty();
    return 1;
  }
  // The variable being defined may be v or lie in it (GLOBAL p.q = p):
  // copying into it is safe while DefineGlobal watches it.
  target.copyFrom(*v);
  return 1;
}

// l = l op r. Two plain integers are computed here, by the rules of integer
// values (wrapping arithmetic; a quotient by -1 negates, so the smallest
// value divided by -1 is itself, and its remainder is 0); anything else by
// the operators of Variable.
int applyToVariables(Eval& e, TokenCode op, Value& l, Value& r);

EVAL_INLINE int apply(Eval& e, TokenCode op, Value& l, Value& r) {
  if (l.isInt && r.isInt && op != TK_CONCAT) {
    i32& v = l.i;
    const i32 w = r.i;
    switch (op) {
      case TK_MUL: v = wrapMul(v, w); break;
      case TK_DIV:
      case TK_MOD:
        if (w == 0) return fail(e, ERR_DIVIDE_BY_ZERO);
        v = op == TK_DIV ? wrapDiv(v, w) : wrapMod(v, w);
        break;
      case TK_PLUS: v = wrapAdd(v, w); break;
      case TK_MINUS: v = wrapSub(v, w); break;
      case TK_BITAND: v = (i32)((u32)v & (u32)w); break;
      case TK_BITOR: v = (i32)((u32)v | (u32)w); break;
      case TK_BITXOR: v = (i32)((u32)v ^ (u32)w); break;
      case TK_EQ: v = v == w; break;
      case TK_NE: v = v != w; break;
      case TK_LT: v = v < w; break;
      case TK_GT: v = v > w; break;
      case TK_LE: v = v <= w; break;
      case TK_GE: v = v >= w; break;
      case TK_AND: v = (v != 0) && (w != 0); break;
      default: v = (v != 0) || (w != 0); break;  // TK_OR
    }
    return settle(e, l);
  }
  return applyToVariables(e, op, l, r);
}

__attribute__((noinline)) int applyToVariables(Eval& e, TokenCode op, Value& l, Value& r) {
  Variable* a = l.var();
  Variable* b = r.var();
  if (!a || !b) return fail(e, ERR_OUT_OF_MEMORY);
  switch (op) {
    case TK_MUL: a->mul(*b); break;
    case TK_DIV:
    case TK_MOD: {
      bool integerForm = op == TK_MOD || !a->usesRealForm(*b);
      if (IsZero(*b) || (integerForm && b->asInt() == 0)) return fail(e, ERR_DIVIDE_BY_ZERO);
      if (op == TK_DIV)
        a->div(*b);
      else
        a->mod(*b);
      break;
    }
    case TK_PLUS: a->add(*b); break;
    case TK_MINUS: a->sub(*b); break;
    case TK_CONCAT:
      if (!a->concat(*b)) return fail(e, ERR_OUT_OF_MEMORY);
      break;
    case TK_BITAND: a->bitAnd(*b); break;
    case TK_BITOR: a->bitOr(*b); break;
    case TK_BITXOR: a->bitXor(*b); break;
    case TK_EQ: a->eq(*b); break;
    case TK_NE: a->ne(*b); break;
    case TK_LT: a->lt(*b); break;
    case TK_GT: a->gt(*b); break;
    case TK_LE: a->le(*b); break;
    case TK_GE: a->ge(*b); break;
    default: {  // TK_AND, TK_OR
      bool x = a->asInt() != 0, y = b->asInt() != 0;
      a->setInt(op == TK_AND ? (x && y) : (x || y));
      break;
    }
  }
  return 1;
}

int logical(Eval& e, Value& v);

// A reference or a call, with its identifier current; or with the token
// after it current when `name` (the identifier's text in the token cache) is
// given, with its note. The reader is current.
__attribute__((noinline)) int nameOperand(Eval& e, Value& v, const String* name, TokenNote* note) {
  Interpreter& in = e.in;
  Lexer& lx = e.lx;
  NameReference ref;
  if (name) {
    ref.cachedName = name;
    ref.note = note;
    ref.generation = lx.cacheGeneration();
    if (!ReadNameReferenceRest(in, ref)) return 0;
  } else if (!ReadNameReference(in, ref)) {
    return 0;
  }
  if (lx.code() == TK_LPAREN) {
    const String* text = ref.fullText();
    Variable* destination = v.place();
    if (!text || !destination) return outOfMemory(in);
    if (!CallSubroutine(in, text->c_str(), *destination, ref.note)) return 0;
    e.next();
    return settle(e, v);
  }
  // The token after the reference is current: it is the lookahead.
  int ok;
  if (in.callStack.count() == 0) {
    const String* text = ref.fullText();
    Variable* target = v.place();
    ok = text && target ? readInitialiserReference(in, *text, *target) : outOfMemory(in);
  } else {
    Variable* var = nullptr;
    ok = ResolveNameReference(in, ref, var) && (v.take(*var) || outOfMemory(in));
  }
  e.resume();
  return ok;
}

// operand -> reference [ "(" arguments ")" ] | integer | real | string | <empty before ")">
EVAL_INLINE int operand(Eval& e, Value& v) {
  Lexer::CachedToken* t = e.t;
  switch (e.code()) {
    case TK_INTEGER:
      v.setInt(t ? t->number : e.lx.integerValue());
      e.next();
      return settle(e, v);
    case TK_IDENTIFIER: {
      // A bare name already resolved in this call: its note has the variable.
      if (t && t->plain) {
        TokenNote* note = NoteOfSlot(e.in, (i32)t->slot);
        if (note && note->frameSerial == CurrentFrameSerial(e.in)) {
          e.next();
          TokenCode next = e.code();
          if (next != TK_LPAREN && next != TK_LBRACKET)
            return v.take(*note->target) ? 1 : fail(e, ERR_OUT_OF_MEMORY);
          e.sync();
          return nameOperand(e, v, &t->text, note);
        }
      }
      e.sync();
      return nameOperand(e, v, nullptr, nullptr);
    }
    case TK_REAL: {
      Variable* p = v.place();
      if (!p) return fail(e, ERR_OUT_OF_MEMORY);
      p->setReal(toStoredReal(std::strtod((t ? t->text : e.lx.text()).c_str(), nullptr)));
      break;
    }
    case TK_STRING: {
      Variable* p = v.place();
      if (!p || !p->setString(t ? t->text : e.lx.text())) return fail(e, ERR_OUT_OF_MEMORY);
      break;
    }
    case TK_RPAREN:
      return 1;  // an empty operand: ")" stays current, the value stays as it was
    default:
      return fail(e, ERR_EXPECTED, "expression");
  }
  e.next();
  return 1;
}

// parenthesized -> "(" logical ")" | operand
EVAL_INLINE int parenthesized(Eval& e, Value& v) {
  if (e.code() != TK_LPAREN) return operand(e, v);
  e.sync();
  if (StackExhausted(e.in)) return 0;
  e.next();
  if (!logical(e, v)) return 0;
  if (e.code() != TK_RPAREN) return fail(e, ERR_EXPECTED, ")");
  e.next();
  return 1;
}

// unary -> [ + | - ] parenthesized; one sign at most.
EVAL_INLINE int unary(Eval& e, Value& v) {
  TokenCode sign = e.code();
  if (sign & TK_SIGN) e.next();
  if (!parenthesized(e, v)) return 0;
  if (sign == TK_MINUS) {
    if (v.isInt) {
      v.i = wrapNeg(v.i);
      return settle(e, v);
    }
    Variable* p = v.var();
    if (!p) return fail(e, ERR_OUT_OF_MEMORY);
    p->neg();
  }
  return 1;
}

// The levels below: a level's temporary is made when its first operator is
// met, and most operands meet none.
EVAL_INLINE bool isMultiplicative(TokenCode op) { return op == TK_MUL || op == TK_DIV || op == TK_MOD; }
EVAL_INLINE bool isAdditive(TokenCode op) {
  return op == TK_PLUS || op == TK_MINUS || op == TK_CONCAT || op == TK_BITAND || op == TK_BITOR ||
         op == TK_BITXOR;
}

EVAL_INLINE int multiplicative(Eval& e, Value& v) {
  if (!unary(e, v)) return 0;
  TokenCode op = e.code();
  if (!isMultiplicative(op)) return 1;
  Value r;
  do {
    e.next();
    if (!unary(e, r) || !apply(e, op, v, r)) return 0;
    op = e.code();
  } while (isMultiplicative(op));
  return 1;
}

EVAL_INLINE int additive(Eval& e, Value& v) {
  if (!multiplicative(e, v)) return 0;
  TokenCode op = e.code();
  if (!isAdditive(op)) return 1;
  Value r;
  do {
    e.next();
    if (!multiplicative(e, r) || !apply(e, op, v, r)) return 0;
    op = e.code();
  } while (isAdditive(op));
  return 1;
}

// One comparison at most: in a < b < c the second < is left current.
EVAL_INLINE int comparison(Eval& e, Value& v) {
  if (!additive(e, v)) return 0;
  TokenCode op = e.code();
  if (!(op & TK_COMPARE)) return 1;
  Value r;
  e.next();
  return additive(e, r) && apply(e, op, v, r);
}

// Both operands are always evaluated: a call on the right always runs.
int logical(Eval& e, Value& v) {
  if (!comparison(e, v)) return 0;
  TokenCode op = e.code();
  if (!(op & TK_LOGICAL)) return 1;
  Value r;
  do {
    e.next();
    if (!comparison(e, r) || !apply(e, op, v, r)) return 0;
    op = e.code();
  } while (op & TK_LOGICAL);
  return 1;
}

}  // namespace

int IsTrue(const Variable& value) { return value.asReal() != 0.0; }
int IsZero(const Variable& value) { return value.asReal() == 0.0; }

namespace {

int evaluate(Interpreter& in, Variable& target, int required, bool inPlace) {
  Lexer& lx = in.reader();
  lx.nextToken();
  if (endsStatement(lx.code())) {
    if (required) {
      reportErrorHere(in, ERR_EXPECTED, "expression");
      return 0;
    }
    return 1;
  }
  Eval e{in, lx, inPlace || in.callStack.count() == 0, lx.currentCached()};
  Value v(target);
  if (!logical(e, v)) return 0;
  e.sync();
  if (v.isInt) target.setInt(v.i);
  if (lx.code() != TK_NONE) lx.ungetToken();
  return 1;
}

}  // namespace

int EvalExpression(Interpreter& in, Variable& target, int required) {
  return evaluate(in, target, required, false);
}

int EvalExpressionInPlace(Interpreter& in, Variable& target) { return evaluate(in, target, 1, true); }

}  // namespace zarn
