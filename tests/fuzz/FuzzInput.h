// Reads a fuzz input as a stream of small decisions. Past the end every
// read gives zeros, so any input is a complete program of decisions.
#pragma once
#include <cstring>
#include <string>

#include "core/Types.h"

namespace zarn {

class FuzzInput {
 public:
  FuzzInput(const u8* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  size_t left() const { return size_ - pos_; }

  u8 byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  u32 u32le() {
    u32 v = 0;
    for (int i = 0; i < 4; ++i) v |= (u32)byte() << (8 * i);
    return v;
  }
  // Up to `most` bytes, as a string (NUL bytes included).
  std::string bytes(size_t most) {
    size_t n = most < left() ? most : left();
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  // A length byte (below `limit`) and that many bytes.
  std::string text(size_t limit = 256) { return bytes(byte() % limit); }
  std::string rest() { return bytes(left()); }

 private:
  const u8* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace zarn
