// One row of the built-in function table.
#pragma once
#include "core/Types.h"

namespace zarn {

class Interpreter;

// A built-in body: reads its arguments and writes its value through
// builtins/BuiltinArgs.h. 1 = go on, 0 = the script stops
// (the body has reported the error, or stops silently where documented).
using BuiltinBody = u16 (*)(Interpreter& in);

struct BuiltinEntry {
  const char* name;  // lower case; the table is sorted by it
  BuiltinBody body;
  i16 minArgs;  // -1: the count is not checked
  i16 maxArgs;
};

// Whether a call with `count` arguments fits the entry's limits.
inline bool TakesArgumentCount(const BuiltinEntry& entry, i32 count) {
  return entry.minArgs == -1 || (count >= entry.minArgs && count <= entry.maxArgs);
}

// Binary search of the table, letter case ignored; null when absent.
const BuiltinEntry* findBuiltinEntry(const char* name);

}  // namespace zarn
