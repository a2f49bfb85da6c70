// ZARN.EXE's entry: the machine set up, then the interactive shell on the
// interpreter's stack. The program always ends with exit code 0.
#include <cstdlib>
#include <cstring>

#include "platform/Stack.h"
#include "platform/dos/DosMachine.h"
#include "platform/dos/RealMode.h"
#include "shell/PromptLoop.h"

extern "C" int main() {
  if (const char* failure = zarn::dos::startDosMachine()) {
    size_t n = std::strlen(failure);
    std::memcpy(zarn::dos::transferBuffer(), failure, n);
    zarn::dos::dosCall(0x4000, 2, (zarn::u32)n, zarn::dos::transferOffset());
    std::exit(3);
  }
  zarn::runOnInterpreterStack(zarn::runPromptLoop, nullptr);
  return 0;
}
