#include "platform/Programs.h"

#include <cstring>

#include "core/EnvBlock.h"

namespace zarn {

namespace {

// A tail of 127 characters holds at most 64 words; argv adds argument 0
// and the closing null.
constexpr int kMaxArgs = (kMaxCommandTail + 1) / 2 + 2;

// Splits the tail at blanks in place into argv after argument 0.
void splitTail(char* tail, char** argv, int& argc) {
  char* p = tail;
  for (;;) {
    while (*p == ' ') *p++ = 0;
    if (*p == 0) break;
    argv[argc++] = p;
    while (*p != 0 && *p != ' ') ++p;
  }
  argv[argc] = nullptr;
}

}  // namespace

ProgramResult ProgramRunner::start(const char* hostPath, const char* tail, EnvBlock& env,
                                   ChildHandover& handover) {
  ProgramResult result;
  char words[kMaxCommandTail + 1];
  size_t length = std::strlen(tail);
  if (length > (size_t)kMaxCommandTail) length = kMaxCommandTail;
  std::memcpy(words, tail, length);
  words[length] = 0;

  char* argv[kMaxArgs];
  int argc = 0;
  argv[argc++] = const_cast<char*>(hostPath);
  splitTail(words, argv, argc);

  char** envp = env.makeEnvp();
  if (!envp) {
    result.errorValue = kExecNoMemory;
    return result;
  }
  handover.beforeChild();
  result = run(hostPath, argv, envp);
  handover.afterChild();
  EnvBlock::freeEnvp(envp);
  return result;
}

}  // namespace zarn
