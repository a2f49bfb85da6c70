// Loading a script, pre-scanning it and running its main.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;
class Subroutine;

// 1 for success, 0 for failure (reported, or stopped by EXIT).
int runScript(Interpreter& in, char** vector, int count);
// The first steps of runScript: the script opened, its globals defined and
// pre-scanned, main not run. 0 after a reported error.
int loadScript(Interpreter& in, char** vector, int count);
// Opens the script file in.scriptPath with the interpreter's reader; on
// failure reports "Unable to open script file", or "Out of memory" when the
// file is there but cannot be held, and gives false.
bool openScript(Interpreter& in);
int definePredefined(Interpreter& in, const char* name, const char* value);
int preScan(Interpreter& in);
Subroutine* findSubroutine(Interpreter& in, const char* name);

}  // namespace zarn
