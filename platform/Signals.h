// The process's signal handling.
//
// SIGINT (Ctrl-C) and SIGQUIT (Ctrl-\, the PC's Ctrl-Break) are the
// keyboard break: they only set breakPending, and interrupted system calls
// resume (SA_RESTART), so a break never ends the shell. SIGTERM and SIGHUP
// put the terminal back as it was and then end the process with the
// signal's default action.
#pragma once

namespace zarn {

// Any other signal whose default ends the process (SIGUSR1, SIGALRM,
// SIGXCPU, the real-time signals, ...) puts the terminal back before the
// process ends, unless it was ignored at start. SIGXFSZ and SIGPIPE are
// ignored, so such writes fail with EFBIG and EPIPE instead.

// Safe to call more than once; initHostPlatform() calls it.
void installSignalHandlers();

// The keyboard break: sets breakPending unless breaks are ignored. The
// signal handlers call it, and so does the keyboard when it takes Ctrl-Break
// in raw mode (no signal comes then). Async-signal-safe.
void raiseKeyboardBreak();

// While true, a break does not even set breakPending (a child program owns
// the keyboard). The handler stays installed, so a child started meanwhile
// still gets the default SIGINT action across exec.
void setBreaksIgnored(bool ignored);

// The number of the signal that ends a program writing to a pipe whose
// reader has gone (SIGPIPE), for a status that reads as such an end.
int brokenPipeSignal();

}  // namespace zarn
