// Random script programs for the regression corpus and for fuzzing: a main
// script, sub-scripts that it runs with exec, and the command line that
// starts it. Every program ends by itself: loops are bounded by counters
// that only go up, recursion by a depth argument that goes down, GOTO back
// by a counter, and the work of every call and exec is estimated and kept
// under a budget. Nothing depends on the time, the environment or on files
// other than the program's own (whose names all start with the stem), so a
// program prints the same on every run.
#pragma once
#include <string>
#include <vector>

#include "Choices.h"

namespace zarn::corpus {

struct ProgramFile {
  std::string name;  // STEM.ZSC, STEMA.ZSC, ...
  std::string text;  // lines ending in "\n"; printable ASCII only
  bool crlf = false; // written with carriage return and line feed

  // The bytes of the file as written to a disk.
  std::string written() const;
};

struct Program {
  std::string command;  // the command line typed at the prompt
  std::vector<ProgramFile> files;
};

// stem: up to six capital letters and digits, the start of every file name.
// With probes the program also prints lines starting with "@" that tell
// what ran: "@depth D" entering a recursive subroutine, "@goto out", "in",
// "on" (within a loop) or "back" before a GOTO, "@exec CONTEXT" before a
// line whose expressions run exec in an index, an argument, a condition or
// a FOR limit. The same choices give the same program but for those lines.
Program generateProgram(Choices& choices, const std::string& stem, bool probes = false);

}  // namespace zarn::corpus
