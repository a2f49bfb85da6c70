// cls print printl and the text-screen built-ins.
#include "builtins/BuiltinArgs.h"
#include "builtins/Builtins.h"
#include "platform/Console.h"
#include "platform/Platform.h"
#include "shell/ShellState.h"

namespace zarn {

u16 bi_cls(Interpreter&) {
  console().clearWindow();
  return 1;
}

u16 bi_print(Interpreter& in) {
  String text;
  for (int k = 0, n = argCount(in); k < n; ++k) {
    argAt(in, k)->toString(text);
    writeByScreenSwitch(text.c_str(), (size_t)text.length());
  }
  return 1;
}

u16 bi_printl(Interpreter& in) {
  bi_print(in);
  if (textScreenEnabled)
    console().write("\n\r", 2);
  else
    console().writeStdout("\n", 1);
  return 1;
}

}  // namespace zarn
