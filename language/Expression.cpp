#include "language/Expression.h"

#include <cstdlib>
#include <new>

#include "core/Variable.h"
#include "language/Calls.h"
#include "language/FlatExpression.h"
#include "language/References.h"
#include "language/Statements.h"
#include "language/Temporaries.h"
#include "runner/CallFrame.h"
#include "runner/Interpreter.h"
#include "runner/ScriptError.h"

namespace zarn {

namespace {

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
  CallFrame* frame;  // the running call, null during the pre-scan
  // Where a value that is a text (a plain text variable, a text of the
  // script) may be given as that text itself, read in place (null: it is
  // copied).
  const String** view = nullptr;
  Lexer::CachedToken* t = nullptr;
  TokenCode c = TK_NONE;  // the current token's code
  // The notes of the reading in progress, by slot (null: ask NoteAt).
  TokenNote* const* notes = nullptr;
  // The flat form being made by this run, null when it has none.
  FlatExpression::Draft* flat = nullptr;
  bool walkBroken = false;  // a token was not in the cache

  void record(FlatExpression::Kind kind, TokenCode code = 0, i32 value = 0, TokenNote* note = nullptr,
              Lexer::CachedToken* token = nullptr, const FlatExpression* index = nullptr) {
    if (!flat) return;
    if (kind == FlatExpression::kOperator && flat->count > 1) {
      // An operator right after its right operand takes the operand in.
      FlatExpression::Op& last = flat->ops[flat->count - 1];
      if (last.kind == FlatExpression::kInteger || last.kind == FlatExpression::kName) {
        last.kind = last.kind == FlatExpression::kInteger ? FlatExpression::kOperatorInteger
                                                          : FlatExpression::kOperatorName;
        last.code = code;
        --flat->depth;
        return;
      }
    }
    if (flat->count == FlatExpression::kMaxOps) return dropFlat();
    flat->ops[flat->count++] = FlatExpression::Op{kind, code, value, note, token, index};
    if (kind == FlatExpression::kCall) flat->calls = true;
    if (kind == FlatExpression::kInteger || kind == FlatExpression::kText || kind == FlatExpression::kName ||
        kind == FlatExpression::kElement || kind == FlatExpression::kCall) {
      if (++flat->depth > FlatExpression::kMaxDepth) return dropFlat();
      if (flat->depth > flat->maxDepth) flat->maxDepth = flat->depth;
    } else if (kind == FlatExpression::kOperator) {
      --flat->depth;
    }
  }
  void dropFlat() {
    delete flat;
    flat = nullptr;
  }

