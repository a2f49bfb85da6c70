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

// Adds [start, start + bytes) to the heap (trimmed to 8-byte bounds).
void heapAddRegion(void* start, size_t bytes);
// Forgets every region (the tests start each case from nothing).
void heapReset();

size_t heapTotalBytes();    // bytes in the regions
size_t heapFreeBytes();     // bytes in free blocks, headers included
size_t heapLargestFree();   // the largest free block, header included
size_t heapFreeBlocks();    // how many free blocks there are

}  // namespace rt
}  // namespace zarn
