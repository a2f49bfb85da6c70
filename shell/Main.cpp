// The program's entry on the host: the host's services around the prompt loop.
#include "shell/ProgramStart.h"
#include "shell/PromptLoop.h"

int main() {
  zarn::runOnHost(zarn::runPromptLoop, nullptr, "zarn");
  return 0;  // whatever the commands did
}
