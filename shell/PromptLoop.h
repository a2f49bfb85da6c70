// The interactive shell: banner, start-up script, prompt loop.
#pragma once

namespace zarn {

// Makes breaks harmless, sets the swap-out options, prints the banner, runs
// STARTUP.ZSC when the current folder holds one, then reads command lines
// at the prompt and runs each until EXIT or the end of the input. Runs on
// the interpreter's stack (the argument is not used); returns 0.
int runPromptLoop(void*);

}  // namespace zarn
