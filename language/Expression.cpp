#include "language/Expression.h"

#include <cstdlib>

#include "core/Variable.h"
#include "language/Calls.h"
#include "language/QuickExpression.h"
#include "language/References.h"
#include "language/Temporaries.h"
#include "language/Statements.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"

namespace zarn {

namespace {

// The temporary of a two-operand level: all right operands of the level are
// evaluated into it in turn, so it still holds the previous right operand
// when the next one is read (an empty operand "()" keeps that value). It is
// made when the first operator of the level is met.
using LevelTemporary = LazyTemp;

int outOfMemory(Interpreter& in) {
  reportErrorHere(in, ERR_OUT_OF_MEMORY);
  return 0;
}

bool endsStatement(TokenCode c) {
  return c == TK_NONE || c == TK_EOL || c == TK_EOF || c == TK_COMMENT;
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

}  // namespace

static inline int comparisonLevel(Interpreter& in, Variable& target);
static inline int additiveLevel(Interpreter& in, Variable& target);
static inline int multiplicativeLevel(Interpreter& in, Variable& target);
static inline int unaryLevel(Interpreter& in, Variable& target);
static inline int parenthesizedLevel(Interpreter& in, Variable& target);

int IsTrue(const Variable& value) { return value.asReal() != 0.0; }
int IsZero(const Variable& value) { return value.asReal() == 0.0; }

namespace {
// The quick path, from the expression's first token (nothing read yet):
// true when it produced the value.
bool tryQuick(Interpreter& in, Variable& target) {
  if (target.members().first() || target.attachment()) return false;
  i32 value;
  if (!EvalQuickInteger(in, value)) return false;
  target.setInt(value);
  return true;
}
}  // namespace

int EvalExpression(Interpreter& in, Variable& target, int required) {
  Lexer& lx = in.reader();
  if (tryQuick(in, target)) {
    if (lx.code() != TK_NONE) lx.ungetToken();
    return 1;
  }
  return EvalGeneralExpression(in, target, required);
}

int EvalGeneralExpression(Interpreter& in, Variable& target, int required) {
  Lexer& lx = in.reader();
  lx.nextToken();
  if (endsStatement(lx.code())) {
    if (required) {
      reportErrorHere(in, ERR_EXPECTED, "expression");
      return 0;
    }
    return 1;
  }
  if (!EvalLogical(in, target)) return 0;
  if (lx.code() != TK_NONE) lx.ungetToken();
  return 1;
}

int EvalLogical(Interpreter& in, Variable& target) {
  LevelTemporary temp;
  if (!comparisonLevel(in, target)) return 0;
  Lexer& lx = in.reader();
  while (lx.code() & TK_LOGICAL) {
    TokenCode op = lx.code();
    if (!temp.get()) return outOfMemory(in);
    lx.nextToken();
    if (!comparisonLevel(in, *temp.get())) return 0;
    bool a = target.asInt() != 0, b = temp.get()->asInt() != 0;
    target.setInt(op == TK_AND ? (a && b) : (a || b));
  }
  return 1;
}

int EvalComparison(Interpreter& in, Variable& target) { return comparisonLevel(in, target); }
int EvalAdditive(Interpreter& in, Variable& target) { return additiveLevel(in, target); }
int EvalMultiplicative(Interpreter& in, Variable& target) { return multiplicativeLevel(in, target); }

// The levels below logical, inlined into it: an operand passes through all
// of them, and most operands meet no operator on the way.
static inline int comparisonLevel(Interpreter& in, Variable& target) {
  LevelTemporary temp;
  if (!additiveLevel(in, target)) return 0;
  Lexer& lx = in.reader();
  if (lx.code() & TK_COMPARE) {
    TokenCode op = lx.code();
    if (!temp.get()) return outOfMemory(in);
    lx.nextToken();
    Variable& r = *temp.get();
    if (!additiveLevel(in, r)) return 0;
    switch (op) {
      case TK_EQ: target.eq(r); break;
      case TK_NE: target.ne(r); break;
      case TK_LT: target.lt(r); break;
      case TK_GT: target.gt(r); break;
      case TK_LE: target.le(r); break;
      default: target.ge(r); break;
    }
  }
  return 1;
}

static inline int additiveLevel(Interpreter& in, Variable& target) {
  LevelTemporary temp;
  if (!multiplicativeLevel(in, target)) return 0;
  Lexer& lx = in.reader();
  for (;;) {
    TokenCode op = lx.code();
    if (op != TK_PLUS && op != TK_MINUS && op != TK_CONCAT && op != TK_BITAND && op != TK_BITOR &&
        op != TK_BITXOR)
      return 1;
    if (!temp.get()) return outOfMemory(in);
    lx.nextToken();
    Variable& r = *temp.get();
    if (!multiplicativeLevel(in, r)) return 0;
    switch (op) {
      case TK_PLUS: target.add(r); break;
      case TK_MINUS: target.sub(r); break;
      case TK_CONCAT:
        if (!target.concat(r)) return outOfMemory(in);
        break;
      case TK_BITAND: target.bitAnd(r); break;
      case TK_BITOR: target.bitOr(r); break;
      default: target.bitXor(r); break;
    }
  }
}

static inline int multiplicativeLevel(Interpreter& in, Variable& target) {
  LevelTemporary temp;
  if (!unaryLevel(in, target)) return 0;
  Lexer& lx = in.reader();
  for (;;) {
    TokenCode op = lx.code();
    if (op != TK_MUL && op != TK_DIV && op != TK_MOD) return 1;
    if (!temp.get()) return outOfMemory(in);
    lx.nextToken();
    Variable& r = *temp.get();
    if (!unaryLevel(in, r)) return 0;
    if (op == TK_MUL) {
      target.mul(r);
      continue;
    }
    bool integerForm = op == TK_MOD || !target.usesRealForm(r);
    if (IsZero(r) || (integerForm && r.asInt() == 0)) {
      reportErrorHere(in, ERR_DIVIDE_BY_ZERO);
      return 0;
    }
    if (op == TK_DIV)
      target.div(r);
    else
      target.mod(r);
  }
}

int EvalUnary(Interpreter& in, Variable& target) { return unaryLevel(in, target); }
int EvalParenthesized(Interpreter& in, Variable& target) { return parenthesizedLevel(in, target); }

static inline int unaryLevel(Interpreter& in, Variable& target) {
  Lexer& lx = in.reader();
  TokenCode sign = 0;
  if (lx.code() & TK_SIGN) {
    sign = lx.code();
    lx.nextToken();
  }
  if (!parenthesizedLevel(in, target)) return 0;
  if (sign == TK_MINUS) target.neg();
  return 1;
}

static inline int parenthesizedLevel(Interpreter& in, Variable& target) {
  Lexer& lx = in.reader();
  if (lx.code() != TK_LPAREN) return EvalOperand(in, target);
  if (StackExhausted(in)) return 0;
  lx.nextToken();
  if (!EvalLogical(in, target)) return 0;
  if (lx.code() != TK_RPAREN) {
    reportErrorHere(in, ERR_EXPECTED, ")");
    return 0;
  }
  lx.nextToken();
  return 1;
}

// The rest of an operand that is a bare name from the token cache, with the
// token after the name current.
__attribute__((noinline)) int evalNameRest(Interpreter& in, Variable& target, const String& name,
                                           Lexer::NameMemo* memo, TokenCode next) {
  Lexer& lx = in.reader();
  if (next == TK_LPAREN) {
    if (!CallSubroutine(in, name, target, memo)) return 0;
  } else if (next != TK_LBRACKET) {
    // The token after the name is current: it is the lookahead.
    if (in.callStack.count() == 0) return readInitialiserReference(in, name, target);
    Variable* v = nullptr;
    if (!ResolveMemoName(in, name.c_str(), memo, v)) return 0;
    target.copyFrom(*v);
    return 1;
  } else {
    // name "[" ...: an element is found without building its reference text.
    const u32 generation = lx.cacheGeneration();
    IndexedName ref;
    if (!ReadIndexedName(in, name, ref)) return 0;
    if (lx.cacheGeneration() != generation) memo = nullptr;  // the cache went meanwhile
    int ok;
    if (lx.nextToken() == TK_LPAREN) {
      const String* text = ref.fullText();
      ok = text ? CallSubroutine(in, *text, target) : outOfMemory(in);
    } else {
      lx.ungetToken();
      if (in.callStack.count() == 0) {
        const String* text = ref.fullText();
        ok = text ? readInitialiserReference(in, *text, target) : outOfMemory(in);
      } else {
        Variable* v = nullptr;
        ok = ResolveIndexedName(in, ref, memo, v);
        if (ok) target.copyFrom(*v);
      }
    }
    if (!ok) return 0;
  }
  lx.nextToken();
  return 1;
}

// Every operand but integers and bare names from the token cache.
__attribute__((noinline)) int evalOperandSlow(Interpreter& in, Variable& target) {
  Lexer& lx = in.reader();
  switch (lx.code()) {
    case TK_IDENTIFIER: {
      ScopedText holder;
      String* text = holder.get();
      if (!text) return outOfMemory(in);
      int ok = ReadReference(in, *text);
      if (ok) {
        if (lx.nextToken() == TK_LPAREN) {
          ok = CallSubroutine(in, *text, target);
        } else {
          lx.ungetToken();
          if (in.callStack.count() == 0)
            ok = readInitialiserReference(in, *text, target);
          else
            ok = ReadVariable(in, *text, target);
        }
      }
      if (!ok) return 0;
      break;
    }
    case TK_INTEGER:
      target.setInt(lx.integerValue());
      break;
    case TK_REAL:
      target.setReal(toStoredReal(std::strtod(lx.text().c_str(), nullptr)));
      break;
    case TK_STRING:
      if (!target.setString(lx.text())) return outOfMemory(in);
      break;
    case TK_RPAREN:
      return 1;  // an empty operand: ")" stays current, the target keeps its value
    default:
      reportErrorHere(in, ERR_EXPECTED, "expression");
      return 0;
  }
  lx.nextToken();
  return 1;
}

// Operands are read at every level of every expression: an integer and a
// bare name already resolved in the running call are taken here, without
// the general path's cost.
int EvalOperand(Interpreter& in, Variable& target) {
  Lexer& lx = in.reader();
  TokenCode code = lx.code();
  if (code == TK_INTEGER) {
    target.setInt(lx.integerValue());
    lx.nextToken();
    return 1;
  }
  if (code == TK_IDENTIFIER && lx.textIsCached() && lx.plainCachedName()) {
    // A bare name whose text stays valid (it lives in the token cache) is
    // resolved from the token itself: no copy of the name.
    Lexer::NameMemo* memo = lx.nameMemo();
    const String& name = lx.text();
    TokenCode next = lx.nextToken();
    if (next != TK_LPAREN && next != TK_LBRACKET && memo->frameSerial != 0 &&
        memo->frameSerial == CurrentFrameSerial(in)) {
      // The token after the name is current: it is the lookahead.
      target.copyFrom(*static_cast<Variable*>(memo->target));
      return 1;
    }
    return evalNameRest(in, target, name, memo, next);
  }
  return evalOperandSlow(in, target);
}

}  // namespace zarn
