#include "core/EnvBlock.h"
#include "platform/HostEnvironment.h"
#include "core/ProcessState.h"

namespace zarn {

// Over the area the platform gives, edited in place; nothing is allocated
// and nothing can fail here.
EnvBlock& shellEnvironment() {
  static EnvironmentArea area = environmentArea();
  static EnvBlock environment(area.base, area.capacity);
  return environment;
}

}  // namespace zarn
