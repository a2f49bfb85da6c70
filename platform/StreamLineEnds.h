// The line ends of the console's output in stream mode, the one rule of the
// host's and the DOS program's consoles. The formatted write ends a line with
// "\n\r" (line feed, then carriage return, as the screen needs); a file or a
// pipe wants "\n" alone, so a carriage return right after a line feed is
// dropped, also when the two come in separate writes. Standard output's
// bytes pass unchanged.
#pragma once
#include <cstddef>
#include <cstring>

namespace zarn {

class StreamLineEnds {
 public:
  // The bytes of a formatted write that reach the stream, handed in order
  // to put(const char*, size_t).
  template <typename Put>
  void formatted(const char* data, size_t n, Put&& put) {
    if (n == 0) return;
    const char* p = data;
    const char* end = data + n;
    if (lastWasLf_ && *p == '\r') ++p;  // the pair was split between calls
    lastWasLf_ = false;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', (size_t)(end - p)));
      if (!lf) {
        put(p, (size_t)(end - p));
        return;
      }
      put(p, (size_t)(lf + 1 - p));
      p = lf + 1;
      if (p == end) {
        lastWasLf_ = true;
        return;
      }
      if (*p == '\r') ++p;
    }
  }
  // Standard output's bytes, which the caller passes on whole.
  void passed(const char* data, size_t n) {
    if (n > 0) lastWasLf_ = data[n - 1] == '\n';
  }
  // The stream starts afresh (a carriage return first is kept).
  void reset() { lastWasLf_ = false; }

 private:
  bool lastWasLf_ = false;  // the last byte passed on was a line feed
};

}  // namespace zarn
