// The environment the host gave the process at start.
#pragma once
#include "core/Types.h"

namespace zarn {

// The host's NAME=value texts, null-terminated (the process environment).
const char* const* hostEnvironment();

// The area the shell's environment block edits in place, in DOS form
// (NAME=value texts, each with its zero byte, and a final zero), with its
// size. On DOS it is the process's own environment; a host has none in that
// form, so it gives an area of the largest DOS size, filled once from
// hostEnvironment().
struct EnvironmentArea {
  u8* base;
  u16 capacity;
};
EnvironmentArea environmentArea();

}  // namespace zarn
