// The in-memory machine the fuzz targets run command lines on, through the
// shell and on the interpreter's own stack: its output goes nowhere (with
// ZARN_FUZZ_ECHO set in the environment it goes to standard error, to see
// what a kept input does), its keyboard input has ended, its clock stands
// at a fixed time just before midnight, and every run starts from the state
// of a fresh shell with a small fixed environment. A run is bounded by a
// statement budget (so endless loops end) and a memory budget; the
// process-wide state it may change is put back afterwards, so that a test
// process sees no trace of the fuzz inputs.
#pragma once
#include <string>
#include <vector>

#include "FakeMachine.h"
#include "core/Types.h"

namespace zarn {

// The prefix that makes one allocation fail: an input that starts with the
// byte 1 names, in its next two bytes, the allocation of the run that fails
// (counted from the start of the run, 1 the first). Returns 0 (none fails)
// for any other input; else takes the three bytes off the input.
u32 takeFailingAllocation(const u8*& data, size_t& size);

class FuzzShell {
  // The process-wide state a run may change, kept when the shell is made
  // and put back when it goes (after the machine: it comes first).
  struct KeptState {
    KeptState();
    ~KeptState();
    u16 running, breaks, screen, locale;
    u32 random;
    std::vector<std::string> environment;
  };
  KeptState kept_;

 public:
  FuzzShell();
  FuzzShell(const FuzzShell&) = delete;
  FuzzShell& operator=(const FuzzShell&) = delete;

  // Runs `line` as typed at the prompt; with `failing` nonzero that
  // allocation of the run fails. Without memory pooling, checks that the
  // run gave back every block it took.
  void run(const std::string& line, u32 failing);

  FakeMachine machine;
};

}  // namespace zarn
