// The flat form of an expression: its operations in the order the descent of
// Expression.cpp applies them, left by the expression's first complete run
// and kept in the note of its first token, in a block of its own size. It is
// made only of integers, texts, bare names, elements, calls of bare names,
// signs and operators (parentheses are in the order); later runs take it
// instead of reading the tokens. A call may run exec, which reopens the
// script: while a form with calls runs, it holds the reader's token cache,
// so what it points into stays until it is done.
#pragma once
#include <new>

#include "core/Inline.h"
#include "core/Memory.h"
#include "core/Variable.h"
#include "language/References.h"
#include "lexer/Lexer.h"

namespace zarn {

struct TokenNote;

struct FlatExpression : HeapObject {
  // kOperatorInteger and kOperatorName apply an operator whose right operand
  // is that integer or name.
  // kElement is name "[" index "]" where the index has a flat form of its
  // own, without calls and nested at most kMaxNesting deep; none follows a
  // call. kCall is name "(" arguments ")" whose callee the name's note knows.
  enum Kind : u8 { kInteger, kText, kName, kElement, kCall, kNegate, kOperator, kOperatorInteger, kOperatorName };
  struct Op {
    Kind kind;
    TokenCode code;          // kOperator
    i32 value;               // kInteger
    TokenNote* note;              // kName, kElement, kCall: the name's note
    Lexer::CachedToken* token;    // and its token; kText: the text's
    const FlatExpression* index;  // kElement
  };
  static constexpr int kMaxOps = 24;
  static constexpr int kMaxDepth = 6;  // operands waiting for their operator, the first included
  // Elements in the indexes of elements: a later run recurses once for each
  // without measuring the stack, so deeper ones (a[a[a[...]]]) are left to
  // the descent, which does.
  static constexpr int kMaxNesting = 8;

  // The form being made: room for the longest.
  struct Draft : HeapObject {
    Op ops[kMaxOps];
    u8 count = 0;
    u8 depth = 0;
    u8 maxDepth = 0;
    u8 nesting = 0;
    bool calls = false;
  };
  // A kept form of the draft's operations, in one block of their size; `end`
  // is the token after the expression, where the reader goes on. Null when
  // memory runs out.
  static FlatExpression* keep(const Draft& draft, Lexer::CachedToken* end);

