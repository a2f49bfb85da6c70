// Splitting a command line into an argument vector.
//
// A small getopt-like scanner: blanks and tabs separate arguments, double
// quotes group text, a doubled quote inside a word stands for one quote, one
// '=' (with blanks around it) separates a name from its value, '/' starts a
// new argument, and a '-' or '+' at the start of an argument takes exactly
// one following character, so -xyz gives -x, -y and -z.
//
// The scanner state is process-wide and not re-entrant: every split runs to
// completion before the next one begins.
#pragma once
#include "core/Types.h"

namespace zarn {

// Most arguments a vector holds; the rest of a line is ignored.
constexpr int kMaxArgs = 50;
// Entries of a vector: the arguments and at least one null after them.
constexpr int kArgVectorSize = kMaxArgs + 1;

// Makes `text` (owned by the caller, alive until the split ends) the
// scanner's input, from its start, with no sign prefix waiting.
void beginArgScan(const char* text);

// Extracts the next argument into `dest`, storing at most size - 1
// characters and a NUL; characters beyond that are dropped. Returns 0 when
// no argument is left, nonzero otherwise (the argument may be empty when it
// was quoted: "" gives an empty argument).
int nextArg(char* dest, int size);

// Splits the text given to beginArgScan into a vector of kArgVectorSize
// entries from memAlloc, each argument a separate memAlloc'd string, the
// entries after the last argument null. `scratch` (scratchSize bytes) holds
// one argument while it is scanned, so an argument keeps at most
// scratchSize - 1 characters. Returns 0, or 2 when memory ran out (then
// *count is 0 and *vector null).
int buildArgVector(char* scratch, int scratchSize, int* count, char*** vector);

// Frees the first `count` strings and the vector, and nulls *vector.
void freeArgVector(int count, char*** vector);

}  // namespace zarn
