// A listing of a script's code, for developers and tests: every
// subroutine's body compiled as execution arriving there would compile it,
// with the code at the end of every jump the body can take (each jump shows
// where its scan starts and the pc it reaches), op by op.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;

// The script must be loaded (loadScript). Calls `line` for each line of the
// listing; 0 when memory ran out.
int ListScriptCode(Interpreter& in, void (*line)(const char* text, void* context), void* context);

}  // namespace zarn
