#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// A standard descriptor closed at start is held on /dev/null opened for
// reading, so that the first file a script opens cannot take its number
// and receive what the console writes: input from it is at its end, and
// writes to it fail (EBADF) as they would on the closed descriptor. Each
// lower number is taken by then, so open() gives the one missing.
void holdClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int held = open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) close(held);
  }
}
}  // namespace

void initHostPlatform() {
  if (gHostReady) return;
  gHostReady = true;
  holdClosedStandardDescriptors();
  tuneHostHeap();
  Platform p;
  p.console = required(createHostConsole(), "console");
  p.keyboard = required(createHostKeyboard(), "keyboard");
  p.clock = required(createHostClock(), "clock");
  p.fs = required(createHostFileSystem(), "file system");
  p.programs = required(createHostProgramRunner(), "program runner");
  p.history = createHostHistoryFile();  // optional: without it the lines are not kept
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
