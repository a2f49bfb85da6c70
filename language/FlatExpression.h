// The flat form of an expression: its operations in the order the descent of
// Expression.cpp applies them, left by the expression's first complete run
// and kept in the note of its first token, in a block of its own size. It is
// made only of integers, texts, bare names, elements, signs and operators
// (parentheses are in the order), so it runs no call; later runs take it
// instead of reading the tokens.
#pragma once
#include <new>

#include "core/Memory.h"
#include "lexer/Lexer.h"

namespace zarn {

struct TokenNote;

struct FlatExpression : HeapObject {
  // kOperatorInteger and kOperatorName apply an operator whose right operand
  // is that integer or name.
  // kElement is name "[" index "]" where the index has a flat form of its
  // own.
  enum Kind : u8 { kInteger, kText, kName, kElement, kNegate, kOperator, kOperatorInteger, kOperatorName };
  struct Op {
    Kind kind;
    TokenCode code;          // kOperator
    i32 value;               // kInteger
    TokenNote* note;              // kName, kElement: the name's note
    Lexer::CachedToken* token;    // and its token; kText: the text's
    const FlatExpression* index;  // kElement
  };
  static constexpr int kMaxOps = 24;
  static constexpr int kMaxDepth = 6;  // operands waiting for their operator, the first included

  // The form being made: room for the longest.
  struct Draft : HeapObject {
    Op ops[kMaxOps];
    u8 count = 0;
    u8 depth = 0;
    u8 maxDepth = 0;
  };
  // A kept form of the draft's operations, in one block of their size; `end`
  // is the token after the expression, where the reader goes on. Null when
  // memory runs out.
  static FlatExpression* keep(const Draft& draft, Lexer::CachedToken* end);

  const Op* ops = nullptr;  // `count` of them, in the block after this header
  u8 count = 0;
  u8 maxDepth = 0;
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
  f->end = end;
  return f;
}

}  // namespace zarn
