// The program's entry: banner, start-up script, prompt loop.
#include <cstdio>
#include <cstdlib>

#include "core/Memory.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/HostSettings.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "platform/Stack.h"
#include "shell/CommandShell.h"
#include "shell/LineEditor.h"
#include "shell/ShellState.h"
#include "shell/SwapExec.h"

namespace zarn {
namespace {

constexpr int kLineSize = 128;  // 127 characters and the terminator

// The memory budget from ZARN_MEM_BUDGET, taken before anything else is
// set up. A value that is no workable budget is refused with a message on
// standard error: a shell that cannot hold a line would be of no use, and a
// typo must not pass for a setting.
bool applyMemoryBudget() {
  const char* budget = hostSetting("ZARN_MEM_BUDGET");
  if (!budget) return true;
  size_t bytes = 0;
  if (!parseMemoryBudget(budget, &bytes)) {
    std::fprintf(stderr,
                 "zarn: ZARN_MEM_BUDGET=\"%s\" is not a memory budget: give a whole number of bytes, "
                 "at least %zu, optionally with K, M or G\n",
                 budget, kMinMemoryBudget);
    return false;
  }
  memSetBudget(bytes);
  return true;
}

// The test hook of the allocation-failure sweep: the number of the
// allocation that fails.
void applyFailureHook() {
  if (const char* failAt = hostSetting("ZARN_FAIL_ALLOC")) memFailAt(std::strtoull(failAt, nullptr, 10));
}

int shellMain(void*) {
  installSignalHandlers();
  setSwapOptions(5);
  console().writeStdout("ZARN Command Interpreter, Version 1.17\n");
  console().writeStdout("Type a command, a script name (NAME.ZSC) or EXIT.\n");

  FindRecord startup;
  if (fileSystem().findFirst("STARTUP.ZSC", startup)) runShellLine("STARTUP.ZSC");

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

}  // namespace
}  // namespace zarn

int main() {
  if (!zarn::applyMemoryBudget()) return 2;  // the terminal is not touched yet
  zarn::initHostPlatform();
  zarn::applyFailureHook();
  zarn::runOnInterpreterStack(zarn::shellMain, nullptr);
  zarn::shutdownHostPlatform();
  // The allocation-failure sweep stops once the failing allocation lies
  // beyond the whole run; this line on standard error tells it so.
  if (zarn::hostSetting("ZARN_FAIL_ALLOC") && !zarn::memFailureInjected())
    std::fputs("zarn: the allocation named by ZARN_FAIL_ALLOC was not reached\n", stderr);
  return 0;
}
