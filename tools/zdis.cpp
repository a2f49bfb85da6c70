// zdis SCRIPT: lists the code the interpreter makes of a script's
// subroutines, op by op (a developer's tool; see language/Code.h for the
// ops). The script is pre-scanned as for a run, so its CONST and GLOBAL
// definitions run; nothing else does.
#include <cstdio>
#include <cstring>

#include "language/Disassembler.h"
#include "runner/ScriptRunner.h"
#include "shell/CommandShell.h"
#include "shell/ProgramStart.h"

namespace {

struct Request {
  char** vector;
  int count;
};

void printLine(const char* text, void*) { std::printf("%s\n", text); }

int listMain(void* arg) {
  Request& request = *static_cast<Request*>(arg);
  zarn::CommandShell* shell = new zarn::CommandShell();
  if (!shell) return 1;
  int status = 1;
  if (zarn::loadScript(*shell, request.vector, request.count) &&
      zarn::ListScriptCode(*shell, printLine, nullptr))
    status = 0;
  std::fflush(stdout);
  delete shell;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: zdis SCRIPT\n");
    return 2;
  }
  Request request{argv + 1, 1};
  return zarn::runOnHost(listMain, &request, "zdis");
}
