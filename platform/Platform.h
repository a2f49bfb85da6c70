// The services the interpreter asks of the machine.
//
// Nothing outside platform/ includes a system header for files, processes,
// terminals, clocks or signals: it reaches them through the interfaces
// declared here. The host implementations live beside this header; tests and
// fuzz targets install fakes with setPlatform().
#pragma once
#include "core/Types.h"

namespace zarn {

class Console;
class Keyboard;
class Clock;
class FileSystem;
class ProgramStarter;
class HistoryFile;

struct Platform {
  Console* console = nullptr;
  Keyboard* keyboard = nullptr;
  Clock* clock = nullptr;
  FileSystem* fs = nullptr;
  ProgramStarter* programs = nullptr;
  HistoryFile* history = nullptr;  // none: the prompt's lines last for the session only
};

// The services in use. initHostPlatform() must run first (the entry routine
// does this); tests may replace any service.
Platform& platform();
void setPlatform(const Platform& p);
void initHostPlatform();      // host services: terminal or stream console, real files...
void shutdownHostPlatform();  // puts the terminal back, flushes output

inline Console& console() { return *platform().console; }
inline Keyboard& keyboard() { return *platform().keyboard; }
inline Clock& clock() { return *platform().clock; }
inline FileSystem& fileSystem() { return *platform().fs; }
inline ProgramStarter& programs() { return *platform().programs; }
inline HistoryFile* historyFile() { return platform().history; }

}  // namespace zarn
