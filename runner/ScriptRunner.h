// Loading a script, pre-scanning it and running its main.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;
class Subroutine;

// 1 for success, 0 for failure (reported, or stopped by EXIT).
int runScript(Interpreter& in, char** vector, int count);
int definePredefined(Interpreter& in, const char* name, const char* value);
int preScan(Interpreter& in);
Subroutine* findSubroutine(Interpreter& in, const char* name);

}  // namespace zarn
