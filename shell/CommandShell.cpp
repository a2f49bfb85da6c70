/*
 * Puts a small table of built-in commands in front of the inherited way of running scripts and
 * programs. A handler gets the whole argument vector, its own name included, so a count of 1 means
 * no arguments. The environment and the exit flags are process-wide, which is how a command's
 * effect outlasts the interpreter that ran it.
 */
#include "shell/CommandShell.h"

#include "core/EnvBlock.h"
#include "core/String.h"
#include "platform/Console.h"
#include "platform/Platform.h"
#include "core/ProcessState.h"

namespace zarn {

namespace {

using ShellCommand = u16 (*)(Interpreter& in, int count, char** vector);

void printLine(const char* text) {
  console().writeStdout(text);
  console().writeStdout("\n", 1);
}

u16 cmdCls(Interpreter&, int, char**) {
  console().clearWindow();
  return 0;
}

u16 cmdGetenv(Interpreter&, int count, char** vector) {
  EnvBlock& env = shellEnvironment();
  if (count == 1) {
    for (const char* e = env.first(); e; e = env.next(e)) printLine(e);
  } else if (count == 2) {
    printLine(env.get(vector[1]));
  } else {
    console().writeStdout("Usage: GETENV name\n");
  }
  return 0;
}

u16 cmdSetenv(Interpreter&, int count, char** vector) {
  // The value must be one argument: SETENV A b c has a count of 4 and gives the usage text.
  if (count != 3) {
    console().writeStdout("Usage : SETENV name value\n");
    return 0;
  }
  EnvBlock& env = shellEnvironment();
  env.set(vector[1], vector[2]);
  printLine(env.get(vector[1]));
  return 0;
}

u16 cmdExit(Interpreter&, int, char**) {
  shellRunning = 0;
  exitRequested = 1;
  return 0;
}

struct ShellCommandRow {
  const char* name;
  ShellCommand handler;
};

const ShellCommandRow kShellCommands[] = {
    {"CLS", cmdCls},
    {"GETENV", cmdGetenv},
    {"SETENV", cmdSetenv},
    {"EXIT", cmdExit},
};

}  // namespace

// The table is searched first, so a script or program cannot take over one of these names; an
// empty vector skips it, having no name to compare.
u16 CommandShell::execute(int count, char** vector) {
  if (count >= 1) {
    for (const ShellCommandRow& row : kShellCommands)
      if (namesEqual(vector[0], row.name)) return row.handler(*this, count, vector);
  }
  return DosInterpreter::execute(count, vector);
}

Interpreter* CommandShell::clone() { return new CommandShell(); }

// Turns the status round: runLine gives 0 for success, this gives 1.
int runShellLine(const char* line) {
  CommandShell shell;
  return shell.runLine(line) == 0;
}

}  // namespace zarn
