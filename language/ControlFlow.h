// IF blocks and loops: branches are passed over by scanning forward, loops
// repeat by moving the reader back to saved positions.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;
struct TokenNote;

int ExecIf(Interpreter& in);
int SkipToEndIf(Interpreter& in);  // ELSE or ELSEIF met while a branch runs
int ExecWhile(Interpreter& in);
int ExecWend(Interpreter& in);
int ExecFor(Interpreter& in);
// NEXT; when the loop goes round to a bare name, `bodyNote` is the name's
// note (else left as it is).
int ExecNext(Interpreter& in, TokenNote*& bodyNote);
int ExecExitLoop(Interpreter& in);
int SkipBlock(Interpreter& in, u16 open, u16 close, int closeAfterEnd);
// Removes the loop frames above `base` (loops a finished call left open).
void RetireLoops(Interpreter& in, i32 base);

}  // namespace zarn
