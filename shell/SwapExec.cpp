#include "shell/SwapExec.h"

#include <cstring>

#include "core/EnvBlock.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/Keyboard.h"
#include "platform/Platform.h"
#include "platform/Programs.h"
#include "platform/Signals.h"
#include "core/ProcessState.h"

namespace zarn {

namespace {

constexpr int kTailTooLong = 20;

// Room for a DOS path with an added extension.
constexpr size_t kPathSize = kMaxPath;
constexpr size_t kExtensionLength = 4;

u8 swapOptionByte = 255;
int lastErrorValue = 0;

i16 fail(int errorValue) {
  lastErrorValue = errorValue;
  return -1;
}

// Arguments 1 onwards, each after one blank. False when longer than the
// 127 characters a tail holds.
bool buildCommandTail(char** vector, char* tail) {
  size_t length = 0;
  tail[0] = 0;
  if (!vector || !vector[0]) return true;
  for (char** arg = vector + 1; *arg; ++arg) {
    size_t argLength = std::strlen(*arg);
    if (argLength + 1 > (size_t)kMaxCommandTail - length) return false;
    tail[length++] = ' ';
    std::memcpy(tail + length, *arg, argLength);
    length += argLength;
  }
  tail[length] = 0;
  return true;
}

bool lastComponentHasDot(const char* path) {
  const char* last = path;
  for (const char* p = path; *p; ++p) {
    if (*p == ':' || *p == '\\' || *p == '/') last = p + 1;
  }
  return std::strchr(last, '.') != nullptr;
}

// The DOS path of the program to run. A name without a dot is tried as
// NAME.COM and NAME.EXE, and otherwise taken as NAME itself (host programs
// have no extension). NAME itself, like a dotted name, is used as it is:
// the start reports what it is (missing 2; a folder or not executable 5).
bool resolveProgram(const char* path, char* out) {
  size_t length = std::strlen(path);
  if (length + kExtensionLength >= kPathSize) return false;
  std::memcpy(out, path, length + 1);
  if (lastComponentHasDot(path)) return true;
  static const char* const kExtensions[] = {".COM", ".EXE"};
  for (const char* extension : kExtensions) {
    std::strcpy(out + length, extension);
    if (fileSystem().isReadableFile(out)) return true;
  }
  out[length] = 0;
  return true;
}

// The input and the console go to the child and breaks are ignored while
// it runs.
class ConsoleHandover final : public ChildHandover {
 public:
  void beforeChild() override {
    keyboard().handOverInput();
    console().suspendForChild();
    setBreaksIgnored(true);
  }
  void afterChild() override {
    setBreaksIgnored(false);
    console().resumeAfterChild();
  }
};

}  // namespace

i16 runProgramSwapped(const char* path, char** vector) {
  char tail[kMaxCommandTail + 1];
  if (!buildCommandTail(vector, tail)) return fail(kTailTooLong);
  char dosPath[kPathSize];
  if (!path || !resolveProgram(path, dosPath)) return fail(kExecNotFound);
  char hostPath[kPathSize];
  if (!fileSystem().hostPath(dosPath, hostPath, sizeof hostPath)) return fail(kExecNotFound);

  ConsoleHandover handover;
  ProgramResult result = programs().start(hostPath, tail, shellEnvironment(), handover);

  if (!result.started) return fail(result.errorValue != 0 ? result.errorValue : kExecNoMemory);
  return (i16)(u16)((u32)result.returnCode & 0xFFFF);
}

void setSwapOptions(u8 options) { swapOptionByte = options; }

int swapErrorValue() { return lastErrorValue; }

}  // namespace zarn
