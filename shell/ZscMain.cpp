// zsc: runs one script, or one command line, from the host's command line,
// with no banner, no prompt and no echo, and turns the outcome into the
// process's exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/String.h"
#include "platform/Console.h"
#include "platform/ConsoleStyle.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "platform/SystemErrors.h"
#include "runner/ScriptError.h"
#include "runner/ScriptRunner.h"
#include "shell/CommandShell.h"
#include "shell/ProgramStart.h"
#include "core/ProcessState.h"
#include "shell/SwapExec.h"

namespace zarn {
namespace {

const char kHelp[] =
    "Usage: zsc SCRIPT [ARG...]\n"
    "       zsc -c 'COMMAND LINE'\n"
    "       zsc --help | --version\n"
    "\n"
    "Runs the ZARN script SCRIPT (a host path) with the arguments ARG..., which\n"
    "the script reads with arg(1), arg(2)... exactly as they were given. With -c,\n"
    "runs one command line as the ZARN prompt runs it: a shell command (CLS,\n"
    "GETENV, SETENV, EXIT), a script with its arguments, or a program.\n"
    "\n"
    "Output goes to standard output and error reports to standard error. On a\n"
    "terminal, a script that draws (cls, txgotoxy, txputblock, txsetattr, txmode,\n"
    "txcursortype) gets the whole screen while it runs, and the terminal comes\n"
    "back as it was at the end. Keys for getkey and getstr come from standard\n"
    "input; when that is no terminal, nothing of what is read is echoed.\n"
    "A first line that begins with #! reads as an empty line, so a script that\n"
    "starts with #!/usr/bin/env zsc runs by its own name once it is executable.\n"
    "\n"
    "Exit status: what main returns, in its low 8 bits (256 reads as 0), 0 when\n"
    "it returns nothing; 1 when the script stops with an error report or a\n"
    "break; 0 after EXIT. With -c and a program: the program's exit status,\n"
    "128 + the signal's number when a signal ended it, 127 when it cannot be\n"
    "started. When standard output cannot be written, the script stops: 1\n"
    "after a failed write (with a message), 141 when its reader has gone.\n"
    "2 when zsc itself is used wrongly.\n";

const char kVersion[] = "zsc (ZARN Command Interpreter, Version 1.17)\n";

constexpr int kUsageStatus = 2;
constexpr int kCannotExecuteStatus = 127;
constexpr int kSignalStatusBase = 128;
constexpr int kMaxArguments = 32767;  // arg(n) takes a 16-bit n
constexpr int kWriteErrorStatus = 1;

// What the command line asked for.
struct Request {
  const char* commandLine = nullptr;  // -c
  char** vector = nullptr;            // the script and its arguments
  int count = 0;
};

// The message names the offending word, when there is one, in quotes.
int usageError(const char* message, const char* word = nullptr) {
  if (word)
    std::fprintf(stderr, "zsc: %s '%s'\nTry 'zsc --help'.\n", message, word);
  else
    std::fprintf(stderr, "zsc: %s\nTry 'zsc --help'.\n", message);
  return kUsageStatus;
}

// Output that could not be written decides the status, whatever the script
// did: a failed write (error, the host's number) gives a message and 1; a
// reader that has gone (error 0) the status of a program ended by SIGPIPE,
// as the host's tools end in a pipe, and no message. The message goes
// through the console once it is set up (it holds reports while the
// terminal's alternate screen shows).
int outputFailureStatus(int error, bool consoleReady) {
  if (error == 0) return kSignalStatusBase + brokenPipeSignal();
  char message[200];
  std::snprintf(message, sizeof message, "zsc: cannot write standard output: %s\n", hostErrorText(error));
  if (consoleReady)
    console().writeError(message);
  else
    std::fputs(message, stderr);
  return kWriteErrorStatus;
}

// What --help and --version print, before the console is set up (a pipe
// without reader gives EPIPE only where SIGPIPE was ignored at start).
int printText(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  int error = errno;
  return outputFailureStatus(error == EPIPE ? 0 : error, false);
}

// A script run to its end gives the low 8 bits of main's value (the host
// keeps no more); EXIT gives 0; an error, a break or a silent stop gives 1.
int runScriptFile(char** vector, int count, bool hashBangLine) {
  CommandShell* script = new CommandShell();
  if (!script) {
    console().writeError("zsc: out of memory\n");
    return 1;
  }
  script->fileReader().setHashBangLine(hashBangLine);
  int status;
  if (runScript(*script, vector, count))
    status = (u16)script->exitCode & 0xFF;
  else
    status = (script->errorCode == 0 && exitRequested) ? 0 : 1;
  delete script;
  return status;
}

// A program's DOS return code as a host exit status.
int programStatus(i16 returnCode) {
  u16 code = (u16)returnCode;
  int type = code >> 8, low = code & 0xFF;
  if (type == 1) return kSignalStatusBase + 2;  // ended by Ctrl-C (SIGINT)
  if (type == 2) return kSignalStatusBase + low;
  return low;
}

// The shell that runs the line of -c and keeps its outcome as an exit
// status. Its scripts run as the file of `zsc SCRIPT` does (without the
// #! rule: the prompt's scripts are read as they are).
class LineShell : public CommandShell {
 public:
  u16 execute(int count, char** vector) override {
    if (count > 0 && isScriptName(vector[0])) {
      hostStatus = runScriptFile(vector, count, false);
      return 0;
    }
    u16 status = CommandShell::execute(count, vector);
    if (status == ERR_EXECUTING_COMMAND)
      hostStatus = kCannotExecuteStatus;
    else
      hostStatus = exitCode == -1 ? 0 : programStatus(exitCode);
    return status;
  }

