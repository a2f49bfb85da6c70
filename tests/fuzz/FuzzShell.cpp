/*
 * Runs a command line on a fake machine with the state of a fresh shell, and puts the process-wide
 * interpreter state back when the object goes. The kept state is the first member, so it is saved
 * before the constructor body overwrites the globals and restored after the machine is destroyed.
 * Fresh values are set only at construction, so runs on one object share what earlier ones
 * changed.
 */
#include "FuzzShell.h"

#include <cstdlib>
#include <new>

#include "FuzzTargets.h"
#include "builtins/TimeBuiltins.h"
#include "builtins/TimeText.h"
#include "core/EnvBlock.h"
#include "core/Memory.h"
#include "core/ProcessState.h"
#include "language/Vm.h"
#include "platform/Stack.h"
#include "shell/CommandShell.h"

namespace zarn {

namespace {

constexpr u32 kStatements = 2000;
constexpr size_t kMemory = size_t(64) * 1024 * 1024;

int runLine(void* line) {
  runShellLine(static_cast<const std::string*>(line)->c_str());
  return 0;
}

// The one environment block has no way to be emptied (entries with lower-case
// names cannot even be removed); it owns nothing outside itself, so it is
// simply made anew in place.
void rebuildEnvironment(const char* const* entries) {
  EnvBlock& env = shellEnvironment();
  // The old block dies before the new one is built, so the entries must not point into it.
  env.~EnvBlock();
  ::new (static_cast<void*>(&env)) EnvBlock(entries);
}

void fuzzSettings(FakeMachine& machine) {
  CaptureSink& output = machine.console.capture();
  output.keep = false;
  output.echo = std::getenv("ZARN_FUZZ_ECHO") != nullptr;
  machine.keyboard.waitingAtEnd = true;
  machine.keyboard.endedAtEnd = true;
  machine.clock.ms = 5000;
  // Two seconds before a midnight that also ends the month.
  DateTime& t = machine.clock.local;
  t.year = 1994;
  t.month = 6;
  t.day = 30;
  t.hour = 23;
  t.minute = 59;
  t.second = 58;
}

void startLikeAFreshShell() {
  shellRunning = 1;
  breakPending = 0;
  exitRequested = 0;
  breakEnabled = 1;
  textScreenEnabled = 1;
  localeFlags = 0;
  randomState = 1;
  static const char* const kEntries[] = {"PATH=C:\\BIN;C:\\WORK", "COMSPEC=C:\\ZARN.EXE", "lower=hidden", nullptr};
  rebuildEnvironment(kEntries);
}

}  // namespace

u32 takeFailingAllocation(const u8*& data, size_t& size) {
  if (size < 3 || data[0] != 1) return 0;
  // Bytes 1, 2, 1 give 1 + (2 + 256) = 259; the added 1 keeps the result from being 0, which means
  // no failure.
  const u32 failing = 1 + ((u32)data[1] | (u32)data[2] << 8);
  data += 3;
  size -= 3;
  return failing;
}

FuzzShell::KeptState::KeptState()
    : running(shellRunning), breaks(breakEnabled), screen(textScreenEnabled), locale(localeFlags),
      random(randomState) {
  // Copies the text, since rebuilding the environment destroys the block.
  EnvBlock& env = shellEnvironment();
  for (const char* e = env.first(); e; e = env.next(e)) environment.push_back(e);
}

FuzzShell::KeptState::~KeptState() {
  shellRunning = running;
  // Not saved, so these two are cleared rather than restored.
  breakPending = 0;
  exitRequested = 0;
  breakEnabled = breaks;
  textScreenEnabled = screen;
  localeFlags = locale;
  randomState = random;
  std::vector<const char*> entries;
  for (const std::string& e : environment) entries.push_back(e.c_str());
  entries.push_back(nullptr);
  rebuildEnvironment(entries.data());
}

FuzzShell::FuzzShell() {
  fuzzSettings(machine);
  startLikeAFreshShell();
}

void FuzzShell::run(const std::string& line, u32 failing) {
  const size_t budget = memBudget();
  memSetBudget(kMemory);
  const size_t inUse = memInUse();
  statementBudget = kStatements;
  // The count is absolute: after 10 allocations, a failing of 3 names the 13th.
  if (failing) memFailAt(memAllocCount() + failing);
  std::string text = line;
  runOnInterpreterStack(runLine, &text);
  // Disarmed even if the run never got that far, or a later allocation would fail.
  memFailAt(0);
  statementBudget = 0;
  memSetBudget(budget);
  // The pooled build keeps recycled temporaries; without pooling every block
  // must have come back.
  if (!kMemoryPooling) fuzzCheck(memInUse() == inUse, "a script run leaves no memory behind");
}

}  // namespace zarn
