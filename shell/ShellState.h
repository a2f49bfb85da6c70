// Process-wide state of the shell, shared by the runner and the built-ins.
#pragma once
#include "core/Types.h"

namespace zarn {

class EnvBlock;

extern volatile u16 shellRunning;   // the prompt loop runs while nonzero; EXIT clears it
extern volatile u16 breakPending;   // a keyboard break arrived (set by the SIGINT handler)
extern volatile u16 exitRequested;  // EXIT ran: every script stops at its next statement
extern u16 breakEnabled;            // whether a pending break stops a script ("User break")
extern const char* appPath;         // never set by this program; see the script runner
extern u16 textScreenEnabled;       // the text-screen switch (txinit / txterm)
extern u16 inputEcho;               // line input shows what it reads (zsc clears it for piped input)

EnvBlock& shellEnvironment();

}  // namespace zarn
