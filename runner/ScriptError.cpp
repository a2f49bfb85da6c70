/*
 * Turns an error code into one console line and stores it in the interpreter, where the first
 * failure wins. fail and outOfMemory go through reportErrorHere, which picks the line number;
 * reportError prints and records. The stored code is checked on entry, so it must be zero again
 * before a new run can report.
 */
#include "runner/ScriptError.h"

#include <cstdio>
#include <cstring>

#include "lexer/Lexer.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "runner/Interpreter.h"

namespace zarn {

namespace {
// Indexed directly by the ScriptError value, so the order must follow that enum.
const char* const kMessages[22] = {
    "No error",
    "User break",
    "Syntax error",
    "Out of memory",
    "Out of stack space",
    "Unable to open script file",
    "Expected '%s'",
    "Unexpected '%s'",
    "Divide by zero",
    "Subroutine '%s' not found",
    "Label '%s' not found",
    "Wrong number of arguments to subroutine '%s'",
    "'CONST' or 'GLOBAL' definition must appear before subroutines",
    "You cannot assign a value to a constant",
    "'WEND' without 'WHILE'",
    "'NEXT' without 'FOR'",
    "'IF' without 'END IF'",
    "Error executing command",
    "Unable to open file '%s'",
    "Bad file number",
    "Too many open files",
    "Invalid argument",
};
}  // namespace

void reportError(Interpreter& in, u16 code, i16 line, const char* argument) {
  if (in.errorCode != 0) return;
  // Once the reader has lost a text for want of memory, the script was not
  // read as written: what went wrong after that is the lack of memory.
  if (in.reader().textLost() && code != ERR_USER_BREAK && code != ERR_OUT_OF_STACK)
    code = ERR_OUT_OF_MEMORY;
  if (code <= 21) {
    Console& out = console();
    out.writeError("Error running script '");
    out.writeError(in.scriptPath.c_str());
    out.writeError("'");
    if (line != kNoLine) {
      char number[16];
      // The widest case, " (line -32768)", takes 14 characters and the terminator, so 16 are
      // enough.
      std::snprintf(number, sizeof number, " (line %d)", (int)line);
      out.writeError(number);
    }
    out.writeError(" : ");
    const char* message = kMessages[code];
    // Code 9 with argument main goes out as "Subroutine '", "main" and "' not found", so no buffer
    // has to fit the argument.
    const char* hole = std::strstr(message, "%s");
    if (hole) {
      out.writeError(message, (size_t)(hole - message));
      out.writeError(argument ? argument : "(null)");
      out.writeError(hole + 2);
    } else {
      out.writeError(message);
    }
    out.writeError(".\r\n");
  }
  // Codes above 21 have no message and skip the printing, but still land here and block later
  // reports.
  in.errorCode = (i16)code;
}

void reportErrorHere(Interpreter& in, u16 code, const char* argument) {
  reportError(in, code, in.lineFromCode ? in.statementLine : in.reader().line(), argument);
}

u16 fail(Interpreter& in, u16 code, const char* argument) {
  reportErrorHere(in, code, argument);
  return 0;
}

int outOfMemory(Interpreter& in) { return fail(in, ERR_OUT_OF_MEMORY); }

int systemErrorNumber() { return fileSystem().lastError(); }

}  // namespace zarn
