// Settings the host passes to the program itself (not the DOS environment
// that scripts see): ZARN_MEM_BUDGET, ZARN_FAIL_ALLOC and the like.
#pragma once

namespace zarn {

// The value of a host environment variable at start, or null.
const char* hostSetting(const char* name);

}  // namespace zarn
