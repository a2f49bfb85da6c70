// Running an external program for the shell.
//
// On DOS the shell's image goes out to extended memory while the child runs;
// on a host with its own processes the same call starts the program as a
// child process and waits for it, with the same command tail, the shell's
// environment block, and the result in the DOS return-code form.
#pragma once
#include "core/Types.h"
#include "platform/Programs.h"

namespace zarn {

// Runs the program at the DOS path `path`. Arguments 1 onwards of the
// null-terminated `vector` form the command tail, each after one blank;
// argument 0 is not used. A last path component without a '.' is looked for
// as NAME.COM, NAME.EXE and NAME, in that order.
//
// Returns the child's return code: termination type in the high byte
// (0 normal end, 1 ended by Ctrl-C, 2 ended by another signal, whose number
// is then the low byte) and its exit code in the low byte. Returns -1 when
// the program did not run, with swapErrorValue() saying why: 2 not found
// (also a path too long to look up, or on no drive), 5 not runnable,
// 8 no memory or no process, 11 bad format, 20 command tail too long.
i16 runProgramSwapped(const char* path, char** vector);

// The swap-out option byte (bit 0: XMS, bit 2: raw extended memory). Kept
// for callers; a host child process needs no memory method.
void setSwapOptions(u8 options);

// The error value of the last failure of runProgramSwapped.
int swapErrorValue();

}  // namespace zarn
