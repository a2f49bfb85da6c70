// The end-of-statement rule: a statement may end at the current token or at
// the one after it (an end of statement is a line end, the end of the file,
// a comment, or nothing read yet); then the rest of the line is skipped.
#pragma once
#include "lexer/Lexer.h"

namespace zarn {

class Interpreter;

// The rest of the line after the token just read, the last one a
// statement may have: false, with the unexpected token current, when the
// statement goes on; else the reader stands at the line's end.
inline bool ReadEndAfterLastToken(Lexer& lx) {
  const TokenCode c = lx.nextToken();
  if (!endsStatement(c)) return false;
  // A line end that an expression pushed back has done its work here: it
  // is consumed, so the next read starts the next line.
  if (c == TK_EOL || lx.skipLine() == TK_EOL) lx.dropPushBack();
  return true;
}

// The same from the current token, which may already end the statement.
inline bool ReadEndOfStatement(Lexer& lx) {
  const TokenCode c = lx.code();
  if (!endsStatement(c)) return ReadEndAfterLastToken(lx);
  if (c == TK_EOL || lx.skipLine() == TK_EOL) lx.dropPushBack();
  return true;
}

// The rule while the pre-scan reads: error 7 naming the unexpected token.
int ExpectEndOfStatement(Interpreter& in);

}  // namespace zarn
