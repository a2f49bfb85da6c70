#include "shell/PromptLoop.h"

#include "core/LineHistory.h"
#include "core/ProcessState.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/HistoryFile.h"
#include "platform/Keyboard.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "shell/CommandShell.h"
#include "shell/LineEditor.h"
#include "shell/SwapExec.h"

namespace zarn {

namespace {

constexpr int kLineSize = 128;  // 127 characters and the terminator
static_assert(LineHistory::kLongestLine == kLineSize - 1, "the history keeps whole command lines");

constexpr char kPrompt[] = "\n>";

// The lines typed at the prompt; static, as it is large for the stack the
// loop runs on.
LineHistory history;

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

  // Lines read from a pipe or a file are no history of anyone's typing.
  HistoryFile* saved = keyboard().interactive() ? historyFile() : nullptr;
  history.clear();
  if (saved) saved->load(history);

  char line[kLineSize];
  while (shellRunning) {
    bool endOfInput = false;
    int typed;
    do {
      breakPending = 0;
      console().writeStdout(kPrompt);
      typed = readPromptLine(line, kLineSize, kPrompt, history, &endOfInput);
    } while (!typed && !endOfInput);
    if (!typed) break;  // the input ended on an empty line
    console().writeStdout("\n");
    runShellLine(line);
    if (endOfInput) {
      if (shellRunning) console().writeStdout(kPrompt);
      break;
    }
  }
  if (saved) saved->save(history);
  console().flush();
  return 0;
}

}  // namespace zarn
