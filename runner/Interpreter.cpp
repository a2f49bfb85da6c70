#include "runner/Interpreter.h"

#include <cstdio>

#include "builtins/BuiltinArgs.h"
#include "core/Memory.h"
#include "language/Machine.h"
#include "platform/Console.h"
#include "platform/Platform.h"
#include "platform/Stack.h"
#include "runner/CallFrame.h"
#include "runner/ScriptRunner.h"
#include "shell/ArgScanner.h"
#include "core/ProcessState.h"
#include "shell/SwapExec.h"

namespace zarn {

namespace {
constexpr int kScratchSize = 512;  // one argument keeps at most 511 characters
constexpr const char* kScriptExtension = ".ZSC";
}  // namespace

bool isScriptName(const char* name) {
  size_t n = 0;
  while (name[n]) ++n;
  const size_t e = 4;
  if (n <= e) return false;
  return namesEqual(name + n - e, kScriptExtension);
}

Interpreter::Interpreter() {
  breakPending = 0;
  exitRequested = 0;
}

Interpreter::~Interpreter() {
  // Loops first: a FOR frame watches its counter, a local of a call frame,
  // and may alias it in a register of the machine.
  loopStack.clear();
  callStack.clear();
  delete machine;
}

const BuiltinEntry* Interpreter::findBuiltin(const char* name) { return findBuiltinEntry(name); }

u16 Interpreter::ext() {
  resultOf(*this).setInt(-1);
  return 1;
}

u16 Interpreter::runLine(const char* text) {
  exitCode = -1;
  char* scratch = static_cast<char*>(memAlloc(kScratchSize));
  if (!scratch) return ERR_OUT_OF_MEMORY;
  int count = 0;
  char** vector = nullptr;
  beginArgScan(text);
  buildArgVector(scratch, kScratchSize, &count, &vector);
  u16 status = execute(count, vector);
  freeArgVector(count, &vector);
  memFree(scratch);
  return status;
}

u16 Interpreter::execute(int count, char** vector) {
  exitCode = -1;
  if (count == 0) return 0;
  if (isScriptName(vector[0])) {
    // A nested script is refused (quietly, with status 4) while no more than
    // the platform's reserve of the stack budget is still free: starting a
    // script takes far more stack than entering a body, so the refusal comes
    // here, before any body of the nested script could run out (which would
    // be reported).
    if (stackRemaining() <= stackScriptReserve()) return ERR_OUT_OF_STACK;
    Interpreter* nested = clone();
    if (!nested) return ERR_OUT_OF_MEMORY;
    u16 status = 0;
    if (runScript(*nested, vector, count)) {
      exitCode = nested->exitCode;
    } else {
      errorCode = nested->errorCode;
      status = (u16)nested->errorCode;
    }
    delete nested;
    return status;
  }
  i16 result = runProgramSwapped(vector[0], vector);
  exitCode = result;
  if (result == -1) {
    char message[64];
    console().writeError("Unable to execute \"");
    console().writeError(vector[0]);
    std::snprintf(message, sizeof message, "\" (error %04X).\n", (unsigned)(u16)swapErrorValue());
    console().writeError(message);
    return ERR_EXECUTING_COMMAND;
  }
  return 0;
}

}  // namespace zarn
