// The environment the host gave the process at start.
#pragma once

namespace zarn {

// The host's NAME=value texts, null-terminated (the process environment).
const char* const* hostEnvironment();

}  // namespace zarn
