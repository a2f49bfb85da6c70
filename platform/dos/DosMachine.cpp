#include "platform/dos/DosMachine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "core/ProcessState.h"
#include "platform/Console.h"
#include "platform/HostEnvironment.h"
#include "platform/PeriodicPoll.h"
#include "platform/Platform.h"
#include "platform/Signals.h"
#include "platform/Stack.h"
#include "platform/StackMeasure.h"
#include "platform/dos/DosClock.h"
#include "platform/dos/DosConsole.h"
#include "platform/dos/DosFileSystem.h"
#include "platform/dos/DosKeyboard.h"
#include "platform/dos/DosPrograms.h"
#include "platform/dos/RealMode.h"
#include "platform/dos/runtime/Heap.h"

extern "C" char __memory_end[];
extern "C" char __resident_end[];

namespace zarn {

// ---- Breaks ---------------------------------------------------------------

// The runner installed the INT 23h, 1Bh and 24h handlers before anything ran.
void installSignalHandlers() {}

// A child program inherits the break handlers; a break while it runs is the
// child's, and what of it reaches the shell is dropped.
void setBreaksIgnored(bool ignored) { dos::dropBreaks(ignored); }

// ---- The periodic poll ------------------------------------------------------

// Interrupts stay off while the interpreter computes: every 256 statements a
// moment in real mode lets the clock tick and the keyboard fill its buffer,
// and once a tick the screen catches up with the virtual screen. That moment
// is a DOS call, "is input waiting" (INT 21h AH=0Bh), for DOS looks for a
// ^C in the keyboard buffer there and raises INT 23h: Ctrl-C stops a script
// whose loop makes no DOS call. Where a script reads keys (getkey, getstr)
// the keyboard is read through the BIOS, and a ^C stays the key 3.
volatile int periodicPollDue = 1;

namespace {
constexpr u32 kBiosTickCount = 0x46C;
u32 gPolls = 0;
u32 gShownTick = 0;
}  // namespace

void servicePeriodicPoll() {
  if ((++gPolls & 255) != 0) return;
  dos::RealRegs r;
  r.eax = 0x0B00;
  dos::callReal(0x21, r);
  u32 tick = *static_cast<volatile u32*>(dos::fromLinear(kBiosTickCount));
  if (tick != gShownTick) {
    gShownTick = tick;
    dos::refreshDosConsole();
  }
}

// ---- The interpreter's stack ------------------------------------------------

// The runner's own stack (in conventional memory) at first; the interpreter
// runs on a block of the heap, in extended memory, whose size is the budget
// and a margin for the runtime's calls at the deepest point: 3 MB, or a
// quarter of a heap smaller than 12 MB.
namespace {
constexpr size_t kFullStack = size_t(3) << 20;
constexpr size_t kStackMargin = size_t(16) * 1024;
constexpr size_t kScriptReserve = size_t(16) * 1024;
size_t gInterpreterStack = kFullStack;
const char* gStackBase = nullptr;
size_t gStackBudget = kFullStack - kStackMargin;
}  // namespace

void stackSetBase() { gStackBase = stackFrameAddress(); }
void stackSetBudget(size_t bytes) { gStackBudget = bytes; }
size_t stackBudget() { return gStackBudget; }
size_t stackScriptReserve() { return kScriptReserve; }
u32 callDepthLimit() { return 12000; }

size_t stackRemaining() { return stackLeft(gStackBase, gStackBudget); }

namespace {
struct StackJob {
  int (*fn)(void*);
  void* arg;
  int result;
};

int runJob(StackJob* job) {
  stackSetBase();
  job->result = job->fn(job->arg);
  return job->result;
}
}  // namespace

int runOnInterpreterStack(int (*fn)(void*), void* arg) {
  StackJob job{fn, arg, 0};
  char* block = static_cast<char*>(std::malloc(gInterpreterStack));
  if (!block) {
    // No room for it: the runner's stack, with a budget that fits it.
    gStackBudget = size_t(16) * 1024;
    return runJob(&job);
  }
  gStackBudget = gInterpreterStack - kStackMargin;
  char* top = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(block) + gInterpreterStack) & ~uintptr_t(15));
  asm volatile(
      "movl %%esp, %%ebx\n\t"
      "movl %[top], %%esp\n\t"
      "pushl %%ebx\n\t"
      "subl $12, %%esp\n\t"
      "pushl %[job]\n\t"
      "call %P[run]\n\t"
      "addl $16, %%esp\n\t"
      "popl %%esp\n\t"
      :
      : [top] "S"(top), [job] "D"(&job), [run] "i"(runJob)
      : "eax", "ebx", "ecx", "edx", "memory", "cc");
  std::free(block);
  return job.result;
}

// ---- The environment -------------------------------------------------------

