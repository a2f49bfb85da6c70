// The runtime's heap over an arena: blocks never overlap, keep their
// alignment and contents, and everything freed merges back into one block.
#include "platform/dos/runtime/Heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/dosruntime/RuntimeNames.h"

namespace zarn {
namespace rt {
namespace {

class RuntimeHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    arena_.assign(kArena, 0);
    heapReset();
    // An odd start: the region is trimmed to 8-byte bounds.
    heapAddRegion(arena_.data() + 3, kArena - 3);
  }
  void TearDown() override { heapReset(); }

  static constexpr size_t kArena = size_t(4) << 20;
  std::vector<unsigned char> arena_;
};

struct Live {
  unsigned char* p;
  size_t n;
  unsigned char fill;
};

TEST_F(RuntimeHeap, RandomUseKeepsBlocksApartAndMergesBack) {
  const size_t total = heapTotalBytes();
  ASSERT_EQ(total, heapFreeBytes());
  std::mt19937 rng(11);
  std::vector<Live> live;
  for (int step = 0; step < 20000; ++step) {
    if (live.empty() || rng() % 3 != 0) {
      size_t n = rng() % 4 == 0 ? rng() % 40000 : rng() % 600;
      size_t alignment = rng() % 8 == 0 ? size_t(1) << (4 + rng() % 13) : 8;  // up to 64 KB
      unsigned char* p = static_cast<unsigned char*>(
          alignment == 8 ? zrt_malloc(n) : zrt_aligned_alloc(alignment, n));
      if (!p) continue;  // the arena is full for now
      ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(p) % alignment);
      ASSERT_GE(p, arena_.data());
      ASSERT_LE(p + n, arena_.data() + kArena);
      unsigned char fill = (unsigned char)(rng() | 1);
      std::memset(p, fill, n);
      live.push_back({p, n, fill});
    } else {
      size_t i = rng() % live.size();
      for (size_t k = 0; k < live[i].n; ++k) ASSERT_EQ(live[i].fill, live[i].p[k]) << "block overwritten";
      zrt_free(live[i].p);
      live[i] = live.back();
      live.pop_back();
    }
  }
  for (const Live& b : live) {
    for (size_t k = 0; k < b.n; ++k) ASSERT_EQ(b.fill, b.p[k]) << "block overwritten";
    zrt_free(b.p);
  }
  EXPECT_EQ(total, heapFreeBytes());
  EXPECT_EQ(1u, heapFreeBlocks());
  EXPECT_EQ(total, heapLargestFree());
}

// Large blocks aligned to their own size: the bytes in front of each stay
// free for smaller requests, so only headers and tails too small for a
// request are lost.
TEST_F(RuntimeHeap, GapsInFrontOfAlignedBlocksStayUsable) {
  const size_t chunk = size_t(256) * 1024;
  void* small = zrt_malloc(100);
  ASSERT_NE(nullptr, small);
  std::vector<void*> chunks;
  while (void* c = zrt_aligned_alloc(chunk, chunk)) chunks.push_back(c);
  // Each takes a little more than its size, so every other boundary of the
  // 4 MiB arena starts one.
  EXPECT_GE(chunks.size(), 7u);
  std::vector<void*> fillers;
  while (void* f = zrt_malloc(1000)) fillers.push_back(f);
  // A 1000-byte request takes a block of 1008: what stays free is less than
  // one such block per gap.
  EXPECT_LT(heapFreeBytes(), 1008 * (chunks.size() + 2));
  EXPECT_GT(fillers.size(), 1000u);
  for (void* f : fillers) zrt_free(f);
  for (void* c : chunks) zrt_free(c);
  zrt_free(small);
  EXPECT_EQ(1u, heapFreeBlocks());
}

TEST_F(RuntimeHeap, ReallocCallocAndRefusals) {
  char* p = static_cast<char*>(zrt_malloc(10));
  ASSERT_NE(nullptr, p);
  std::memcpy(p, "0123456789", 10);
  char* q = static_cast<char*>(zrt_realloc(p, 5000));
  ASSERT_NE(nullptr, q);
  EXPECT_EQ(0, std::memcmp(q, "0123456789", 10));
  EXPECT_EQ(q, zrt_realloc(q, 100));  // shrinking stays in place
  unsigned char* z = static_cast<unsigned char*>(zrt_calloc(100, 7));
  ASSERT_NE(nullptr, z);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(0, z[i]);
  EXPECT_EQ(nullptr, zrt_calloc(SIZE_MAX / 2, 4));
  EXPECT_EQ(nullptr, zrt_malloc(SIZE_MAX - 4));
  EXPECT_EQ(nullptr, zrt_malloc(kArena));
  EXPECT_EQ(nullptr, zrt_aligned_alloc(24, 10));  // not a power of two
  zrt_free(nullptr);
  zrt_free(q);
  zrt_free(z);
  EXPECT_EQ(1u, heapFreeBlocks());
}

}  // namespace
}  // namespace rt
}  // namespace zarn
