// Running a host program as a child process.
#pragma once
#include "core/Types.h"

namespace zarn {

struct ProgramResult {
  bool started = false;  // false: the program did not run; errorValue says why
  int errorValue = 0;    // DOS-style error value when not started: 2, 5, 8, 11
  int returnCode = 0;    // when started: termination type * 256 + exit code
};

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs the program at `hostPath` with argv (argv[0] is the host path, null
  // terminated) and the environment `envp` (null terminated NAME=value).
  // No shell is involved. The terminal is handed to the child in its normal
  // mode, and keyboard breaks are ignored by the shell while it runs.
  virtual ProgramResult run(const char* hostPath, char* const argv[], char* const envp[]) = 0;
};

}  // namespace zarn
