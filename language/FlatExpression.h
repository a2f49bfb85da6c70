// The flat form of an expression: its operations in the order the descent of
// Expression.cpp applies them, left by the expression's first complete run
// and kept in the note of its first token. It is made only of integers, bare
// names, signs and operators (parentheses are in the order); later runs take
// it instead of reading the tokens.
#pragma once
#include "core/Memory.h"
#include "lexer/Lexer.h"

namespace zarn {

struct TokenNote;

struct FlatExpression : HeapObject {
  // kOperatorInteger and kOperatorName apply an operator whose right operand
  // is that integer or name.
  // kElement is name "[" index "]" where the index has a flat form of its
  // own.
  enum Kind : u8 { kInteger, kName, kElement, kNegate, kOperator, kOperatorInteger, kOperatorName };
  struct Op {
    Kind kind;
    TokenCode code;          // kOperator
    i32 value;               // kInteger
    TokenNote* note;              // kName, kElement: the name's note
    Lexer::CachedToken* token;    // and its token
    const FlatExpression* index;  // kElement
  };
  static constexpr int kMaxOps = 24;
  static constexpr int kMaxDepth = 6;  // operands waiting for their operator, the first included
  Op ops[kMaxOps];
  u8 count = 0;
  u8 depth = 0;      // while it is made
  u8 maxDepth = 0;
  // The token after the expression: the reader goes on from it.
  Lexer::CachedToken* end = nullptr;
};

}  // namespace zarn
