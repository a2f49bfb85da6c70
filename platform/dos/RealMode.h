// The way from the 32-bit program to DOS, the BIOS and the XMS driver.
//
// The runner (runner/Runner.S) drops to real mode for each call and comes
// back with the registers as the call left them. Memory is addressed from
// the load address of the image: a pointer is (linear address - base), so
// the image, conventional memory and extended memory are all reachable.
// DOS sees buffers by segment and offset, so they must lie below 1 MB: the
// transfer buffer, inside the image, carries what lies elsewhere.
#pragma once
#include "core/Types.h"

namespace zarn {
namespace dos {

struct __attribute__((packed)) RealRegs {
  u32 eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
  u16 ds = 0, es = 0, flags = 0;

  u16 ax() const { return (u16)eax; }
  bool carry() const { return (flags & 1) != 0; }
};

// What real_call does besides INT n (0..255).
constexpr int kXmsCall = 0x100;     // a far call of the XMS driver's entry
constexpr int kEndProgram = 0x102;  // INT 1Bh put back, then INT 21h (AH = 4Ch)

extern "C" void real_call(int what, RealRegs* regs);
extern "C" u32 image_base;
extern "C" u16 psp_segment;
extern "C" u16 memory_top_segment;
extern "C" u32 xms_entry;          // the XMS driver's entry; 0 without one
extern "C" u16 extended_kb;        // without XMS: extended memory (INT 15h AH=88h)
// What the runner's INT 15h hook tells a child without XMS: the memory
// below the shell's part (AH=88h kilobytes; E801h kilobytes to 16 MB and
// 64 KB blocks above).
extern "C" u16 hook_88_kb, hook_e801_kb, hook_e801_blocks;
extern "C" volatile u8 break_flag;  // set by the INT 23h and INT 1Bh handlers

inline void* fromLinear(u32 linear) { return reinterpret_cast<void*>((uintptr_t)(linear - image_base)); }
inline u32 toLinear(const void* p) { return (u32)reinterpret_cast<uintptr_t>(p) + image_base; }
inline u16 segmentOf(const void* p) { return (u16)(toLinear(p) >> 4); }
inline u16 offsetOf(const void* p) { return (u16)(toLinear(p) & 15); }

// real_call, after which a break that DOS or the BIOS reported meanwhile is
// turned into breakPending, unless breaks are dropped.
void callReal(int what, RealRegs& regs);
// While true, breaks are dropped: a child program owns the keyboard.
void dropBreaks(bool drop);

// Conventional memory for the buffers DOS reads and writes: 16 KB inside
// the image, one segment with the buffer at a small offset.
constexpr size_t kTransferSize = 16384;
char* transferBuffer();
inline u16 transferSegment() { return segmentOf(transferBuffer()); }
inline u16 transferOffset(size_t at = 0) { return (u16)(offsetOf(transferBuffer()) + at); }

// DOS's disk transfer area, where find-first and find-next (4Eh, 4Fh) put
// what they find: the last 256 bytes of the transfer buffer. findArea()
// points DOS at it the first time; EXEC points DOS at the child's own, so
// after one findAreaMoved() has the next findArea() point it back.
char* findArea();
void findAreaMoved();

// INT 21h with AX..DX as given and DS = ES = the transfer buffer's segment.
RealRegs dosCall(u32 ax, u32 bx = 0, u32 cx = 0, u32 dx = 0);
// The XMS driver with AX and DX as given; returns AX (1: done), the
// registers in *out when asked.
u16 xmsCall(u32 ax, u32 dx, RealRegs* out = nullptr);
// INT 21h with a zero-terminated text (a path) copied to the transfer
// buffer at `at`, DS:DX pointing at it. A path that does not fit, or that
// holds a name of more than 255 characters, is not given to DOS (which
// would cut the name to 8.3 and act on that one): false, and `out` as a
// failed call with kPathTooLong in AX.
bool dosPathCall(u32 ax, const char* path, RealRegs& out, u32 cx = 0, size_t at = 0);
// dosPathCall's error for a path it did not give to DOS; not one of DOS's
// codes. Scripts see it as "too long" (63), as the host reports such names.
constexpr u16 kPathTooLong = 0x100;

// The system error number scripts see for a DOS error code.
int systemErrorFromDos(int dosError);

}  // namespace dos
}  // namespace zarn
