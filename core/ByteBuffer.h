// A heap block and its 16-bit size: the storage under every String, and the
// fixed-size line buffer of the built-ins that read lines.
#pragma once
#include "core/Types.h"

namespace zarn {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Discards the contents. The same size keeps the same block; n <= 0 frees
  // it; otherwise a new block of exactly n bytes (false, and no block, when it
  // cannot be had).
  bool resize(i32 n);
  // Keeps the contents: always a fresh block of exactly n bytes (n <= 0 frees
  // it); on failure the old block stays.
  bool grow(i32 n);

  u8* data() const { return data_; }
  i16 size() const { return capacity_; }

 private:
  u8* data_ = nullptr;
  i16 capacity_ = 0;
};

}  // namespace zarn
