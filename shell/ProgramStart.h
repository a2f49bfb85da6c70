// The start and the end that both programs (zarn and zsc) share.
#pragma once

namespace zarn {

// Sets up the host services and the host's test settings, runs body(arg)
// on the interpreter's stack, puts the terminal back and returns body's
// result. When the reader of standard output goes away, the scripts stop
// and the program ends as after EXIT. `program` names the program in the note for the allocation-
// failure sweep.
int runOnHost(int (*body)(void*), void* arg, const char* program);

}  // namespace zarn
