// A saved reading position of a script reader.
#pragma once
#include "core/Types.h"

namespace zarn {

struct SourcePosition {
  i32 filePos = 0;  // byte offset in the file
  i32 line = 0;
  u16 lineAdvancePending = 0;
};

}  // namespace zarn
