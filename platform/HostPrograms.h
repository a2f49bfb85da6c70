// Child programs on the host: posix_spawn, no shell, wait for the end.
#pragma once
#include "platform/Programs.h"

namespace zarn {

// Runs the program and waits for it. Handing the terminal over and ignoring
// breaks meanwhile are the caller's part (the swap-out executor does both);
// the child itself starts with the default action for the keyboard signals,
// whatever the shell ignores, so a Ctrl-C ends it.
//
// Not started: 2 not found, 5 not runnable (permission, a folder), 11 bad
// format, 8 no process could be made. Started: 0 * 256 + exit status & 255
// for a normal end, 1 * 256 for SIGINT, 2 * 256 + the signal number for any
// other signal.
class HostProgramRunner : public ProgramRunner {
 public:
  ProgramResult run(const char* hostPath, char* const argv[], char* const envp[]) override;
};

}  // namespace zarn
