#include "platform/dos/runtime/Heap.h"

#include <cstdint>

#include "platform/dos/runtime/RuntimeName.h"

extern "C" void* ZARN_RT(memcpy)(void*, const void*, size_t);
extern "C" void* ZARN_RT(memset)(void*, int, size_t);

namespace zarn {
namespace rt {

namespace {

// Every block starts with its size (header included, a multiple of 8); an
// allocated block's payload follows the 8-byte header.
constexpr size_t kHeader = 8;
constexpr size_t kMinBlock = 16;

struct FreeBlock {
  size_t size;
  FreeBlock* next;
};
static_assert(sizeof(FreeBlock) <= kMinBlock, "a free block fits in the smallest block");

FreeBlock* gFree = nullptr;  // ordered by address
size_t gTotal = 0;

struct Region {
  uintptr_t from, to;
  unsigned tag;
};
Region gRegions[kMaxRegions];
size_t gRegionCount = 0;
bool (*gGrow)(size_t) = nullptr;

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
size_t& sizeOf(void* block) { return *static_cast<size_t*>(block); }

// Puts a block into the list at its place and merges it with the blocks on
// either side that touch it.
void insertFree(void* start, size_t size) {
  FreeBlock* block = static_cast<FreeBlock*>(start);
  block->size = size;
  FreeBlock* previous = nullptr;
  FreeBlock* next = gFree;
  while (next && address(next) < address(block)) {
    previous = next;
    next = next->next;
  }
  block->next = next;
  if (next && address(block) + block->size == address(next)) {
    block->size += next->size;
    block->next = next->next;
  }
  if (previous && address(previous) + previous->size == address(block)) {
    previous->size += block->size;
    previous->next = block->next;
  } else if (previous) {
    previous->next = block;
  } else {
    gFree = block;
  }
}

// The block size for a payload of n bytes; 0 when n is beyond any block.
size_t blockSize(size_t n) {
  if (n > SIZE_MAX / 2) return 0;
  size_t size = (n + kHeader + 7) & ~(size_t)7;
  return size < kMinBlock ? kMinBlock : size;
}

// Takes `size` bytes at the start of `block`, which `link` points at, the
// rest staying free when it can make a block.
void* takeFront(FreeBlock** link, FreeBlock* block, size_t size) {
  size_t rest = block->size - size;
  if (rest >= kMinBlock) {
    FreeBlock* tail = reinterpret_cast<FreeBlock*>(address(block) + size);
    tail->size = rest;
    tail->next = block->next;
    *link = tail;
  } else {
    size = block->size;
    *link = block->next;
  }
  sizeOf(block) = size;
  return reinterpret_cast<char*>(block) + kHeader;
}

void* allocate(size_t n, size_t alignment) {
  size_t size = blockSize(n);
  if (size == 0) return nullptr;
  for (FreeBlock** link = &gFree; *link; link = &(*link)->next) {
    FreeBlock* block = *link;
    if (block->size < size) continue;
    uintptr_t start = address(block);
    uintptr_t payload = start + kHeader;
    if (alignment > kHeader) {
      payload = (payload + alignment - 1) & ~(uintptr_t)(alignment - 1);
      // The bytes in front must form a free block of their own, or be none.
      while (payload - kHeader - start != 0 && payload - kHeader - start < kMinBlock) payload += alignment;
    }
    uintptr_t blockStart = payload - kHeader;
    if (blockStart + size > start + block->size || blockStart + size < blockStart) continue;
    if (blockStart == start) return takeFront(link, block, size);
    // Split off the front: it stays in the list in the block's place.
    size_t front = blockStart - start;
    FreeBlock* rest = reinterpret_cast<FreeBlock*>(blockStart);
    rest->size = block->size - front;
    rest->next = block->next;
    block->size = front;
    block->next = rest;
    return takeFront(&block->next, rest, size);
  }
  return nullptr;
}

// allocate, and when nothing holds the request, once more after the grower
// has added a region with room for it at any alignment.
void* allocateGrowing(size_t n, size_t alignment) {
  void* p = allocate(n, alignment);
  if (p || !gGrow) return p;
  size_t size = blockSize(n);
  if (size == 0 || size > SIZE_MAX - alignment - kMinBlock) return nullptr;
  size_t room = alignment > kHeader ? size + alignment + kMinBlock : size;
  return gGrow(room) ? allocate(n, alignment) : nullptr;
}

}  // namespace

bool heapAddRegion(void* start, size_t bytes, unsigned tag) {
  uintptr_t from = (address(start) + 7) & ~(uintptr_t)7;
  uintptr_t to = (address(start) + bytes) & ~(uintptr_t)7;
  if (to <= from || to - from < kMinBlock || gRegionCount == kMaxRegions) return false;
  gRegions[gRegionCount++] = {from, to, tag};
  gTotal += to - from;
  insertFree(reinterpret_cast<void*>(from), to - from);
  return true;
}

void heapReset() {
  gFree = nullptr;
  gTotal = 0;
  gRegionCount = 0;
  gGrow = nullptr;
}

void heapSetGrower(bool (*grow)(size_t bytes)) { gGrow = grow; }

// A region is wholly free when one free block covers it: regions that touch
// merge their free blocks, so that block may reach into its neighbours,
// whose parts stay free.
void heapReleaseFree(void (*give)(void* start, size_t bytes, unsigned tag)) {
  for (size_t r = 0; r < gRegionCount;) {
    Region region = gRegions[r];
    FreeBlock** link = &gFree;
    while (*link && address(*link) + (*link)->size < region.to) link = &(*link)->next;
    FreeBlock* block = *link;
    size_t before = block ? region.from - address(block) : 0;
    size_t after = block ? address(block) + block->size - region.to : 0;
    bool covered = block && address(block) <= region.from;
    if (!covered || (before != 0 && before < kMinBlock) || (after != 0 && after < kMinBlock)) {
      ++r;
      continue;
    }
    *link = block->next;
    if (before != 0) insertFree(block, before);
    if (after != 0) insertFree(reinterpret_cast<void*>(region.to), after);
    gTotal -= region.to - region.from;
    gRegions[r] = gRegions[--gRegionCount];
    give(reinterpret_cast<void*>(region.from), region.to - region.from, region.tag);
  }
}

void heapReleaseAll(void (*give)(void* start, size_t bytes, unsigned tag)) {
  size_t count = gRegionCount;
  gRegionCount = 0;
  gFree = nullptr;
  gTotal = 0;
  for (size_t r = 0; r < count; ++r) {
    give(reinterpret_cast<void*>(gRegions[r].from), gRegions[r].to - gRegions[r].from, gRegions[r].tag);
  }
}

size_t heapRegions() { return gRegionCount; }

size_t heapTotalBytes() { return gTotal; }

size_t heapFreeBytes() {
  size_t sum = 0;
  for (FreeBlock* b = gFree; b; b = b->next) sum += b->size;
  return sum;
}

size_t heapLargestFree() {
  size_t largest = 0;
  for (FreeBlock* b = gFree; b; b = b->next) {
    if (b->size > largest) largest = b->size;
  }
  return largest;
}

size_t heapFreeBlocks() {
  size_t count = 0;
  for (FreeBlock* b = gFree; b; b = b->next) ++count;
  return count;
}

}  // namespace rt
}  // namespace zarn

using namespace zarn::rt;

extern "C" {

void* ZARN_RT(malloc)(size_t n) { return allocateGrowing(n, kHeader); }

void* ZARN_RT(aligned_alloc)(size_t alignment, size_t n) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
  return allocateGrowing(n, alignment);
}

void ZARN_RT(free)(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  insertFree(block, sizeOf(block));
}

void* ZARN_RT(calloc)(size_t count, size_t each) {
  if (each != 0 && count > SIZE_MAX / each) return nullptr;
  void* p = ZARN_RT(malloc)(count * each);
  if (p) ZARN_RT(memset)(p, 0, count * each);
  return p;
}

void* ZARN_RT(realloc)(void* p, size_t n) {
  if (!p) return ZARN_RT(malloc)(n);
  size_t had = sizeOf(static_cast<char*>(p) - kHeader) - kHeader;
  if (n <= had) return p;
  void* q = ZARN_RT(malloc)(n);
  if (!q) return nullptr;
  ZARN_RT(memcpy)(q, p, had);
  ZARN_RT(free)(p);
  return q;
}

}  // extern "C"
