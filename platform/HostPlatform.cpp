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
// Zero-initialised before any constructor runs, so platform() may be
// called from anywhere, even during static initialisation.
Platform gPlatform;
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

Platform& platform() { return gPlatform; }

void setPlatform(const Platform& p) { gPlatform = p; }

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
  gPlatform = p;
  installSignalHandlers();
}

void shutdownHostPlatform() {
  // Whoever reads standard input next finds the first byte not used.
  if (Keyboard* k = gPlatform.keyboard) k->handOverInput();
  if (Console* c = gPlatform.console) {
    c->flush();
    c->restore();
  }
}

void Console::write(const char* text) { write(text, std::strlen(text)); }
void Console::writeStdout(const char* text) { writeStdout(text, std::strlen(text)); }
void Console::writeError(const char* text) { writeError(text, std::strlen(text)); }

}  // namespace zarn
