/*
 * Points the installed platform at this machine's own members, after saving the earlier services
 * for the destructor to put back; use() swaps a single pointer.
 */
#include "FakeMachine.h"

namespace zarn {

FakeMachine::FakeMachine() : saved_(platform()) {
  Platform p;
  p.console = &console;
  p.keyboard = &keyboard;
  p.clock = &clock;
  p.fs = &disk;
  p.programs = &programs;
  p.history = &history;
  setPlatform(p);
}

FakeMachine::~FakeMachine() { setPlatform(saved_); }

void FakeMachine::use(FileSystem& fs) { platform().fs = &fs; }
void FakeMachine::use(ProgramStarter& starter) { platform().programs = &starter; }

}  // namespace zarn