// The process's own environment: the segment at offset 2Ch of the PSP; its
// size is that of the memory block holding it (the word at offset 3 of the
// memory control block in the paragraph before).
EnvironmentArea environmentArea() {
  u32 psp = (u32)dos::psp_segment << 4;
  u16 segment = *static_cast<volatile u16*>(dos::fromLinear(psp + 0x2C));
  if (segment == 0) {  // no environment at all: an empty one that cannot grow
    static u8 none[1] = {0};
    return {none, 1};
  }
  u32 start = (u32)segment << 4;
  u16 paragraphs = *static_cast<volatile u16*>(dos::fromLinear(start - 16 + 3));
  u32 bytes = (u32)paragraphs * 16;
  return {static_cast<u8*>(dos::fromLinear(start)), (u16)(bytes > 32768 ? 32768 : bytes)};
}

namespace dos {

namespace {

MachineFigures gFigures = {};

// The heap takes extended memory from the XMS driver as scripts need it, a
// block at a time: 1 MB, the request if larger, or half of what it holds
// already, whichever is largest (few blocks, for the driver has few
// handles). Before a child program starts, every block that is wholly free
// again goes back to the driver, so the child gets all the XMS memory the
// shell does not use. In all it takes at most 32 MB, and it leaves a
// megabyte for children while a script holds its values when there is more
// than 4 MB, and always room for the image while a child runs (the
// swap-out, DosPrograms.cpp).
constexpr u32 kHeapMaxKb = 32 * 1024;
constexpr u32 kLeftToChildrenKb = 1024;
constexpr u32 kHeapBlockKb = 1024;
u32 gHeapHeldKb = 0;
u32 gHeapLimitKb = 0;
u32 gImageKb = 0;

u32 largestFreeXmsKb() {
  RealRegs r;
  xmsCall(0x0800, 0, &r);
  return r.ax();
}

bool growXmsHeap(size_t bytes) {
  u32 needKb = (u32)((bytes + 1023) / 1024) + 1;
  if (bytes > (size_t)kHeapMaxKb * 1024 || gHeapHeldKb + needKb > gHeapLimitKb) return false;
  u32 kb = needKb > kHeapBlockKb ? needKb : kHeapBlockKb;
  if (kb < gHeapHeldKb / 2) kb = gHeapHeldKb / 2;
  if (kb > gHeapLimitKb - gHeapHeldKb) kb = gHeapLimitKb - gHeapHeldKb;
  u32 largest = largestFreeXmsKb();
  if (largest < gImageKb + needKb) return false;
  if (kb > largest - gImageKb) kb = largest - gImageKb;
  RealRegs r;
  if (xmsCall(0x0900, kb, &r) != 1) return false;
  u16 handle = (u16)r.edx;
  if (xmsCall(0x0C00, handle, &r) != 1) {  // lock: the block's physical address
    xmsCall(0x0A00, handle);
    return false;
  }
  u32 physical = ((r.edx & 0xFFFF) << 16) | (r.ebx & 0xFFFF);
  if (!rt::heapAddRegion(fromLinear(physical), (size_t)kb * 1024, handle)) {
    xmsCall(0x0D00, handle);
    xmsCall(0x0A00, handle);
    return false;
  }
  gHeapHeldKb += kb;
  return true;
}

void giveXmsBlock(void*, size_t bytes, unsigned handle) {
  xmsCall(0x0D00, handle);  // unlock
  xmsCall(0x0A00, handle);  // free
  gHeapHeldKb -= (u32)(bytes / 1024);
}

// The most the heap may take: what is free now, less what stays for
// children, up to 32 MB; at least a megabyte.
bool planExtendedHeap() {
  u32 kb = largestFreeXmsKb();
  gImageKb = (toLinear(__memory_end) - toLinear(__resident_end) + 1023) / 1024 + 4;
  u32 left = kb > 4 * kLeftToChildrenKb ? kLeftToChildrenKb : gImageKb;
  kb = kb > left ? kb - left : 0;
  if (kb > kHeapMaxKb) kb = kHeapMaxKb;
  if (kb < 1024) return false;
  gHeapLimitKb = kb;
  gFigures.heapBytes = kb * 1024;
  rt::heapSetGrower(growXmsHeap);
  return true;
}

// Without an XMS driver: the top of the extended memory the BIOS reports
// (INT 15h AH=88h, read by the runner) is the shell's part: the area the
// image goes to while a child runs, then the heap. Children are told of
// the memory below it only (the runner's INT 15h hook).
RawSwapArea gRawSwap = {};

bool takeRawHeap() {
  constexpr u32 kMegabyte = u32(1) << 20;
  u32 total = (u32)extended_kb * 1024;
  u32 image = ((toLinear(__memory_end) - toLinear(__resident_end) + 4095) & ~4095u) + 4096;
  u32 left = total > 4 * kLeftToChildrenKb * 1024 ? kLeftToChildrenKb * 1024 : 0;
  if (total < left + image + kMegabyte) return false;
  u32 heap = total - left - image;
  if (heap > kHeapMaxKb * 1024) heap = kHeapMaxKb * 1024;
  heap &= ~4095u;
  u32 shellStart = kMegabyte + total - heap - image;
  gRawSwap.linear = shellStart;
  gRawSwap.bytes = image;
  u32 below = (shellStart - kMegabyte) / 1024;
  hook_88_kb = (u16)(below > 0xFFFF ? 0xFFFF : below);
  hook_e801_kb = (u16)(below > 15360 ? 15360 : below);
  hook_e801_blocks = (u16)(shellStart > 16 * kMegabyte ? (shellStart - 16 * kMegabyte) >> 16 : 0);
  rt::heapAddRegion(fromLinear(shellStart + image), heap);
  gFigures.heapBytes = heap;
  return true;
}

// The DOS block keeps the image, its data and the runner's stack; the rest
// of conventional memory goes back to DOS for child programs.
void shrinkToImage() {
  u32 start = (u32)psp_segment << 4;
  u32 needed = toLinear(__memory_end) - start;
  u16 paragraphs = (u16)((needed + 15) >> 4);
  RealRegs r;
  r.eax = 0x4A00;
  r.ebx = paragraphs;
  r.es = psp_segment;
  callReal(0x21, r);
  gFigures.conventionalBytes = (u32)paragraphs * 16;
}

bool deviceIs(u16 handle, u16 bits) {
  RealRegs r = dosCall(0x4400, handle);
  if (r.carry()) return false;
  return (r.edx & bits) == bits;
}

}  // namespace

const char* startDosMachine() {
  if (xms_entry == 0) {
    if (!takeRawHeap()) return "ZARN needs at least 1 MB of free extended memory.\r\n";
  } else if (!planExtendedHeap()) {
    return "ZARN needs at least 1 MB of free XMS memory.\r\n";
  }
  shrinkToImage();
  memSetLargeChunk(size_t(256) * 1024);
  if (gFigures.heapBytes < 4 * kFullStack) gInterpreterStack = gFigures.heapBytes / 4;
  memSetBudget(gFigures.heapBytes - gInterpreterStack);
  gFigures.stackBytes = gInterpreterStack;

  constexpr u16 kDevice = 0x80, kConsoleInput = 0x01, kConsoleOutput = 0x02;
  bool screen = deviceIs(1, kDevice | kConsoleOutput);
  bool keyboard = deviceIs(0, kDevice | kConsoleInput);
  Platform p;
  p.console = createDosConsole(!screen);
  p.keyboard = createDosKeyboard(!keyboard);
  p.clock = createDosClock();
  p.fs = createDosFileSystem();
  p.programs = createDosPrograms();
  if (!p.console || !p.keyboard || !p.clock || !p.fs || !p.programs) return "ZARN: out of memory at start.\r\n";
  setPlatform(p);
  return nullptr;
}

MachineFigures dosMachineFigures() { return gFigures; }

void releaseFreeExtendedMemory() {
  if (xms_entry != 0) rt::heapReleaseFree(giveXmsBlock);
}

RawSwapArea rawSwapArea() { return gRawSwap; }

}  // namespace dos
}  // namespace zarn

