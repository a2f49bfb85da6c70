// Child programs on DOS: EXEC (INT 21h 4B00h) with the command tail and the
// process's own environment, which the shell's environment block edits.
// While the child runs, the shell's image waits in XMS and only the
// runner's resident part stays in conventional memory.
#pragma once
#include "platform/Programs.h"

namespace zarn {
namespace dos {

ProgramStarter* createDosPrograms();

}  // namespace dos
}  // namespace zarn
