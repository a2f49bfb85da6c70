// The start and the end that both programs (zarn and zsc) share.
#pragma once

namespace zarn {

// The exit status for a host setting that cannot be used.
constexpr int kBadSettingStatus = 2;

// Sets up the host services and the host's test settings, runs body(arg)
// on the interpreter's stack, puts the terminal back and returns body's
// result. When standard output can be written no more (its reader has gone,
// or a write failed), the scripts stop and the program ends as after EXIT. A ZARN_MEM_BUDGET that is no workable
// budget (see parseMemoryBudget) runs nothing: a message on standard error,
// and kBadSettingStatus. `program` names the program in the messages.
int runOnHost(int (*body)(void*), void* arg, const char* program);

}  // namespace zarn
