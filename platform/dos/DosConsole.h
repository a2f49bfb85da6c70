// The console on DOS: the virtual screen shown on the PC's text screen, or,
// when standard output is redirected, its bytes written to handle 1.
#pragma once
#include "platform/Console.h"

namespace zarn {
namespace dos {

// stream: standard output is a file or a device other than the screen.
Console* createDosConsole(bool stream);

// Shows the screen now when it changed since it was last shown (the
// periodic poll calls this about 18 times a second).
void refreshDosConsole();

}  // namespace dos
}  // namespace zarn
