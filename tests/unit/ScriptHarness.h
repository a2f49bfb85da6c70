// Runs command lines through the real interpreter in this process, on the
// fake machine (tests/support/FakeMachine.h): output is captured in a
// string, script files live in memory in C:\WORK, there are no keys and no
// programs, and time moves only when something waits.
#pragma once
#include <memory>
#include <string>

#include "FakeMachine.h"

namespace zarn {

class ScriptHarness {
 public:
  // Installs the fake machine with setPlatform(); the destructor puts back
  // the services that were installed before.
  ScriptHarness();
  ~ScriptHarness();
  ScriptHarness(const ScriptHarness&) = delete;
  ScriptHarness& operator=(const ScriptHarness&) = delete;

  // A file of C:\WORK; names are matched without regard to letter case.
  void putFile(const std::string& name, const std::string& text);
  void removeAllFiles();

  // Runs one command line the way the prompt does (a fresh shell object, on
  // a thread with the interpreter's stack) after resetting the process-wide
  // shell state, with C:\WORK current, and returns everything it printed.
  // Console output is shown as a pipe would get it: a carriage return right
  // after a line feed goes.
  std::string run(const std::string& line);
  // Whether the last run succeeded (runShellLine's result).
  bool lastRunSucceeded() const { return lastOk_; }

  // When set, every wait of the clock (sleep, key time-outs) ends with a
  // keyboard break pending, as if Ctrl-Break had been pressed meanwhile.
  void setBreakDuringWaits(bool on);

  // The machine itself: keys to type, the disk, the programs started.
  FakeMachine& machine() { return *machine_; }

 private:
  std::unique_ptr<FakeMachine> machine_;
  bool lastOk_ = false;
};

}  // namespace zarn
