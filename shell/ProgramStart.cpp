#include "shell/ProgramStart.h"

#include <cstdio>
#include <cstdlib>

#include "core/Memory.h"
#include "core/ProcessState.h"
#include "platform/Console.h"
#include "platform/HostSettings.h"
#include "platform/Platform.h"
#include "platform/Stack.h"

namespace zarn {

namespace {

// The memory budget from ZARN_MEM_BUDGET. A value that is no workable
// budget is refused with a message on standard error: a shell that cannot
// hold a line is of no use, and a typo must not pass for a setting.
bool applyMemoryBudget(const char* program) {
  const char* budget = hostSetting("ZARN_MEM_BUDGET");
  if (!budget) return true;
  size_t bytes = 0;
  if (!parseMemoryBudget(budget, &bytes)) {
    std::fprintf(stderr,
                 "%s: ZARN_MEM_BUDGET=\"%s\" is not a memory budget: give a whole number of bytes, "
                 "at least %zu, optionally with K, M or G\n",
                 program, budget, kMinMemoryBudget);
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

// Standard output can be written no more (its reader has gone, or a write
// failed): every script stops at its next statement and the program ends
// as after EXIT.
void stopWithoutOutput() {
  shellRunning = 0;
  exitRequested = 1;
}

}  // namespace

int runOnHost(int (*body)(void*), void* arg, const char* program) {
  if (!applyMemoryBudget(program)) return kBadSettingStatus;  // nothing is set up yet
  initHostPlatform();
  applyFailureHook();
  console().setGoneHandler(stopWithoutOutput);
  int result = runOnInterpreterStack(body, arg);
  shutdownHostPlatform();
  // The allocation-failure sweep stops once the failing allocation lies
  // beyond the whole run; this line on standard error tells it so.
  if (hostSetting("ZARN_FAIL_ALLOC") && !memFailureInjected())
    std::fprintf(stderr, "%s: the allocation named by ZARN_FAIL_ALLOC was not reached\n", program);
  return result;
}

}  // namespace zarn
