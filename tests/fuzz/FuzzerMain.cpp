// The libFuzzer entry of one target; ZARN_FUZZ_TARGET names its body.
#include <cstddef>
#include <cstdint>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zarn::ZARN_FUZZ_TARGET(data, size);
}
