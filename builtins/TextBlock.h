// A saved rectangle of the text screen, carried by the value of txgetblock.
#pragma once
#include "core/Attachment.h"

namespace zarn {

class TextBlock : public Attachment {
 public:
  // A block for the rectangle (1-based screen coordinates, left <= right,
  // top <= bottom) with a buffer of `size` bytes; null when the object or
  // the buffer cannot be had.
  static TextBlock* make(i16 left, i16 top, i16 right, i16 bottom);
  ~TextBlock() override;

  u16 kind() const override { return kTextBlock; }
  // A copy with its own buffer; null when memory runs out.
  Attachment* clone() const override;

  // Bytes the rectangle really needs, 2 a cell. `size` keeps only the low 16
  // bits of it, so a rectangle far larger than any screen still gets a
  // (useless) buffer; compare the two before copying cells.
  u32 cellBytes() const;

  u8* cells = nullptr;  // character, attribute; rows top to bottom
  u16 size = 0;
  i16 left = 0, right = 0, top = 0, bottom = 0;
  u16 ok = 0;           // 1 if the cells were read from the screen

 private:
  TextBlock() = default;
};

}  // namespace zarn
