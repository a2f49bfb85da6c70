#include "core/Memory.h"

#include <cstdlib>

namespace zarn {

namespace {
// Each block carries its size in front, so the budget can be given back on
// free. The payload is aligned to 8 bytes, enough for every type the
// interpreter keeps on its heap (pointers, 64-bit and 32-bit numbers).
constexpr size_t kHeader = 8;

// Small blocks are recycled through free lists, one per 8-byte size class:
// the interpreter allocates and frees many short texts and values per
// statement. Sanitizer builds hand every block to malloc so that misuse is
// still caught.
constexpr bool kPooling = kMemoryPooling;
constexpr size_t kClassStep = 8;
constexpr size_t kPooledMax = 512;
constexpr size_t kClasses = kPooledMax / kClassStep;
struct FreeBlock {
  FreeBlock* next;
};
FreeBlock* gFree[kClasses + 1] = {};

// The size class of a payload of n bytes: its block, header included, is
// class * kClassStep bytes.
size_t classOf(size_t n) { return (n + kHeader + kClassStep - 1) / kClassStep; }

// Pooled blocks are carved from chunks, never given back: a script that
// builds a big array makes many small blocks, and a block of a chunk costs
// neither a call of malloc nor its bookkeeping bytes. The first chunk is
// small, so a small script stays small; the others are large.
constexpr size_t kFirstChunk = size_t(64) * 1024;
char* gChunkNext = nullptr;
char* gChunkEnd = nullptr;
size_t gChunkSize = 0;
size_t gLargeChunk = size_t(2) * 1024 * 1024;

void* carve(size_t bytes) {
  if ((size_t)(gChunkEnd - gChunkNext) < bytes) {
    size_t size = gChunkSize == 0 ? kFirstChunk : gLargeChunk;
    if (size > gLargeChunk) size = gLargeChunk;
    char* chunk = static_cast<char*>(std::malloc(size));
    if (!chunk) return nullptr;
    // The rest of the old chunk is left unused: less than one block.
    gChunkSize = size;
    gChunkNext = chunk;
    gChunkEnd = chunk + size;
  }
  void* block = gChunkNext;
  gChunkNext += bytes;
  return block;
}
}  // namespace

void memSetLargeChunk(size_t bytes) { gLargeChunk = bytes; }

namespace {
size_t gBudget = size_t(256) * 1024 * 1024;
size_t gInUse = 0;
u64 gCount = 0;
u64 gFailAt = 0;
bool gFailAfter = false;
bool gInjected = false;
}  // namespace

void* memAlloc(size_t n) {
  ++gCount;
  if (gFailAt != 0 && (gCount == gFailAt || (gFailAfter && gCount > gFailAt))) {
    gInjected = true;
    return nullptr;
  }
  if (n == 0) n = 1;
  if (n > gBudget || gInUse > gBudget - n) return nullptr;
  void* raw;
  if (kPooling && n + kHeader <= kPooledMax) {
    size_t c = classOf(n);
    if (gFree[c]) {
      raw = gFree[c];
      gFree[c] = gFree[c]->next;
    } else {
      raw = carve(c * kClassStep);
    }
  } else {
    raw = std::malloc(n + kHeader);
  }
  if (!raw) return nullptr;
  *static_cast<size_t*>(raw) = n;
  gInUse += n;
  return static_cast<char*>(raw) + kHeader;
}

void memFree(void* p) {
  if (!p) return;
  char* raw = static_cast<char*>(p) - kHeader;
  size_t n = *reinterpret_cast<size_t*>(raw);
  gInUse -= n;
  if (kPooling && n + kHeader <= kPooledMax) {
    FreeBlock* b = reinterpret_cast<FreeBlock*>(raw);
    size_t c = classOf(n);
    b->next = gFree[c];
    gFree[c] = b;
    return;
  }
  std::free(raw);
}

void memSetBudget(size_t bytes) { gBudget = bytes; }
size_t memBudget() { return gBudget; }
size_t memInUse() { return gInUse; }
u64 memAllocCount() { return gCount; }

void memFailAt(u64 n, bool andAfter) {
  gFailAt = n;
  gFailAfter = andAfter;
  gInjected = false;
}

bool memFailureInjected() { return gInjected; }

}  // namespace zarn
