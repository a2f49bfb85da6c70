// Running a program as a child.
#pragma once
#include "core/Types.h"

namespace zarn {

class EnvBlock;

// Longest command tail a child can be given (DOS's 127 characters).
constexpr int kMaxCommandTail = 127;

// The DOS-style error values of a program that did not run.
constexpr int kExecNotFound = 2;
constexpr int kExecNotRunnable = 5;
constexpr int kExecNoMemory = 8;  // also: no process could be made
constexpr int kExecBadFormat = 11;

struct ProgramResult {
  bool started = false;  // false: the program did not run; errorValue says why
  int errorValue = 0;    // DOS-style error value when not started: kExec...
  int returnCode = 0;    // when started: termination type * 256 + exit code
};

// What the caller does around the child's run, called by the starter once
// everything the start needs is at hand (so a refusal touches nothing): hand
// the console to the child and ignore keyboard breaks, then take both back.
class ChildHandover {
 public:
  virtual void beforeChild() = 0;
  virtual void afterChild() = 0;

 protected:
  ~ChildHandover() = default;
};

// Starts programs the way DOS does: with a command tail and an environment.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Runs the program at `hostPath` with `tail` (at most 127 characters, each
  // argument after a blank, without the count byte and the closing CR) and
  // exactly the entries of `env`, and waits for its end.
  virtual ProgramResult start(const char* hostPath, const char* tail, EnvBlock& env,
                              ChildHandover& handover) = 0;
};

// A starter for a host whose programs take argument and environment lists:
// the tail is split at blanks into argv (argv[0] is the host path), the
// environment's entries become envp (no memory for the list: not started,
// error value 8).
class ProgramRunner : public ProgramStarter {
 public:
  ProgramResult start(const char* hostPath, const char* tail, EnvBlock& env,
                      ChildHandover& handover) override;
  // Runs the program at `hostPath` with argv (null terminated) and the
  // environment `envp` (null terminated NAME=value). No shell is involved.
  // The terminal is handed to the child in its normal mode, and keyboard
  // breaks are ignored by the shell while it runs.
  virtual ProgramResult run(const char* hostPath, char* const argv[], char* const envp[]) = 0;
};

}  // namespace zarn
