// The runtime's heap: malloc and its companions over memory regions the
// platform hands in (an extended-memory block, or conventional memory).
//
// Free blocks sit in one list ordered by address and merge with their
// neighbours when freed, so memory given back forms large blocks again; a
// request takes the first block that holds it. An aligned request takes its
// aligned place inside a free block and gives the bytes in front of it back
// to the list, so large aligned chunks waste nothing but a header.
#pragma once
#include <cstddef>

namespace zarn {
namespace rt {

// Adds [start, start + bytes) to the heap (trimmed to 8-byte bounds), with
// the tag the platform knows it by (an XMS handle). False when the heap
// keeps no more regions (kMaxRegions) or the region is too small.
constexpr size_t kMaxRegions = 64;
bool heapAddRegion(void* start, size_t bytes, unsigned tag = 0);
// Forgets every region and the grower (the tests start each case from
// nothing).
void heapReset();

// When no free block holds a request, the grower is asked for a region with
// room for `bytes` (one block, its header included); it adds it with
// heapAddRegion and says whether it did, and the request is tried again.
void heapSetGrower(bool (*grow)(size_t bytes));

// Takes every region that is wholly free out of the heap and hands it to
// give(start, bytes, tag), where the platform gives it back.
void heapReleaseFree(void (*give)(void* start, size_t bytes, unsigned tag));
// Hands every region to give (wholly free or not) and forgets them: the end.
void heapReleaseAll(void (*give)(void* start, size_t bytes, unsigned tag));
size_t heapRegions();       // the regions the heap holds

size_t heapTotalBytes();    // bytes in the regions
size_t heapFreeBytes();     // bytes in free blocks, headers included
size_t heapLargestFree();   // the largest free block, header included
size_t heapFreeBlocks();    // how many free blocks there are

}  // namespace rt
}  // namespace zarn
