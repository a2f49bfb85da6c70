#include "platform/Signals.h"

#include <csignal>
#include <unistd.h>

#include "platform/Terminal.h"
#include "core/ProcessState.h"

// Under the sanitizers their own reports of a crash come first.
#if defined(__SANITIZE_ADDRESS__)
#define ZARN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ZARN_SANITIZED 1
#endif
#endif

namespace zarn {

namespace {

volatile sig_atomic_t gBreaksIgnored = 0;
bool gInstalled = false;

void onBreak(int) { raiseKeyboardBreak(); }

// Puts the terminal back, then dies of the same signal with its default
// action (SA_NODEFER lets the raised signal through at once).
void onFatal(int sig) {
  terminalRestoreNow();
  struct sigaction sa;
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(sig, &sa, nullptr);
  raise(sig);
}

// A stop from outside (the terminal's own suspend key is off): hand the
// terminal back first, and take it again when continued.
void onStop(int) {
  terminalRestoreNow();
  raise(SIGSTOP);
}

void onContinue(int) {
  terminalReapplyMode();
  terminalNoteContinued();
}

void onResize(int) { terminalNoteResized(); }

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// Whether the signal still has its default action: one ignored when the
// shell started (nohup) stays ignored, and one with a handler (the render
// timer's SIGALRM) keeps it.
bool isDefault(int sig) {
  struct sigaction old;
  return sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
}

// Every other signal whose default action ends the process puts the
// terminal back first. A write past the file size limit fails with EFBIG
// instead of killing the shell, and a write to a pipe without reader with
// EPIPE (the console then ends the shell cleanly); programs started by the
// shell get both back at their defaults.
void installTerminalRestorers() {
  const int fatal[] = {
      SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGTRAP, SIGSYS, SIGIO,
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
  for (int sig : fatal)
    if (isDefault(sig)) install(sig, onFatal, SA_NODEFER);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    if (isDefault(sig)) install(sig, onFatal, SA_NODEFER);
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace

void installSignalHandlers() {
  if (gInstalled) return;
  gInstalled = true;
  install(SIGINT, onBreak, SA_RESTART);
  install(SIGTERM, onFatal, SA_NODEFER);
  install(SIGHUP, onFatal, SA_NODEFER);
  install(SIGQUIT, onBreak, SA_RESTART);
#ifndef ZARN_SANITIZED
  // A crash must not leave the terminal without echo either.
  const int crashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  for (int sig : crashes) install(sig, onFatal, SA_NODEFER);
#endif
  install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);
  installTerminalRestorers();
}

void raiseKeyboardBreak() {
  if (!gBreaksIgnored) breakPending = 1;
}

void setBreaksIgnored(bool ignored) { gBreaksIgnored = ignored ? 1 : 0; }

int brokenPipeSignal() { return SIGPIPE; }

}  // namespace zarn
