#include "builtins/TextBlock.h"

#include <cstring>

namespace zarn {

TextBlock* TextBlock::make(i16 left, i16 top, i16 right, i16 bottom) {
  TextBlock* b = new TextBlock();
  if (!b) return nullptr;
  b->left = left;
  b->top = top;
  b->right = right;
  b->bottom = bottom;
  b->size = (u16)b->cellBytes();
  b->cells = static_cast<u8*>(memAlloc(b->size));
  if (!b->cells) {
    delete b;
    return nullptr;
  }
  return b;
}

TextBlock::~TextBlock() { memFree(cells); }

u32 TextBlock::cellBytes() const {
  // Each side spans at most 65536 cells, so the product needs 33 bits; the
  // count is capped where it no longer matters (no screen comes close).
  u64 w = (u64)((i32)right - (i32)left + 1);
  u64 h = (u64)((i32)bottom - (i32)top + 1);
  u64 n = w * h * 2;
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)n;
}

Attachment* TextBlock::clone() const {
  TextBlock* b = new TextBlock();
  if (!b) return nullptr;
  b->cells = static_cast<u8*>(memAlloc(size));
  if (!b->cells) {
    delete b;
    return nullptr;
  }
  std::memcpy(b->cells, cells, size);
  b->size = size;
  b->left = left;
  b->right = right;
  b->top = top;
  b->bottom = bottom;
  b->ok = ok;
  return b;
}

}  // namespace zarn
