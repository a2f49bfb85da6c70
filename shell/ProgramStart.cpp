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

// Test settings of the host: an allocation budget in bytes, and the number
// of the allocation that fails (the allocation-failure sweep).
void applyHostSettings() {
  if (const char* budget = hostSetting("ZARN_MEM_BUDGET")) memSetBudget(std::strtoull(budget, nullptr, 10));
  if (const char* failAt = hostSetting("ZARN_FAIL_ALLOC")) memFailAt(std::strtoull(failAt, nullptr, 10));
}

// Standard output's reader has gone: every script stops at its next
// statement and the program ends as after EXIT.
void stopWithoutOutput() {
  shellRunning = 0;
  exitRequested = 1;
}

}  // namespace

int runOnHost(int (*body)(void*), void* arg, const char* program) {
  initHostPlatform();
  applyHostSettings();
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
