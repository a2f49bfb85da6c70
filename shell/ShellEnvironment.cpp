#include "core/EnvBlock.h"
#include "platform/HostEnvironment.h"
#include "core/ProcessState.h"

namespace zarn {

// Taken over from the host on first use. The area lives inside the object,
// so nothing is allocated and nothing can fail here.
EnvBlock& shellEnvironment() {
  static EnvBlock environment(hostEnvironment());
  return environment;
}

}  // namespace zarn
