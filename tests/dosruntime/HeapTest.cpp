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

// The heap grows a region at a time through its grower and gives back the
// regions that are wholly free; a region with one block still in use stays,
// and so do the free parts of a neighbour that touches a region given back.
namespace growing {
constexpr size_t kPiece = size_t(64) * 1024;
constexpr size_t kPieces = 16;
std::vector<unsigned char> pieces(kPieces * kPiece);
size_t nextPiece = 0;
std::vector<unsigned> given;

unsigned char* piece(size_t i) { return pieces.data() + i * kPiece; }

// Regions of whole pieces, one piece apart.
bool grow(size_t bytes) {
  size_t count = (bytes + kPiece - 1) / kPiece;
  if (nextPiece + count > kPieces) return false;
  heapAddRegion(piece(nextPiece), count * kPiece, (unsigned)nextPiece);
  nextPiece += count + 1;
  return true;
}
void give(void* start, size_t bytes, unsigned tag) {
  EXPECT_EQ(piece(tag), start);
  EXPECT_EQ(0u, bytes % kPiece);
  given.push_back(tag);
}
}  // namespace growing

TEST_F(RuntimeHeap, GrowsByRegionsAndGivesBackTheFreeOnes) {
  using namespace growing;
  heapReset();
  nextPiece = 0;
  given.clear();
  heapSetGrower(grow);
  void* small = zrt_malloc(1000);  // region 0: piece 0
  ASSERT_NE(nullptr, small);
  void* wide = zrt_malloc(2 * kPiece);  // region 2: pieces 2 to 4
  ASSERT_NE(nullptr, wide);
  EXPECT_EQ(2u, heapRegions());
  std::memset(wide, 7, 2 * kPiece);
  void* aligned = zrt_aligned_alloc(kPiece / 2, 100);  // room in piece 0
  ASSERT_NE(nullptr, aligned);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) % (kPiece / 2));
  EXPECT_EQ(2u, heapRegions());
  zrt_free(wide);
  heapReleaseFree(give);
  EXPECT_EQ(std::vector<unsigned>{2}, given) << "only the wide block's region was wholly free";
  EXPECT_EQ(kPiece, heapTotalBytes());
  void* again = zrt_malloc(2 * kPiece);  // a new region: pieces 6 to 8
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(piece(6) + 8, again);
  EXPECT_EQ(nullptr, zrt_malloc(8 * kPiece)) << "the grower has no more";
  zrt_free(small);
  zrt_free(aligned);
  zrt_free(again);
  heapReleaseFree(give);
  EXPECT_EQ((std::vector<unsigned>{2, 0, 6}), given);
  EXPECT_EQ(0u, heapRegions());
  EXPECT_EQ(0u, heapTotalBytes());
  EXPECT_EQ(0u, heapFreeBytes());
}

TEST_F(RuntimeHeap, TouchingRegionsGoBackOneByOne) {
  using namespace growing;
  heapReset();
  given.clear();
  heapAddRegion(piece(0), kPiece, 0);
  heapAddRegion(piece(1), kPiece, 1);  // its free block merges with piece 0's
  EXPECT_EQ(1u, heapFreeBlocks());
  void* p = zrt_malloc(100);
  ASSERT_NE(nullptr, p);
  ASSERT_LT(static_cast<unsigned char*>(p), piece(1));
  heapReleaseFree(give);
  EXPECT_EQ(std::vector<unsigned>{1}, given);
  void* q = zrt_malloc(kPiece - 200);  // what piece 0 has left is still free
  ASSERT_NE(nullptr, q);
  EXPECT_LE(static_cast<unsigned char*>(q) + kPiece - 200, piece(1));
  EXPECT_EQ(nullptr, zrt_malloc(1000));
  zrt_free(q);
  zrt_free(p);
  heapReleaseAll(give);
  EXPECT_EQ((std::vector<unsigned>{1, 0}), given);
  EXPECT_EQ(0u, heapRegions());
}

}  // namespace
}  // namespace rt
}  // namespace zarn
