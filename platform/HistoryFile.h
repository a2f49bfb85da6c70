// Where the prompt keeps its command lines from one session to the next.
// A machine without such a place (ZARN.EXE) has none installed, and the
// lines last for the session only.
#pragma once
#include "core/LineHistory.h"

namespace zarn {

class HistoryFile {
 public:
  virtual ~HistoryFile() = default;
  // Adds the saved lines to `history`, oldest first; nothing when none are
  // saved or they cannot be read.
  virtual void load(LineHistory& history) = 0;
  // Saves the lines of `history` in place of those saved before; a failure
  // passes unseen.
  virtual void save(const LineHistory& history) = 0;
};

}  // namespace zarn
