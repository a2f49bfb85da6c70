// The interpreter the shell runs every command line with: the shell
// commands CLS, GETENV, SETENV and EXIT come before scripts and programs.
#pragma once
#include "builtins/DosInterpreter.h"

namespace zarn {

class CommandShell : public DosInterpreter {
 public:
  u16 execute(int count, char** vector) override;
  Interpreter* clone() override;
};

// Runs one command line with a fresh CommandShell; 1 when it succeeded.
int runShellLine(const char* line);

}  // namespace zarn
