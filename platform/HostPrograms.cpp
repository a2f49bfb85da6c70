#include "platform/HostPrograms.h"

#include "platform/HostServices.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <new>

namespace zarn {

namespace {

// Signals the shell may ignore: an ignored signal stays ignored across exec,
// so the child gets the default action back for each.
constexpr int kResetSignals[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTIN, SIGTTOU};

int returnCodeOf(int status) {
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    return sig == SIGINT ? 256 : 512 + sig;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status) & 255;
  return 0;
}

// The DOS error value for a failure of posix_spawn.
int spawnErrorValue(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kExecNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kExecNotRunnable;
    case ENOEXEC:
      return kExecBadFormat;
    default:
      return kExecNoMemory;
  }
}

}  // namespace

ProgramResult HostProgramRunner::run(const char* hostPath, char* const argv[], char* const envp[]) {
  ProgramResult result;
  posix_spawnattr_t attr;
  int error = posix_spawnattr_init(&attr);
  if (error != 0) {
    result.errorValue = kExecNoMemory;
    return result;
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : kResetSignals) sigaddset(&defaults, sig);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &noneBlocked);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  // posix_spawn gives its error as the result, errno is not used.
  error = posix_spawn(&pid, hostPath, nullptr, &attr, argv, envp);
  posix_spawnattr_destroy(&attr);
  if (error != 0) {
    result.errorValue = spawnErrorValue(error);
    return result;
  }

  result.started = true;
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, 0) == pid) {
      result.returnCode = returnCodeOf(status);
      break;
    }
    int waitError = errno;
    // ECHILD: someone else reaped the child; its status is gone.
    if (waitError != EINTR) break;
  }
  return result;
}

ProgramRunner* createHostProgramRunner() { return new (std::nothrow) HostProgramRunner; }

}  // namespace zarn