  EVAL_INLINE TokenCode code() const { return c; }
  EVAL_INLINE void next() {
    if (t) {
      if (Lexer::CachedToken* n = lx.cachedAfter(t)) {
        t = n;
        c = n->code;
        return;
      }
      lx.takeCached(t);
    }
    c = lx.nextToken();
    t = lx.currentCached();
    if (!t) walkBroken = true;
  }
  void sync() {
    if (t) lx.takeCached(t);
    t = nullptr;
  }
  void resume() {
    t = lx.currentCached();
    c = lx.code();
    renewNotes();
  }
  // After anything that may have run a call: a call that reopened the
  // script has left another reading, with notes of its own.
  void renewNotes() { notes = in.notes ? in.notes->table(lx.cacheGeneration()) : nullptr; }
  // The note of the current token, a plain name from the token cache.
  EVAL_INLINE TokenNote* nameNote() {
    TokenNote* note = notes ? notes[t->slot] : nullptr;
    return note ? note : NoteAt(in, (i32)t->slot);
  }
};

using Value = ExpressionValue;

// An operand's variable read into `v`. In place, the copy goes to the target
// at once, by copyFrom (a counter started from its own member, FOR m =
// m.start, is what copyFrom makes of that).
EVAL_INLINE bool takeVariable(Eval& e, Value& v, const Variable& var) {
  return e.eager ? v.copy(var) : v.take(var);
}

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

// l = l op r. Two plain integers are computed here, by the rules of integer
// values (wrapping arithmetic; a quotient by -1 negates, so the smallest
// value divided by -1 is itself, and its remainder is 0); anything else by
// the operators of Variable.
int applyToVariables(Eval& e, TokenCode op, Value& l, Value& r);

EVAL_INLINE int apply(Eval& e, TokenCode op, Value& l, Value& r) {
  e.record(FlatExpression::kOperator, op);
  if (l.isInt && r.isInt && op != TK_CONCAT) {
    if (!ApplyIntegers(op, l.i, r.i)) return fail(e, ERR_DIVIDE_BY_ZERO);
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
      if (b->asReal() == 0.0 || (integerForm && b->asInt() == 0)) return fail(e, ERR_DIVIDE_BY_ZERO);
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

// name "[" index "]" read with an integer index, `token` the name's: into
// the flat form when the index has one. (`note` is null when the index ran
// a call that reopened the script, whose token cache `token` was in.)
void recordElement(Eval& e, TokenNote* note, Lexer::CachedToken* token) {
  Lexer::CachedToken* bracket = e.lx.cachedAfter(token);
  Lexer::CachedToken* first = bracket ? e.lx.cachedAfter(bracket) : nullptr;
  TokenNote* start = first ? NoteAt(e.in, (i32)first->slot) : nullptr;
  if (!start || !start->flat || start->flat->calls || e.flat->calls ||
      start->flat->nesting >= FlatExpression::kMaxNesting)
    return e.dropFlat();
  e.record(FlatExpression::kElement, 0, 0, note, token, start->flat);
  if (e.flat && e.flat->nesting <= start->flat->nesting) e.flat->nesting = (u8)(start->flat->nesting + 1);
}

// A call of `name` with its "(" current (the reader is current), its value
// into `v`; the token after its ")" is then current or pushed back.
int callInto(Eval& e, Value& v, const char* name, TokenNote* note) {
  Variable* destination = v.place();
  if (!destination) return outOfMemory(e.in);
  if (!CallSubroutine(e.in, name, *destination, note, !e.eager)) return 0;
  if (!e.eager && destination->type() == VT_INTEGER && !destination->hasMembers() &&
      !destination->attachment())
    v.setInt(destination->intValue());
  return 1;
}

// callInto, then the token after the call current. `token`: the name's
// entry in the token cache when it is a bare name, for the flat form.
//
// A call read from the tokens may stand in an argument of another call read
// from them (f(f(1)), len(len(1))), each one level deeper on the machine
// stack: it is measured against the stack budget, as parentheses are. (An
// argument run from a flat form holds no call.)
int callOperand(Eval& e, Value& v, const char* name, TokenNote* note, Lexer::CachedToken* token) {
  const u32 generation = e.lx.cacheGeneration();
  if (StackExhausted(e.in) || !callInto(e, v, name, note)) return 0;
  if (token && generation == e.lx.cacheGeneration() && note && note->callee)
    e.record(FlatExpression::kCall, 0, 0, note, token);
  else
    e.dropFlat();
  e.renewNotes();
  e.next();
  return 1;
}

// A reference or a call, with its identifier current; or with the token
// after it current when `name` (the identifier's text in the token cache) is
// given, with its note. The reader is current.
//
// `token` is the identifier's entry in the token cache (null when it has
// none): an element whose index has a flat form goes into the flat form.
__attribute__((noinline)) int nameOperand(Eval& e, Value& v, const String* name, TokenNote* note,
                                          Lexer::CachedToken* token) {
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
    if (ref.element[0] || ref.whole) token = nullptr;
    return text ? callOperand(e, v, text->c_str(), ref.note, token) : outOfMemory(in);
  }
  // The token after the reference is current: it is the lookahead.
  int ok;
  if (in.callStack.count() == 0) {
    const String* text = ref.fullText();
    Variable* target = v.place();
    ok = text && target ? ReadInitialiserReference(in, *text, *target) : outOfMemory(in);
  } else {
    if (ref.note && token && !ref.element[0] && !ref.whole)
      e.record(FlatExpression::kName, 0, 0, ref.note, token);
    else if (e.flat && ref.note && ref.element[0] && ref.elementHashKnown && token)
      recordElement(e, ref.note, token);
    else
      e.dropFlat();
    Variable* var = nullptr;
    ok = e.eager ? ResolveNameReference(in, ref, var) && (v.copy(*var) || outOfMemory(in))
                 : ReadReferenceValue(in, ref, v);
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
      e.record(FlatExpression::kInteger, 0, v.i);
      e.next();
      return settle(e, v);
    case TK_IDENTIFIER: {
      // A bare name already resolved in this call: its note has the variable.
      if (t && t->plain && e.frame) {
        TokenNote* note = e.nameNote();
        Variable* known;
        if (note && (known = NotedVariable(*note, *e.frame))) {
          e.next();
          TokenCode next = e.code();
          if (next != TK_LPAREN && next != TK_LBRACKET) {
            e.record(FlatExpression::kName, 0, 0, note, t);
            return takeVariable(e, v, *known) ? 1 : fail(e, ERR_OUT_OF_MEMORY);
          }
          e.sync();
          return nameOperand(e, v, &t->text, note, t);
        }
        // A call whose callee is known already.
        Lexer::CachedToken* paren;
        if (note && note->callee && (paren = e.lx.cachedAfter(t)) && paren->code == TK_LPAREN) {
          e.t = paren;
          e.sync();
          return callOperand(e, v, t->text.c_str(), note, t);
        }
      }
      e.sync();
      return nameOperand(e, v, nullptr, nullptr, t && t->plain ? t : nullptr);
    }
    case TK_REAL: {
      e.dropFlat();
      Variable* p = v.place();
      if (!p) return fail(e, ERR_OUT_OF_MEMORY);
      p->setReal(toStoredReal(std::strtod((t ? t->text : e.lx.text()).c_str(), nullptr)));
      break;
    }
    case TK_STRING: {
      if (t)
        e.record(FlatExpression::kText, 0, 0, nullptr, t);
      else
        e.dropFlat();
      Variable* p = v.place();
      if (!p || !p->setString(t ? t->text : e.lx.text())) return fail(e, ERR_OUT_OF_MEMORY);
      break;
    }
    case TK_RPAREN:
      e.dropFlat();
      return 1;  // an empty operand: ")" stays current, the value stays as it was
    default:
      return fail(e, ERR_EXPECTED, "expression");
  }
  e.next();
  return 1;
}

EVAL_INLINE int negate(Eval& e, Value& v) {
  if (v.isInt) {
    v.i = wrapNeg(v.i);
    return settle(e, v);
  }
  Variable* p = v.var();
  if (!p) return fail(e, ERR_OUT_OF_MEMORY);
  p->neg();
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
  if (sign != TK_MINUS) return 1;
  e.record(FlatExpression::kNegate);
  return negate(e, v);
}

EVAL_INLINE bool isMultiplicative(TokenCode op) { return op == TK_MUL || op == TK_DIV || op == TK_MOD; }
EVAL_INLINE bool isAdditive(TokenCode op) {
  return op == TK_PLUS || op == TK_MINUS || op == TK_CONCAT || op == TK_BITAND || op == TK_BITOR ||
         op == TK_BITXOR;
}
EVAL_INLINE bool isLogical(TokenCode op) { return (op & TK_LOGICAL) != 0; }

// operand { operator operand }, the operators those `isOperator` takes,
// applied left to right.
template <int (*Operand)(Eval&, Value&), bool (*IsOperator)(TokenCode)>
EVAL_INLINE int leftToRight(Eval& e, Value& v) {
  if (!Operand(e, v)) return 0;
  TokenCode op = e.code();
  if (!IsOperator(op)) return 1;
  Value r;
  do {
    e.next();
    if (!Operand(e, r) || !apply(e, op, v, r)) return 0;
    op = e.code();
  } while (IsOperator(op));
  return 1;
}

EVAL_INLINE int multiplicative(Eval& e, Value& v) { return leftToRight<unary, isMultiplicative>(e, v); }
EVAL_INLINE int additive(Eval& e, Value& v) { return leftToRight<multiplicative, isAdditive>(e, v); }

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
int logical(Eval& e, Value& v) { return leftToRight<comparison, isLogical>(e, v); }

// A later run of an expression from its flat form, with its first token
// current: the operands in order, each operator applied as its right operand
// is known, as the descent does.
int nameOperand(Eval& e, Value& v, const String* name, TokenNote* note, Lexer::CachedToken* token);

// The text of an operand of a flat form that is a text or a name of a plain
// text found in this call; else null.
EVAL_INLINE const String* plainText(Eval& e, const FlatExpression::Op& op) {
  if (op.kind == FlatExpression::kText) return &op.token->text;
  if (op.kind != FlatExpression::kName && op.kind != FlatExpression::kOperatorName) return nullptr;
  const Variable* var = NotedVariable(*op.note, *e.frame);
  return var && var->type() == VT_STRING && !var->hasMembers() && !var->attachment() ? &var->text() : nullptr;
}

// A flat form that is one comparison of two plain texts, computed on the
// texts themselves: false, with nothing changed, for any other.
bool compareTexts(Eval& e, const FlatExpression& f, i32& out) {
  const FlatExpression::Op* op = f.count == 3 ? &f.ops[2] : f.count == 2 ? &f.ops[1] : nullptr;
  if (!op || !(op->code & TK_COMPARE) ||
      op->kind != (f.count == 3 ? FlatExpression::kOperator : FlatExpression::kOperatorName))
    return false;
  if (f.ops[0].kind == FlatExpression::kOperatorName ||
      (f.count == 3 && f.ops[1].kind == FlatExpression::kOperatorName))
    return false;
  const String* l = plainText(e, f.ops[0]);
  const String* r = l ? plainText(e, f.ops[1]) : nullptr;
  if (!r) return false;
  out = Variable::compareTexts(*l, *r);
  return ApplyIntegers(op->code, out, 0);
}

// The variable a name of a flat form names, read into `v`.
int takeName(Eval& e, const FlatExpression::Op& op, Value& v) {
  Variable* var = NotedVariable(*op.note, *e.frame);
  if (!var && !ResolvePlainName(e.in, op.token->text.c_str(), op.note, var)) return 0;
  return v.take(*var) ? 1 : fail(e, ERR_OUT_OF_MEMORY);
}

// `nested` for the index of an element: the reader stays where it is.
int runFlatValues(Eval& e, const FlatExpression& f, Value& target, bool nested);

// The reader at the token of `t`'s slot in a reading that is not `t`'s: the
// file is read there again, on the current line.
void readAgainAt(Lexer& lx, u32 slot) {
  lx.dropPushBack();
  lx.seek(SourcePosition{(i32)slot, lx.line(), 0});
  lx.nextToken();
}

// The reader at the token after a form that started in reading
// `generation`: `end`, at `slot`.
void leave(Lexer& lx, Lexer::CachedToken* end, u32 slot, u32 generation) {
  if (generation == lx.cacheGeneration())
    lx.takeCached(end);
  else
    readAgainAt(lx, slot);
}

// A call of a flat form that started in reading `generation`, its value
// into `v`. In another reading (a call before it reopened the script) the
// call is read from the file, where the form's was.
int runCall(Eval& e, const FlatExpression::Op& op, Value& v, u32 generation) {
  Lexer& lx = e.lx;
  Lexer::CachedToken* paren = generation == lx.cacheGeneration() ? lx.cachedAfter(op.token) : nullptr;
  if (paren)
    lx.takeCached(paren);
  else
    readAgainAt(lx, op.token->resume);
  const int ok = callInto(e, v, op.token->text.c_str(), paren ? op.note : nullptr);
  lx.dropPushBack();
  return ok;
}

EVAL_INLINE int runFlat(Eval& e, const FlatExpression& f, Value& target, bool nested) {
  // One text, or one name found in this call: taken as it is.
  const FlatExpression::Op& only = f.ops[0];
  const Variable* var;
  if (f.count == 1 && only.kind == FlatExpression::kText) {
    Variable* p;
    if (e.view && !nested)
      *e.view = &only.token->text;
    else if (!(p = target.place()) || !p->setString(only.token->text))
      return fail(e, ERR_OUT_OF_MEMORY);
  } else if (f.count == 1 && only.kind == FlatExpression::kName &&
             (var = NotedVariable(*only.note, *e.frame))) {
    if (e.view && !nested && var->type() == VT_STRING && !var->hasMembers() && !var->attachment())
      *e.view = &var->text();
    else if (!target.take(*var))
      return fail(e, ERR_OUT_OF_MEMORY);
  } else {
    i32 value;
    if ((only.kind == FlatExpression::kText || !FlatIntegers(*e.frame, f, value)) &&
        !compareTexts(e, f, value))
      return runFlatValues(e, f, target, nested);
    target.setInt(value);
  }
  if (!nested) e.lx.takeCached(f.end);
  return 1;
}

// The reader's token cache and the notes held while a form with calls runs:
// what the form points into stays until it is done, even if a call reopens
// the script.
struct HeldReading {
  Interpreter& in;
  Lexer& lx;
  const bool held;
  HeldReading(Interpreter& in, bool hold) : in(in), lx(in.reader()), held(hold) {
    if (held) lx.holdCache();
  }
  ~HeldReading() {
    if (!held) return;
    lx.releaseCache();
    if (!lx.cacheHeld() && in.notes) in.notes->freeRetired();
  }
};

// runFlat for values of every type.
__attribute__((noinline)) int runFlatValues(Eval& e, const FlatExpression& f, Value& target, bool nested) {
  const u32 generation = e.lx.cacheGeneration();
  HeldReading hold(e.in, f.calls);
  Lexer::CachedToken* const end = f.end;
  const u32 endSlot = end->slot;
  const FlatExpression::Op* const last = f.ops + f.count;
  // The operands below the first live here, made as deep as the form goes.
  alignas(Value) unsigned char room[(FlatExpression::kMaxDepth - 1) * sizeof(Value)];
  Value* spare = reinterpret_cast<Value*>(room);
  Value* stack[FlatExpression::kMaxDepth];
  stack[0] = &target;
  const int depth = f.maxDepth;
  for (int k = 1; k < depth; ++k) stack[k] = new (&spare[k - 1]) Value();
  int ok = 1;
  int n = -1;
  Value operand;  // the right operand of a fused operator
  for (const FlatExpression::Op* op = f.ops; ok && op != last; ++op) {
    const bool fused = op->kind == FlatExpression::kOperatorInteger || op->kind == FlatExpression::kOperatorName;
    switch (op->kind) {
      case FlatExpression::kInteger:
      case FlatExpression::kOperatorInteger:
        (fused ? operand : *stack[++n]).setInt(op->value);
        break;
      case FlatExpression::kText: {
        Variable* p = stack[++n]->place();
        if (!p || !p->setString(op->token->text)) ok = fail(e, ERR_OUT_OF_MEMORY);
        break;
      }
      case FlatExpression::kName:
      case FlatExpression::kOperatorName:
        ok = takeName(e, *op, fused ? operand : *stack[++n]);
        break;
      case FlatExpression::kElement: {
        Value index;
        Variable* array = nullptr;
        if (!runFlat(e, *op->index, index, true)) {
          ok = 0;
        } else if (!index.isInt) {
          // Any other index is the descent's, from the name on (the index
          // is read again: being flat, it runs no call).
          e.lx.takeCached(op->token);
          e.lx.nextToken();  // the "["
          ok = nameOperand(e, *stack[++n], &op->token->text, op->note, nullptr);
          e.t = nullptr;
        } else if (!(array = NotedVariable(*op->note, *e.frame)) &&
                   !ResolvePlainName(e.in, op->token->text.c_str(), op->note, array)) {
          ok = 0;
        } else {
          ok = ReadIntegerElement(e.in, *array, index.i, *stack[++n]);
        }
        break;
      }
      case FlatExpression::kCall:
        ok = runCall(e, *op, *stack[++n], generation);
        break;
      case FlatExpression::kNegate:
        ok = negate(e, *stack[n]);
        break;
      case FlatExpression::kOperator:
        ok = apply(e, op->code, *stack[n - 1], *stack[n]);
        --n;
        break;
    }
    if (ok && fused) ok = apply(e, op->code, *stack[n], operand);
  }
  for (int k = 1; k < depth; ++k) spare[k - 1].~Value();
  if (ok && !nested) leave(e.lx, end, endSlot, generation);
  return ok;
}

int evaluate(Interpreter& in, Value& v, int required, bool inPlace) {
  Lexer& lx = in.reader();
  lx.nextToken();
  if (endsStatement(lx.code())) {
    if (required) {
      reportErrorHere(in, ERR_EXPECTED, "expression");
      return 0;
    }
    return 1;
  }
  CallFrame* frame = static_cast<CallFrame*>(in.callStack.last());
  Eval e{in, lx, inPlace || !frame, frame};
  // The note of the first token keeps the flat form, or makes it now.
  Lexer::CachedToken* first = lx.currentCached();
  TokenNote* start = nullptr;
  if (!e.eager && first) {
    TokenNote* const* notes = in.notes ? in.notes->table(lx.cacheGeneration()) : nullptr;
    start = notes ? notes[first->slot] : nullptr;
    if (start && start->flat) {
      const FlatExpression& f = *start->flat;
      if (!f.calls) {
        if (!runFlat(e, f, v, false)) return 0;
      } else if (f.count > 1) {
        if (!runFlatValues(e, f, v, false)) return 0;
      } else {
        // A call alone: nothing of the form is read after it.
        Lexer::CachedToken* end = f.end;
        const u32 slot = end->slot, generation = lx.cacheGeneration();
        if (!runCall(e, f.ops[0], v, generation)) return 0;
        leave(lx, end, slot, generation);
      }
      lx.ungetToken();
      return 1;
    }
    if (!start) start = NoteAt(in, (i32)first->slot);
    if (start && !start->notFlat) e.flat = new FlatExpression::Draft();
  }
  const u32 generation = lx.cacheGeneration();
  e.resume();
  if (!logical(e, v)) {
    e.dropFlat();
    return 0;
  }
  if (generation != lx.cacheGeneration()) {
    // A call reopened the script: the notes of the reading the expression
    // began in are gone or put aside, `start` among them.
    e.dropFlat();
  } else if (e.flat) {
    // A recursion through a call in the expression may have kept one already.
    if (!e.walkBroken && e.t && e.flat->depth == 1 && !start->flat)
      start->flat = FlatExpression::keep(*e.flat, e.t);
    e.dropFlat();
  } else if (start && !e.walkBroken) {
    start->notFlat = true;
  }
  e.sync();
  if (lx.code() != TK_NONE) lx.ungetToken();
  return 1;
}

}  // namespace

int EvalExpression(Interpreter& in, Variable& target, int required) {
  Value v(target);
  if (!evaluate(in, v, required, false)) return 0;
  if (v.isInt) target.setInt(v.i);
  return 1;
}

int EvalExpressionInPlace(Interpreter& in, Variable& target) {
  Value v(target);
  return evaluate(in, v, 1, true);
}

int EvalExpressionValue(Interpreter& in, ExpressionValue& value) { return evaluate(in, value, 1, false); }

int EvalFlatArgument(Interpreter& in, const FlatExpression& form, ExpressionValue& value) {
  Eval e{in, in.reader(), false, static_cast<CallFrame*>(in.callStack.last())};
  return runFlat(e, form, value, false);
}

int EvalFlatArguments(Interpreter& in, const FlatArguments& flat, BuiltinCall& call) {
  Eval e{in, in.reader(), false, static_cast<CallFrame*>(in.callStack.last())};
  for (i32 k = 0; k < flat.count; ++k) {
    BuiltinArgument* a = new (&call.held[k]) BuiltinArgument();
    ++call.count;
    e.view = &a->view;
    if (!runFlat(e, *flat.forms[k], a->value, false)) return 0;
  }
  e.lx.takeCached(flat.close);
  return 1;
}

__attribute__((noinline)) bool FlatIndexIntegers(CallFrame& frame, const FlatExpression& f, i32& out) {
  return FlatIntegers(frame, f, out);
}

int IsMadeTrue(const ExpressionValue& value) {
  const Variable* v = value.made();
  return v && v->asReal() != 0.0;
}

}  // namespace zarn
