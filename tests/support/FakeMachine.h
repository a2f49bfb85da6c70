// One machine for the tests, in memory: a console whose output is kept
// (FakeConsole), a keyboard with scripted keys (FakeKeyboard), a clock that
// moves only when something waits (FakeClock), a disk (MemoryDisk),
// programs that are only recorded (FakePrograms) and the prompt's history
// file in memory (FakeHistoryFile). Nothing touches the real
// disk, the terminal or the process table.
//
// The constructor installs the six with setPlatform(); the destructor
// puts back the services that were installed before. A test that needs a
// host service for one of them installs it with use().
#pragma once
#include <string>
#include <vector>

#include "FakeClock.h"
#include "FakeConsole.h"
#include "FakeHistoryFile.h"
#include "FakeKeyboard.h"
#include "FakePrograms.h"
#include "MemoryDisk.h"
#include "platform/Platform.h"

namespace zarn {

class FakeMachine {
 public:
  FakeMachine();
  ~FakeMachine();
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  // Another service in place of the fake one, until the machine goes.
  void use(FileSystem& fs);
  void use(ProgramStarter& starter);

  // The hand-over around child programs in order: "input" from the
  // keyboard, "suspend" and "resume" from the console, "run" from the
  // programs.
  std::vector<std::string> events;

  FakeConsole console{&events};
  FakeKeyboard keyboard{&events};
  FakeClock clock;
  MemoryDisk disk;
  FakePrograms programs{&events};
  FakeHistoryFile history;

 private:
  Platform saved_;
};

}  // namespace zarn
