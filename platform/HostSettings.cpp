#include "platform/HostSettings.h"

#include <cstdlib>

namespace zarn {

const char* hostSetting(const char* name) { return std::getenv(name); }

}  // namespace zarn
