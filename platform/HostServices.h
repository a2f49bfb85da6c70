// Factories of the host services that initHostPlatform() assembles. Each
// returns a new object (plain new, owned by the platform) or null.
#pragma once

namespace zarn {

class Console;
class Keyboard;
class Clock;
class FileSystem;
class ProgramRunner;
class HistoryFile;

FileSystem* createHostFileSystem();
ProgramRunner* createHostProgramRunner();
Console* createHostConsole();
// Whether the process's console shows the screen on a terminal (the shell's
// style, standard output a terminal) in UTF-8 renderings of the PC
// character set (the locale says UTF-8).
bool hostScreenInUtf8();
Keyboard* createHostKeyboard();
Clock* createHostClock();
// The prompt's history file, as ZARN_HISTORY and HOME name it.
HistoryFile* createHostHistoryFile();

}  // namespace zarn
