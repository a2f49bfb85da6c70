/*
 * Hands out the live process environment, and a static block filled from it on first request.
 */
#include "platform/HostEnvironment.h"

#include <unistd.h>

#include "core/EnvBlock.h"

extern char** environ;

namespace zarn {

const char* const* hostEnvironment() { return environ; }

EnvironmentArea environmentArea() {
  static u8 area[EnvBlock::kCapacity];
  static bool filled = false;
  // A second fill would overwrite edits made in place since the first call.
  if (!filled) {
    EnvBlock fill(area, sizeof area, hostEnvironment());
    filled = true;
  }
  return {area, EnvBlock::kCapacity};
}

}  // namespace zarn
