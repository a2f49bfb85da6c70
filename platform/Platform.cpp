#include "platform/Platform.h"

#include <cstring>

#include "platform/Console.h"

namespace zarn {

namespace {
// Zero-initialised before any constructor runs, so platform() may be
// called from anywhere, even during static initialisation.
Platform gPlatform;
}  // namespace

Platform& platform() { return gPlatform; }
void setPlatform(const Platform& p) { gPlatform = p; }

void Console::writeStdout(const char* text) { writeStdout(text, std::strlen(text)); }
void Console::writeError(const char* text) { writeError(text, std::strlen(text)); }

}  // namespace zarn
