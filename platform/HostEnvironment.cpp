#include "platform/HostEnvironment.h"

#include <unistd.h>

extern char** environ;

namespace zarn {

const char* const* hostEnvironment() { return environ; }

}  // namespace zarn
