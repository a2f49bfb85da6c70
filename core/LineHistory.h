// The command lines entered at the prompt, oldest first, in a fixed block
// of storage: no allocation, so keeping a line never fails for want of
// memory. When a new line does not fit, the oldest lines make room.
#pragma once
#include "core/Types.h"

namespace zarn {

class LineHistory {
 public:
  // The storage: room for 64 lines of the prompt's 127 characters, and for
  // more of the shorter lines people mostly type.
  static constexpr size_t kBytes = 8192;
  // The longest line kept; longer ones are cut here (the prompt's limit).
  static constexpr size_t kLongestLine = 127;

  // Keeps `line` (n bytes, cut at kLongestLine) as the newest. An empty
  // line, and one equal to the newest, is not kept.
  void add(const u8* line, size_t n);
  void add(const char* line, size_t n) { add(reinterpret_cast<const u8*>(line), n); }

  size_t count() const { return count_; }
  // Line `index` (0 the oldest, count() - 1 the newest): its bytes and
  // their number. Index must be below count().
  const u8* line(size_t index, size_t* length) const;

  void clear() { used_ = count_ = 0; }

 private:
  void dropOldest();

  // Each line as one length byte and its bytes, oldest first.
  u8 bytes_[kBytes];
  size_t used_ = 0;
  size_t count_ = 0;
};

}  // namespace zarn
