#include "shell/PromptLoop.h"

#include "core/ProcessState.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "shell/CommandShell.h"
#include "shell/LineEditor.h"
#include "shell/SwapExec.h"

namespace zarn {

namespace {

constexpr int kLineSize = 128;  // 127 characters and the terminator

}  // namespace

int runPromptLoop(void*) {
  installSignalHandlers();
  setSwapOptions(5);
  console().writeStdout("ZARN Command Interpreter, Version 1.17\n");
  console().writeStdout("Type a command, a script name (NAME.ZSC) or EXIT.\n");

  FindSearch* startup = fileSystem().findFirst("STARTUP.ZSC");
  if (startup) {
    delete startup;
    runShellLine("STARTUP.ZSC");
  }

  char line[kLineSize];
  while (shellRunning) {
    bool endOfInput = false;
    int typed;
    do {
      breakPending = 0;
      console().writeStdout("\n>");
      typed = readConsoleLine(line, kLineSize, &endOfInput);
    } while (!typed && !endOfInput);
    if (!typed) break;  // the input ended on an empty line
    console().writeStdout("\n");
    runShellLine(line);
    if (endOfInput) {
      if (shellRunning) console().writeStdout("\n>");
      break;
    }
  }
  console().flush();
  return 0;
}

}  // namespace zarn
