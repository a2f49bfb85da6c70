// Keys on DOS: from the BIOS (INT 16h), or, when standard input is
// redirected, the bytes of handle 0 with line ends read as Enter.
#pragma once
#include "platform/Keyboard.h"

namespace zarn {
namespace dos {

Keyboard* createDosKeyboard(bool redirected);

}  // namespace dos
}  // namespace zarn
