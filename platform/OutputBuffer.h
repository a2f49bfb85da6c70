// The block in which a console collects its output before a system call:
// bytes that do not fit empty it first, and a write larger than the whole
// block goes out at once, after what was held.
#pragma once
#include <cstddef>
#include <cstring>

namespace zarn {

template <size_t kSize>
class OutputBuffer {
 public:
  // send(const char*, size_t) writes bytes out.
  template <typename Send>
  void put(const char* data, size_t n, Send&& send) {
    if (n <= kSize - length_) {
      std::memcpy(bytes_ + length_, data, n);
      length_ += n;
      return;
    }
    flush(send);
    if (n > kSize) {
      send(data, n);
      return;
    }
    std::memcpy(bytes_, data, n);
    length_ = n;
  }
  template <typename Send>
  void flush(Send&& send) {
    if (length_ == 0) return;
    send(bytes_, length_);
    length_ = 0;
  }

 private:
  char bytes_[kSize];
  size_t length_ = 0;
};

}  // namespace zarn
