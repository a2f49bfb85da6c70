#include "language/Temporaries.h"

#include "core/Memory.h"

namespace zarn {

namespace {
bool emptyUnnamed(Variable& v) {
  if (v.name().length() != 0) return false;
  v.setEmpty();
  return true;
}
bool keepText(String&) { return true; }  // keeps its block: the next name is often as long

// Bounded: a deep recursion that needed many temporaries gives most of
// them back to the allocator when it unwinds.
constexpr int kKept = 256;
RecordPool<Variable, kKept, emptyUnnamed> gTemps;
RecordPool<String, kKept, keepText> gTexts;
}  // namespace

Variable* acquireTemp() { return gTemps.acquire(); }
void releaseTemp(Variable* v) { gTemps.release(v); }
String* acquireText() { return gTexts.acquire(); }
void releaseText(String* s) { gTexts.release(s); }

}  // namespace zarn
