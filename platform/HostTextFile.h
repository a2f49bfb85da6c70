// A host file opened as a DOS text-mode stream.
#pragma once
#include "platform/FileSystem.h"

namespace zarn {

// Opens `hostPath` with the stream mode "rt", "r+t" or "w+t" (fopen's rules
// for r, r+ and w+). Failures go to errors.setLastError(); null then. The
// returned file keeps reporting its own failures to `errors`, which must
// outlive it.
TextFile* openHostTextFile(const char* hostPath, const char* mode, FileSystem& errors);

}  // namespace zarn
