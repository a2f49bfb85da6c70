// The compiler: reads statements from the script reader, as the statement
// loop would read them, and appends their ops to a Code. It runs when
// execution first arrives at a reading position (Code.h, entries). Nothing
// is reported while compiling: a syntax error becomes a TRAP op at the point
// where reading met it, after the ops of everything read before it, so it is
// reported only when execution gets there, after those ops have run.
#pragma once
#include "core/Types.h"
#include "language/Code.h"

namespace zarn {

class Interpreter;
class Subroutine;
class Variable;

// The pc of the entry at `pos` in `mode` for a body of `sub`, compiled now
// when missing; -1 when memory ran out (nothing is reported). The
// subroutine's register count covers the new code.
i32 CompileEntry(Interpreter& in, Code& code, Subroutine& sub, const SourcePosition& pos, EntryMode mode);

// Compiles the initialiser of a CONST or GLOBAL definition: the reader
// stands before the expression. Its value goes to register 0, an alias of
// the variable defined, as soon as each part is known. The code (a LINE op
// first, END last) starts at the returned pc; -1 when memory ran out.
// Leaves the token after the expression to be read next, for the
// definition's end test. With `reference`, the code is that of the
// definition's reference instead (its identifier current), which leaves the
// reference's text in register 0.
i32 CompileInitialiser(Interpreter& in, Code& code, i16& registers, bool reference);

// The ways out of a scan of the text from a target's position, as the
// statement loop's block scans find them: the position where execution goes
// on and how, or false when the scan met an error (reported when `report`).
// The ends of blocks the scan finds are noted in `code`.
bool ScanForTarget(Interpreter& in, Code& code, const Target& target, SourcePosition& at, EntryMode& mode,
                   bool report = true);

}  // namespace zarn
