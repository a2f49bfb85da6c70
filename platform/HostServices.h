// Factories of the host services that initHostPlatform() assembles. Each
// returns a new object (plain new, owned by the platform) or null.
#pragma once

namespace zarn {

class Console;
class Keyboard;
class Clock;
class FileSystem;
class ProgramRunner;

FileSystem* createHostFileSystem();
ProgramRunner* createHostProgramRunner();
Console* createHostConsole();
Keyboard* createHostKeyboard();
Clock* createHostClock();

}  // namespace zarn
