// A generated program (tests/corpus/ProgramGenerator.h) run on the fuzz
// machine (FuzzShell.h): the bytes are the generator's decisions
// (ByteChoices: one to four bytes each, zeros once they run out), so every
// input is a valid program of C:\WORK\FUZZ.ZSC and its sub-scripts, with
// calls, recursion, arrays and members, GOTO into and out of loops, exec of
// the sub-scripts from within expressions, a sub-script that rewrites the
// main script while it runs, and errors. Its files go on the disk and its
// command line runs through the shell. The first decision says whether the
// program prints its probe lines (which add statements before GOTOs and
// exec). An input that starts with the byte 1 names, in its next two bytes,
// the allocation of the run that fails (takeFailingAllocation); the
// decisions follow.
#include "Choices.h"
#include "FuzzShell.h"
#include "FuzzTargets.h"
#include "ProgramGenerator.h"

namespace zarn {

int fuzzProgram(const u8* data, size_t size) {
  const u32 failing = takeFailingAllocation(data, size);
  corpus::ByteChoices choices(data, size);
  const bool probes = choices.below(2) == 1;
  const corpus::Program program = corpus::generateProgram(choices, "FUZZ", probes);

  FuzzShell shell;
  for (const corpus::ProgramFile& file : program.files) shell.machine.disk.putFile(file.name, file.written());
  shell.run(program.command, failing);
  return 0;
}

}  // namespace zarn