  int hostStatus = 0;
};

// SCRIPT is a host path; the script sees it in its DOS form. A path that no
// drive holds, or that names no readable file, is used as typed (a DOS path,
// or the name in the report of a script that cannot be opened).
void takeDosName(char** vector, char* buffer, size_t size) {
  FileSystem& fs = fileSystem();
  if (fs.dosPath(vector[0], buffer, size) && fs.isReadableFile(buffer)) vector[0] = buffer;
}

int zscMain(void* arg) {
  Request& request = *static_cast<Request*>(arg);
  setSwapOptions(5);
  inputEcho = standardInputIsTerminal() ? 1 : 0;
  int status;
  if (request.commandLine) {
    LineShell shell;
    shell.runLine(request.commandLine);
    status = shell.hostStatus;
  } else {
    char dosName[kMaxPath];
    takeDosName(request.vector, dosName, sizeof dosName);
    status = runScriptFile(request.vector, request.count, true);
  }
  // The scripts stopped at the first write that failed (see runOnHost);
  // what is still held must reach the output before it is judged.
  console().flush();
  if (console().outputGone()) return outputFailureStatus(console().outputError(), true);
  return status;
}

// Options come before the script; everything after it belongs to it.
// Returns -1 when the request is to run, else the status to end with.
int parseArguments(int argc, char** argv, Request& request) {
  if (argc < 2) return usageError("no script given");
  const char* first = argv[1];
  int scriptAt = 1;
  if (std::strcmp(first, "--help") == 0) return printText(kHelp);
  if (std::strcmp(first, "--version") == 0) return printText(kVersion);
  if (std::strcmp(first, "-c") == 0) {
    if (argc < 3) return usageError("-c needs a command line");
    if (argc > 3) return usageError("-c takes one command line (quote it); unexpected", argv[3]);
    request.commandLine = argv[2];
    return -1;
  }
  if (std::strcmp(first, "--") == 0) {
    scriptAt = 2;
    if (argc < 3) return usageError("no script given");
  } else if (first[0] == '-') {
    return usageError("unknown option", first);  // "-" too: no script comes from standard input
  }
  // The script could not take what it refuses: arg(n) reaches no further
  // than 32767, and arg() cannot hold a longer text than a script's.
  if (argc - scriptAt - 1 > kMaxArguments) return usageError("too many arguments (the most is 32767)");
  for (int i = scriptAt + 1; i < argc; ++i) {
    if (std::strlen(argv[i]) <= (size_t)String::kMaxLength) continue;
    char message[80];
    std::snprintf(message, sizeof message, "argument %d is longer than %d characters", i - scriptAt,
                  (int)String::kMaxLength);
    return usageError(message);
  }
  request.vector = argv + scriptAt;
  request.count = argc - scriptAt;
  return -1;
}

}  // namespace
}  // namespace zarn

int main(int argc, char** argv) {
  zarn::Request request;
  int status = zarn::parseArguments(argc, argv, request);
  if (status >= 0) return status;
  zarn::setConsoleStyle(zarn::ConsoleStyle::Command);
  return zarn::runOnHost(zarn::zscMain, &request, "zsc");
}
