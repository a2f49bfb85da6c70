/*
 * Adding a line evicts from the front until the new one fits, then writes at the end; lookup walks
 * the length bytes from the oldest.
 */
#include "core/LineHistory.h"

#include <cstring>

namespace zarn {

static_assert(LineHistory::kLongestLine <= 255, "a line's length is kept in one byte");
static_assert(LineHistory::kBytes >= 50 * (LineHistory::kLongestLine + 1), "room for 50 lines at the limit");

void LineHistory::add(const u8* line, size_t n) {
  // Cut before the comparison below, so an overlong line entered twice still matches its stored
  // form.
  if (n > kLongestLine) n = kLongestLine;
  if (n == 0) return;
  if (count_ > 0) {
    size_t newestLength = 0;
    const u8* newest = this->line(count_ - 1, &newestLength);
    if (newestLength == n && std::memcmp(newest, line, n) == 0) return;
  }
  while (used_ + n + 1 > kBytes) dropOldest();
  bytes_[used_] = (u8)n;
  std::memcpy(bytes_ + used_ + 1, line, n);
  used_ += n + 1;
  ++count_;
}

const u8* LineHistory::line(size_t index, size_t* length) const {
  size_t at = 0;
  for (size_t i = 0; i < index; ++i) at += (size_t)bytes_[at] + 1;
  *length = bytes_[at];
  return bytes_ + at + 1;
}

void LineHistory::dropOldest() {
  size_t first = (size_t)bytes_[0] + 1;
  // The ranges can overlap, hence memmove; pointers obtained earlier from line() go stale here.
  std::memmove(bytes_, bytes_ + first, used_ - first);
  used_ -= first;
  --count_;
}

}  // namespace zarn
