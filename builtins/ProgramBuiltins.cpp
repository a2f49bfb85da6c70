// arg argc getenv setenv exec break.
#include "builtins/BuiltinArgs.h"
#include "language/Vm.h"
#include "builtins/Builtins.h"
#include "core/EnvBlock.h"
#include "core/ProcessState.h"
#include "runner/ScriptRunner.h"

namespace zarn {

u16 bi_arg(Interpreter& in) {
  i16 n = argInt16(in, 0);
  const char* text = "";
  if (n == 0)
    text = in.scriptPath.c_str();
  else if (n > 0 && n < in.scriptArgCount && in.scriptArgs)
    text = in.scriptArgs[n];
  if (!resultOf(in).setString(text)) return fail(in, ERR_OUT_OF_MEMORY);
  return 1;
}

u16 bi_argc(Interpreter& in) {
  resultOf(in).setInt(in.scriptArgCount - 1);
  return 1;
}

u16 bi_getenv(Interpreter& in) {
  String name;
  if (!argText(in, 0, name)) return 0;
  if (!resultOf(in).setString(shellEnvironment().get(name.c_str()))) return fail(in, ERR_OUT_OF_MEMORY);
  return 1;
}

u16 bi_setenv(Interpreter& in) {
  String name, value;
  if (!argText(in, 0, name) || !argText(in, 1, value)) return 0;
  resultOf(in).setInt(shellEnvironment().set(name.c_str(), value.c_str()) ? 1 : 0);
  return 1;
}

// Runs a command line from inside the script: the script file is closed
// while the command runs and reopened afterwards at the same position, with
// the same current token (the pre-scan reads on there). When the command
// rewrote it, the code made for the old text is set aside: the statement
// that runs now finishes as it was compiled, and what runs next is compiled
// from the new text at its place.
u16 bi_exec(Interpreter& in) {
  String command;
  if (!argText(in, 0, command)) return 0;
  Lexer& lx = in.reader();
  const u64 before = lx.contentDigest();
  const TokenCode code = lx.code();
  const bool heldBack = lx.tokenHeldBack();
  String text;
  if (!text.assign(lx.text())) return fail(in, ERR_OUT_OF_MEMORY);
  SourcePosition position;
  lx.tell(position);
  lx.close();
  in.runLine(command.c_str());
  resultOf(in).setInt(in.exitCode);
  if (!openScript(in)) return 0;
  if (lx.contentDigest() != before) ScriptTextChanged(in);
  lx.seek(position);
  lx.setToken(text, code);
  if (heldBack) lx.ungetToken();
  return in.errorCode == 0;
}

u16 bi_break(Interpreter& in) {
  i32 previous = breakEnabled ? 1 : 0;
  breakEnabled = argInt(in, 0) != 0;
  resultOf(in).setInt(previous);
  return 1;
}

}  // namespace zarn
