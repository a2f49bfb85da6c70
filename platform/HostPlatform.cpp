#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/Console.h"
#include "platform/HostHeap.h"
#include "platform/HostServices.h"
#include "platform/Keyboard.h"
#include "platform/Platform.h"
#include "platform/Programs.h"
#include "platform/Signals.h"

namespace zarn {

namespace {
bool gHostReady = false;

// Nothing can be shown without the console, so a service that cannot be
// made at start ends the program.
template <typename T>
T* required(T* service, const char* what) {
  if (service) return service;
  const char head[] = "zarn: cannot start: no memory for the ";
  ssize_t ignored = ::write(STDERR_FILENO, head, sizeof head - 1);
  ignored = ::write(STDERR_FILENO, what, std::strlen(what));
  ignored = ::write(STDERR_FILENO, "\n", 1);
  (void)ignored;
  std::exit(1);
}
}  // namespace

void initHostPlatform() {
  if (gHostReady) return;
  gHostReady = true;
  tuneHostHeap();
  Platform p;
  p.console = required(createHostConsole(), "console");
  p.keyboard = required(createHostKeyboard(), "keyboard");
  p.clock = required(createHostClock(), "clock");
  p.fs = required(createHostFileSystem(), "file system");
  p.programs = required(createHostProgramRunner(), "program runner");
  setPlatform(p);
  installSignalHandlers();
}

void shutdownHostPlatform() {
  // Whoever reads standard input next finds the first byte not used.
  if (Keyboard* k = platform().keyboard) k->handOverInput();
  if (Console* c = platform().console) {
    c->flush();
    c->restore();
  }
}

}  // namespace zarn
