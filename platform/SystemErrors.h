// The system error numbers scripts see, from the host's failure codes.
#pragma once

namespace zarn {

// errno value -> system error number (0 for 0; 71 for anything unknown).
int systemErrorFromErrno(int e);

}  // namespace zarn
