/*
 * Looks up host environment variables and turns a budget text into bytes, writing the result only
 * on success.
 */
#include "platform/HostSettings.h"

#include <cstdlib>

namespace zarn {

const char* hostSetting(const char* name) { return std::getenv(name); }

bool parseMemoryBudget(const char* text, size_t* bytes) {
  const size_t kMax = ~size_t(0);
  const char* p = text;
  if (*p < '0' || *p > '9') return false;
  size_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    size_t digit = (size_t)(*p - '0');
    // Tested before multiplying, so value * 10 + digit cannot wrap.
    if (value > (kMax - digit) / 10) return false;
    value = value * 10 + digit;
  }
  size_t unit = 1;
  switch (*p) {
    case 'K': case 'k': unit = size_t(1) << 10; ++p; break;
    case 'M': case 'm': unit = size_t(1) << 20; ++p; break;
    case 'G': case 'g': unit = size_t(1) << 30; ++p; break;
    default: break;
  }
  // Anything after the suffix fails: "64KB" stops at B, while "64K" gives 65536, just enough.
  if (*p != 0 || value > kMax / unit) return false;
  value *= unit;
  if (value < kMinMemoryBudget) return false;
  *bytes = value;
  return true;
}

}  // namespace zarn
