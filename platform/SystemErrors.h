// The system error numbers scripts see, from the host's failure codes.
#pragma once

namespace zarn {

// errno value -> system error number (0 for 0; 71 for anything unknown).
int systemErrorFromErrno(int e);

// The host's own description of an errno value ("No space left on device").
const char* hostErrorText(int e);

}  // namespace zarn
