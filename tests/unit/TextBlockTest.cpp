/*
 * Checks how a TextBlock is sized from its rectangle, that copies share no buffer, and that a
 * failed allocation leaks nothing. make leaves ok at 0, so sampleBlock fills the cells and sets
 * it. A test deletes its blocks itself unless a Variable has taken them over.
 */
#include "builtins/TextBlock.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/Memory.h"
#include "core/Variable.h"

namespace zarn {
namespace {

TextBlock* sampleBlock() {
  // Both edges are included: (5 - 3 + 1) x (3 - 2 + 1) = 6 cells of 2 bytes, 12 bytes in all.
  TextBlock* b = TextBlock::make(3, 2, 5, 3);  // 3 x 2 cells
  // Byte i holds i + 1, so the tests can expect 6 in cells[5] and 12 in cells[11].
  for (u16 i = 0; i < b->size; ++i) b->cells[i] = (u8)(i + 1);
  b->ok = 1;
  return b;
}

TEST(TextBlockTest, MakeSizesTheBufferForTheRectangle) {
  TextBlock* b = TextBlock::make(3, 2, 5, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->kind(), Attachment::kTextBlock);
  EXPECT_EQ(b->size, 12);
  EXPECT_EQ(b->cellBytes(), 12u);
  EXPECT_EQ(b->ok, 0);
  delete b;

  // 256 x 128 cells need 65536 bytes: the 16-bit size wraps to 0, and
  // cellBytes still tells the truth, so nobody copies into the short buffer.
  b = TextBlock::make(1, 1, 256, 128);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->size, 0);
  EXPECT_EQ(b->cellBytes(), 65536u);
  delete b;

  // 65536 x 65536 cells need 2^33 bytes, more than 32 bits hold, so cellBytes stops at its largest
  // value instead of wrapping.
  b = TextBlock::make(-32768, -32768, 32767, 32767);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->cellBytes(), 0xFFFFFFFFu);
  delete b;
}

TEST(TextBlockTest, CloneIsAnIndependentCopy) {
  TextBlock* b = sampleBlock();
  TextBlock* c = static_cast<TextBlock*>(b->clone());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind(), Attachment::kTextBlock);
  EXPECT_EQ(c->left, 3);
  EXPECT_EQ(c->top, 2);
  EXPECT_EQ(c->right, 5);
  EXPECT_EQ(c->bottom, 3);
  EXPECT_EQ(c->size, 12);
  EXPECT_EQ(c->ok, 1);
  ASSERT_NE(c->cells, b->cells);
  EXPECT_EQ(std::memcmp(c->cells, b->cells, 12), 0);
  b->cells[0] = 99;
  EXPECT_EQ(c->cells[0], 1);
  delete b;
  EXPECT_EQ(c->cells[11], 12);
  delete c;
}

TEST(TextBlockTest, CopiedVariablesCarryTheirOwnBlock) {
  Variable a, b;
  a.setInt(1);
  // Attached after setInt, because setting a number drops the attachment.
  a.setAttachment(sampleBlock());
  b.copyFrom(a);
  ASSERT_NE(b.attachment(), nullptr);
  ASSERT_NE(b.attachment(), a.attachment());
  a.setInt(0);  // frees a's block
  EXPECT_EQ(a.attachment(), nullptr);
  const TextBlock* kept = static_cast<const TextBlock*>(b.attachment());
  EXPECT_EQ(kept->cells[5], 6);
}

TEST(TextBlockTest, NoMemoryGivesNullAndLeavesNothingBehind) {
  TextBlock* b = sampleBlock();
  for (u64 k = 1; k <= 2; ++k) {  // the object, then its buffer
    SCOPED_TRACE(k);
    size_t before = memInUse();
    memFailAt(memAllocCount() + k);
    Attachment* c = b->clone();
    bool injected = memFailureInjected();
    memFailAt(0);
    EXPECT_TRUE(injected);
    EXPECT_EQ(c, nullptr);
    // With k = 2 the object already exists when its buffer fails, so it must be freed again.
    EXPECT_EQ(memInUse(), before);

    memFailAt(memAllocCount() + k);
    TextBlock* m = TextBlock::make(1, 1, 2, 2);
    memFailAt(0);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(memInUse(), before);
  }
  delete b;
}

}  // namespace
}  // namespace zarn
