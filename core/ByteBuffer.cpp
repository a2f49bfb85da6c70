#include "core/ByteBuffer.h"

#include <cstring>

#include "core/Memory.h"

namespace zarn {

u8 ByteBuffer::sharedEmptyBlock[1] = {0};

namespace {
u8* const gEmptyBlock = ByteBuffer::sharedEmptyBlock;

void release(u8* block) {
  if (block && block != gEmptyBlock) memFree(block);
}
}  // namespace

ByteBuffer::~ByteBuffer() { release(data_); }

bool ByteBuffer::resize(i32 n) {
  if (n == capacity_) return true;
  release(data_);
  data_ = nullptr;
  capacity_ = 0;
  if (n <= 0) return true;
  if (n > 32767) return false;  // a 16-bit size cannot describe it
  if (n == 1) {
    gEmptyBlock[0] = 0;
    data_ = gEmptyBlock;
    capacity_ = 1;
    return true;
  }
  data_ = static_cast<u8*>(memAlloc((size_t)n));
  if (!data_) return false;
  capacity_ = (i16)n;
  return true;
}

bool ByteBuffer::grow(i32 n) {
  if (n <= 0) {
    release(data_);
    data_ = nullptr;
    capacity_ = 0;
    return true;
  }
  if (n > 32767) return false;
  u8* block = static_cast<u8*>(memAlloc((size_t)n));
  if (!block) return false;
  if (data_) std::memcpy(block, data_, (size_t)(capacity_ < n ? capacity_ : n));
  release(data_);
  data_ = block;
  capacity_ = (i16)n;
  return true;
}

}  // namespace zarn