// ---- The end ----------------------------------------------------------------

using namespace zarn;

namespace {

void writeError(const char* text) {
  size_t n = std::strlen(text);
  std::memcpy(dos::transferBuffer(), text, n);
  dos::dosCall(0x4000, 2, (u32)n, dos::transferOffset());
}

}  // namespace

// Output written out, the XMS block freed, then back to DOS.
extern "C" [[noreturn]] void exit(int code) {
  if (Console* c = platform().console) c->flush();
  if (dos::xms_entry != 0) rt::heapReleaseAll(dos::giveXmsBlock);
  dos::RealRegs r;
  r.eax = 0x4C00 | ((u32)code & 0xFF);
  dos::real_call(dos::kEndProgram, &r);
  for (;;) {
  }
}

extern "C" [[noreturn]] void runner_abort(const char* why) {
  char text[96];
  std::snprintf(text, sizeof text, "\r\nZARN: internal error: %s.\r\n", why);
  writeError(text);
  exit(255);
}

// A processor exception in the program: what and where, then back to DOS
// with exit code 255 instead of a reset.
extern "C" [[noreturn]] void runner_fault(u32 number, u32 errorCode, u32 address) {
  static const char* const kNames[] = {
      "divide error", "debug", "NMI", "breakpoint", "overflow", "bound range", "invalid opcode",
      "no coprocessor", "double fault", "coprocessor overrun", "invalid TSS", "segment not present",
      "stack fault", "general protection", "page fault", "reserved", "floating-point error",
      "alignment check"};
  const char* name = number < sizeof kNames / sizeof kNames[0] ? kNames[number] : "reserved";
  char text[160];
  std::snprintf(text, sizeof text,
                "\r\nZARN: processor fault %u (%s) at %08X, error code %04X. The shell ends.\r\n",
                (unsigned)number, name, (unsigned)address, (unsigned)errorCode);
  writeError(text);
  exit(255);
}