  const Op* ops = nullptr;  // `count` of them, in the block after this header
  u8 count = 0;
  u8 maxDepth = 0;
  u8 nesting = 0;      // elements within elements, the outermost counted (0: none)
  bool calls = false;  // it has a kCall
  Lexer::CachedToken* end = nullptr;
};

// The arguments of a call that all have flat forms, left by its first run
// in the note of the callee's name: each form, and the call's ")" in the
// token cache. Later runs take them instead of reading the tokens.
struct FlatArguments : HeapObject {
  static constexpr int kMost = 4;
  const FlatExpression* forms[kMost];  // owned by the notes of their first tokens
  int count = 0;
  Lexer::CachedToken* close = nullptr;
};

inline FlatExpression* FlatExpression::keep(const Draft& draft, Lexer::CachedToken* end) {
  void* block = memAlloc(sizeof(FlatExpression) + draft.count * sizeof(Op));
  if (!block) return nullptr;
  FlatExpression* f = ::new (block) FlatExpression();
  Op* ops = reinterpret_cast<Op*>(f + 1);
  for (int k = 0; k < draft.count; ++k) ::new (&ops[k]) Op(draft.ops[k]);
  f->ops = ops;
  f->count = draft.count;
  f->maxDepth = draft.maxDepth;
  f->nesting = draft.nesting;
  f->calls = draft.calls;
  f->end = end;
  return f;
}

// v = v op w on plain integers; false for a zero divisor and for joining
// texts, which are not integer operations.
ZARN_ALWAYS_INLINE bool ApplyIntegers(TokenCode op, i32& v, i32 w) {
  // By the low six bits of the code, which tell every operator apart.
  switch (op & 0x3F) {
    case TK_PLUS & 0x3F: v = wrapAdd(v, w); break;
    case TK_MINUS & 0x3F: v = wrapSub(v, w); break;
    case TK_MUL & 0x3F: v = wrapMul(v, w); break;
    case TK_DIV & 0x3F:
      if (w == 0) return false;
      v = wrapDiv(v, w);
      break;
    case TK_MOD & 0x3F:
      if (w == 0) return false;
      v = wrapMod(v, w);
      break;
    case TK_CONCAT & 0x3F: return false;
    case TK_BITAND & 0x3F: v = (i32)((u32)v & (u32)w); break;
    case TK_BITOR & 0x3F: v = (i32)((u32)v | (u32)w); break;
    case TK_BITXOR & 0x3F: v = (i32)((u32)v ^ (u32)w); break;
    case TK_AND & 0x3F: v = (v != 0) && (w != 0); break;
    case TK_OR & 0x3F: v = (v != 0) || (w != 0); break;
    case TK_EQ & 0x3F: v = v == w; break;
    case TK_NE & 0x3F: v = v != w; break;
    case TK_LT & 0x3F: v = v < w; break;
    case TK_GT & 0x3F: v = v > w; break;
    case TK_LE & 0x3F: v = v <= w; break;
    default: v = v >= w; break;  // TK_GE
  }
  return true;
}

// FlatIntegers out of line (for the index of an element).
bool FlatIndexIntegers(CallFrame& frame, const FlatExpression& f, i32& out);

ZARN_ALWAYS_INLINE bool IsPlainInteger(const Variable& v) {
  return v.type() == VT_INTEGER && !v.hasMembers() && !v.attachment();
}

// A noted name's variable as a plain integer.
ZARN_ALWAYS_INLINE bool PlainIntegerName(const FlatExpression::Op& op, CallFrame& frame,
                                                            i32& out) {
  Variable* var = NotedVariable(*op.note, frame);
  if (!var || !IsPlainInteger(*var)) return false;
  out = var->intValue();
  return true;
}

// A flat form whose values are plain integers all through, computed on
// machine integers alone in the call `frame`: false, with nothing changed
// and nothing reported, at any other value, a divisor 0, a name not yet
// found in this call, an element not yet made or a call (the general evaluation
// then runs, and reads the tokens). The value on top of the stack is kept in
// `top`, the ones below it in `below`.
ZARN_ALWAYS_INLINE bool FlatIntegers(CallFrame& frame, const FlatExpression& f, i32& out) {
  i32 below[FlatExpression::kMaxDepth];
  i32 top = 0;
  int n = -1;  // the index of the value below `top`
  const FlatExpression::Op* const end = f.ops + f.count;
  const FlatExpression::Op* op = f.ops;
  // A first operand that is a name is taken at once: nothing is below it.
  if (op != end && op->kind == FlatExpression::kName) {
    if (!PlainIntegerName(*op, frame, top)) return false;
    ++op;
  }
  for (; op != end; ++op) {
    i32 w;
    switch (op->kind) {
      case FlatExpression::kInteger:
        below[++n] = top;
        top = op->value;
        continue;
      case FlatExpression::kText:
      case FlatExpression::kCall:
        return false;
      case FlatExpression::kName:
        if (!PlainIntegerName(*op, frame, w)) return false;
        below[++n] = top;
        top = w;
        continue;
      case FlatExpression::kElement: {
        Variable* var;
        if (!FlatIndexIntegers(frame, *op->index, w) || !(var = NotedVariable(*op->note, frame)) ||
            !var->plainIntegerElement(w, w))
          return false;
        below[++n] = top;
        top = w;
        continue;
      }
      case FlatExpression::kNegate:
        top = wrapNeg(top);
        continue;
      case FlatExpression::kOperator:
        w = top;
        top = below[n--];
        break;
      case FlatExpression::kOperatorInteger:
        w = op->value;
        break;
      default:  // kOperatorName
        if (!PlainIntegerName(*op, frame, w)) return false;
        break;
    }
    if (!ApplyIntegers(op->code, top, w)) return false;
  }
  out = top;
  return true;
}

}  // namespace zarn
