#include "platform/dos/DosPrograms.h"

#include <cstring>

#include "core/EnvBlock.h"
#include "core/Memory.h"
#include "platform/dos/DosMachine.h"
#include "platform/dos/RealMode.h"

namespace zarn {
namespace dos {

namespace {

// The swap-out executor's fields in the runner's resident part
// (runner/Runner.S), and the end of that part.
extern "C" {
extern u8 swap_out_move[16], swap_in_move[16], swap_block[14], swap_fcbs[74];
extern u16 swap_resident_paragraphs, swap_full_paragraphs, swap_status, swap_result;
extern char swap_path[128], swap_tail[130];
extern char __resident_end[], __memory_end[];
}

constexpr int kSwapExec = 0x103;

struct __attribute__((packed)) ExecBlock {
  u16 environment;
  u16 tailOffset, tailSegment;
  u16 fcb1Offset, fcb1Segment;
  u16 fcb2Offset, fcb2Segment;
};

struct __attribute__((packed)) XmsMove {
  u32 length;
  u16 sourceHandle;
  u32 sourceOffset;  // segment:offset when the handle is 0
  u16 targetHandle;
  u32 targetOffset;
};

// Without XMS: linear addresses for the BIOS block move.
struct __attribute__((packed)) RawMove {
  u32 source;
  u32 target;
  u32 length;
};

// The smallest shell memory block a swap is tried for (85 KB).
constexpr u16 kMinimumBlockParagraphs = 5461;

u32 farPointer(const void* p) { return ((u32)segmentOf(p) << 16) | offsetOf(p); }

// While the child runs, the shell's image above the runner's resident part
// (its code, data and stack; the heap is in XMS already) sits in an XMS
// block, and the DOS block keeps only the resident part: the child gets
// nearly all of conventional memory. The real-mode part does the moves,
// the shrinking and growing and the EXEC (runner/Runner.S, swap_exec).
class DosPrograms final : public ProgramStarter, public HeapObject {
 public:
  ProgramResult start(const char* path, const char* tail, EnvBlock& env, ChildHandover& handover) override {
    ProgramResult result;
    size_t pathLength = std::strlen(path);
    size_t tailLength = std::strlen(tail);
    if (pathLength >= sizeof swap_path) {
      result.errorValue = kExecNotFound;
      return result;
    }
    if (tailLength > (size_t)kMaxCommandTail) tailLength = kMaxCommandTail;

    // A shell block this small cannot be worth a swap.
    if ((u16)(memory_top_segment - psp_segment) < kMinimumBlockParagraphs) {
      result.errorValue = kExecNoMemory;
      return result;
    }
    u32 start = toLinear(__resident_end), end = toLinear(__memory_end);
    u32 length = (end - start + 1) & ~1u;  // both kinds of move copy words
    u16 handle = 0;
    if (xms_entry != 0) {
      releaseFreeExtendedMemory();  // the child gets what the heap does not use
      RealRegs r;
      if (xmsCall(0x0900, (length + 1023) / 1024, &r) != 1) {
        result.errorValue = kExecNoMemory;  // no room to swap to: the child cannot get the memory
        return result;
      }
      handle = (u16)r.edx;
      XmsMove out = {length, 0, farPointer(__resident_end), handle, 0};
      XmsMove in = {length, handle, 0, 0, farPointer(__resident_end)};
      std::memcpy(swap_out_move, &out, sizeof out);
      std::memcpy(swap_in_move, &in, sizeof in);
    } else {
      RawSwapArea area = rawSwapArea();
      if (area.bytes < length) {
        result.errorValue = kExecNoMemory;
        return result;
      }
      RawMove out = {start, area.linear, length};
      RawMove in = {area.linear, start, length};
      std::memcpy(swap_out_move, &out, sizeof out);
      std::memcpy(swap_in_move, &in, sizeof in);
    }
    swap_resident_paragraphs = (u16)((start - ((u32)psp_segment << 4) + 15) >> 4);
    swap_full_paragraphs = (u16)((end - ((u32)psp_segment << 4) + 15) >> 4);
    std::memcpy(swap_path, path, pathLength + 1);
    // The tail as DOS keeps it: its length, the characters, a carriage return.
    swap_tail[0] = (char)tailLength;
    std::memcpy(swap_tail + 1, tail, tailLength);
    swap_tail[1 + tailLength] = '\r';
    for (size_t f = 0; f < 2; ++f) {
      u8* fcb = swap_fcbs + f * 37;
      std::memset(fcb, 0, 37);
      std::memset(fcb + 1, ' ', 11);
    }
    ExecBlock block;
    // The environment area starts a DOS memory block: offset 0 of its segment.
    block.environment = segmentOf(env.base());
    block.tailSegment = segmentOf(swap_tail);
    block.tailOffset = offsetOf(swap_tail);
    block.fcb1Segment = segmentOf(swap_fcbs);
    block.fcb1Offset = offsetOf(swap_fcbs);
    block.fcb2Segment = segmentOf(swap_fcbs + 37);
    block.fcb2Offset = offsetOf(swap_fcbs + 37);
    std::memcpy(swap_block, &block, sizeof block);

    // The child may change DOS's allocation strategy and the link of the
    // upper memory blocks; the shell gets them back as they were.
    u16 strategy = dosCall(0x5800).ax();
    u16 upperLink = dosCall(0x5802).ax() & 0xFF;
    handover.beforeChild();
    RealRegs exec;
    callReal(kSwapExec, exec);
    findAreaMoved();
    RealRegs code;
    if (swap_status == 0) code = dosCall(0x4D00);
    dosCall(0x5801, strategy);
    dosCall(0x5803, upperLink);
    handover.afterChild();
    if (handle != 0) xmsCall(0x0A00, handle);

    if (swap_status == 2) {
      result.errorValue = swap_result;
      return result;
    }
    if (swap_status != 0) {
      result.errorValue = kExecNoMemory;
      return result;
    }
    result.started = true;
    result.returnCode = code.ax();  // termination type in the high byte
    return result;
  }
};

}  // namespace

ProgramStarter* createDosPrograms() { return new DosPrograms; }

}  // namespace dos
}  // namespace zarn
