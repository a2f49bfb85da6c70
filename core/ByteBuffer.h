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

  // Discards the contents. The same size keeps the same block (unless it is
  // shared); n <= 0 frees it; otherwise a new block of exactly n bytes
  // (false, and no block, when it cannot be had).
  bool resize(i32 n);
  // Keeps the contents: always a fresh block of exactly n bytes (n <= 0 frees
  // it); on failure the old block stays.
  bool grow(i32 n);

  // resize(1) without the cost of a call: the shared one-byte block.
  void makeEmptyBlock() {
    if (capacity_ == 1) return;
    if (data_) {
      resize(1);
      return;
    }
    data_ = sharedEmptyBlock;
    capacity_ = 1;
  }

  // Every one-byte block requested with resize (the empty text of a String:
  // just its terminator) is this shared byte, which only ever holds 0. Empty
  // texts are made all the time; this way they cost no allocation.
  static u8 sharedEmptyBlock[1];

  // Blocks are shared by copies of a text (a reference count in front of
  // the bytes) until one of them changes: share() makes this buffer use the
  // other's block; makeUnique() gives it a block of its own again before
  // bytes are written in place (false when memory ran out).
  void share(const ByteBuffer& other);
  bool shared() const;
  bool makeUnique();

  // The block: write through it only when it is not shared.
  u8* data() const { return data_; }
  i16 size() const { return capacity_; }

 private:
  u8* data_ = nullptr;
  i16 capacity_ = 0;
};

}  // namespace zarn
