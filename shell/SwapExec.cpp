#include "shell/SwapExec.h"

#include <cstring>

#include "core/EnvBlock.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Programs.h"
#include "platform/Signals.h"
#include "core/ProcessState.h"

namespace zarn {

namespace {

constexpr int kNotFound = 2;
constexpr int kNoMemory = 8;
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
// NAME.COM, NAME.EXE and NAME (host programs have no extension); a dotted
// name is used as it is and the start reports whether it exists.
bool resolveProgram(const char* path, char* out) {
  size_t length = std::strlen(path);
  if (length + kExtensionLength >= kPathSize) return false;
  std::memcpy(out, path, length + 1);
  if (lastComponentHasDot(path)) return true;
  static const char* const kCandidates[] = {".COM", ".EXE", ""};
  for (const char* extension : kCandidates) {
    std::strcpy(out + length, extension);
    if (fileSystem().isReadableFile(out)) return true;
  }
  return false;
}

// The console goes to the child and breaks are ignored while it runs.
class ConsoleHandover final : public ChildHandover {
 public:
  void beforeChild() override {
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
  if (!path || !resolveProgram(path, dosPath)) return fail(kNotFound);
  char hostPath[kPathSize];
  if (!fileSystem().hostPath(dosPath, hostPath, sizeof hostPath)) return fail(kNotFound);

  ConsoleHandover handover;
  ProgramResult result = programs().start(hostPath, tail, shellEnvironment(), handover);

  if (!result.started) return fail(result.errorValue != 0 ? result.errorValue : kNoMemory);
  return (i16)(u16)((u32)result.returnCode & 0xFFFF);
}

void setSwapOptions(u8 options) { swapOptionByte = options; }
u8 swapOptions() { return swapOptionByte; }

int swapErrorValue() { return lastErrorValue; }

}  // namespace zarn
