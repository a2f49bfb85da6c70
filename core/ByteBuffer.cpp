/*
 * Manages the reference-counted blocks behind a buffer. allocateBlock starts a block with a count
 * of 1, share adds a holder, and release takes one away and frees the block with the last. The
 * static one-byte block has no count in front of it, so shared, share and release test for it
 * before they reach for one.
 */
#include "core/ByteBuffer.h"

#include <cstring>

#include "core/Memory.h"

namespace zarn {

u8 ByteBuffer::sharedEmptyBlock[1] = {0};

namespace {
u8* const gEmptyBlock = ByteBuffer::sharedEmptyBlock;

// Every allocated block carries a reference count in front of its bytes:
// texts that are copied share one block until one of them is changed.
constexpr size_t kCountBytes = 8;

// A plain number changed without locking, so buffers that share a block must stay on one thread.
u32& references(u8* block) { return *reinterpret_cast<u32*>(block - kCountBytes); }

u8* allocateBlock(i32 n) {
  u8* raw = static_cast<u8*>(memAlloc((size_t)n + kCountBytes));
  if (!raw) return nullptr;
  u8* block = raw + kCountBytes;
  references(block) = 1;
  return block;
}

void release(u8* block) {
  if (!block || block == gEmptyBlock) return;
  if (--references(block) == 0) memFree(block - kCountBytes);
}
}  // namespace

ByteBuffer::~ByteBuffer() { release(data_); }

bool ByteBuffer::shared() const {
  return data_ && data_ != gEmptyBlock && references(data_) > 1;
}

void ByteBuffer::share(const ByteBuffer& other) {
  if (&other == this || other.data_ == data_) return;
  u8* block = other.data_;
  if (block && block != gEmptyBlock) ++references(block);
  release(data_);
  data_ = block;
  capacity_ = other.capacity_;
}

bool ByteBuffer::makeUnique() {
  if (!shared()) return true;
  u8* block = allocateBlock(capacity_);
  if (!block) return false;
  std::memcpy(block, data_, (size_t)capacity_);
  release(data_);
  data_ = block;
  return true;
}

bool ByteBuffer::resize(i32 n) {
  // A shared block of the right size is not kept: writing to it would change the other holders'
  // text.
  if (n == capacity_ && !shared()) return true;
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
  data_ = allocateBlock(n);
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
  // The old block is released only after this succeeds, so a failure loses nothing. Shrinking from
  // 10 to 4 copies the first 4 bytes; growing leaves the added bytes unset.
  u8* block = allocateBlock(n);
  if (!block) return false;
  if (data_) std::memcpy(block, data_, (size_t)(capacity_ < n ? capacity_ : n));
  release(data_);
  data_ = block;
  capacity_ = (i16)n;
  return true;
}

}  // namespace zarn
