// Process-wide state, shared by the shell, the runner, the built-ins and the
// platform's signal handlers; it sits at the bottom so that every folder may
// read it without reaching upward.
#pragma once
#include <csignal>

#include "core/Types.h"

namespace zarn {

class EnvBlock;

extern volatile u16 shellRunning;             // the prompt loop runs while nonzero; EXIT clears it
extern volatile std::sig_atomic_t breakPending;  // a keyboard break arrived (set by signal handlers)
extern volatile u16 exitRequested;            // EXIT ran: every script stops at its next statement
extern u16 breakEnabled;                      // whether a pending break stops a script ("User break")
extern const char* appPath;                   // never set by this program; see the script runner
extern u16 textScreenEnabled;                 // the text-screen switch (txinit / txterm)
extern u16 inputEcho;                         // line input shows what it reads (zsc clears it for piped input)

// The one environment block of the process; the shell defines it.
EnvBlock& shellEnvironment();

}  // namespace zarn
