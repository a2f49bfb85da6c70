#include "language/Temporaries.h"

#include "core/Memory.h"

namespace zarn {

namespace {
// Bounded: a deep recursion that needed many temporaries gives most of
// them back to the allocator when it unwinds.
constexpr int kKept = 256;
Variable* gTemps[kKept];
int gTempCount = 0;
String* gTexts[kKept];
int gTextCount = 0;
}  // namespace

Variable* acquireTemp() {
  if (kMemoryPooling && gTempCount > 0) return gTemps[--gTempCount];
  return new Variable(false);
}

void releaseTemp(Variable* v) {
  if (!v) return;
  if (kMemoryPooling && gTempCount < kKept && v->name().length() == 0) {
    v->setEmpty();
    gTemps[gTempCount++] = v;
    return;
  }
  delete v;
}

String* acquireText() {
  if (kMemoryPooling && gTextCount > 0) return gTexts[--gTextCount];
  return new String();
}

void releaseText(String* s) {
  if (!s) return;
  if (kMemoryPooling && gTextCount < kKept) {
    gTexts[gTextCount++] = s;  // keeps its block: the next name is often as long
    return;
  }
  delete s;
}

}  // namespace zarn
