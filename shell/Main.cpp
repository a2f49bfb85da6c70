// The program's entry on the host: the host's services around the prompt loop.
#include "shell/ProgramStart.h"
#include "shell/PromptLoop.h"

int main() {
  // The prompt loop gives 0 whatever the commands did.
  return zarn::runOnHost(zarn::runPromptLoop, nullptr, "zarn");
}
