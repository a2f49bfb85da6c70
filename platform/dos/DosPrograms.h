// Child programs on DOS: EXEC (INT 21h 4B00h) with the command tail and the
// process's own environment, which the shell's environment block edits.
// The shell stays in memory meanwhile (no swap-out).
#pragma once
#include "platform/Programs.h"

namespace zarn {
namespace dos {

ProgramStarter* createDosPrograms();

}  // namespace dos
}  // namespace zarn
