// Error codes of scripts, their messages, and the one way to report them.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;

enum ScriptError : u16 {
  ERR_NONE = 0,
  ERR_USER_BREAK = 1,
  ERR_SYNTAX = 2,
  ERR_OUT_OF_MEMORY = 3,
  ERR_OUT_OF_STACK = 4,
  ERR_OPEN_SCRIPT = 5,
  ERR_EXPECTED = 6,
  ERR_UNEXPECTED = 7,
  ERR_DIVIDE_BY_ZERO = 8,
  ERR_SUB_NOT_FOUND = 9,
  ERR_LABEL_NOT_FOUND = 10,
  ERR_WRONG_ARG_COUNT = 11,
  ERR_DEFINITION_PLACE = 12,
  ERR_ASSIGN_CONSTANT = 13,
  ERR_WEND_WITHOUT_WHILE = 14,
  ERR_NEXT_WITHOUT_FOR = 15,
  ERR_IF_WITHOUT_END_IF = 16,
  ERR_EXECUTING_COMMAND = 17,
  ERR_OPEN_FILE = 18,
  ERR_BAD_FILE_NUMBER = 19,
  ERR_TOO_MANY_FILES = 20,
  ERR_INVALID_ARGUMENT = 21,
};

constexpr i16 kNoLine = -1;

// Prints the one-line report of the first error of an interpreter and records
// its code; later errors of the same interpreter are neither printed nor
// recorded. Allocates nothing. After the script reader lost a text for want
// of memory (Lexer::textLost), every error but a break or a stack overflow
// is reported as "Out of memory".
void reportError(Interpreter& in, u16 code, i16 line, const char* argument);
// The same at the script reader's current line.
void reportErrorHere(Interpreter& in, u16 code, const char* argument = nullptr);
// reportErrorHere, then 0: for `return fail(in, ...)` where 0 is failure.
u16 fail(Interpreter& in, u16 code, const char* argument = nullptr);
// fail(in, ERR_OUT_OF_MEMORY): "Out of memory" at the current line, then 0.
int outOfMemory(Interpreter& in);

// The script-visible number of the platform's most recent failure.
int systemErrorNumber();

}  // namespace zarn
