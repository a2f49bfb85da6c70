#include "platform/dos/RealMode.h"

#include <cstring>

#include "core/ProcessState.h"
#include "platform/FileSystem.h"

namespace zarn {
namespace dos {

namespace {
alignas(16) char gTransfer[kTransferSize];
bool gBreaksDropped = false;

// The longest name in a path, as the host's file systems have it.
constexpr size_t kLongestName = 255;

bool holdsTooLongName(const char* path) {
  size_t run = 0;
  for (const char* p = path; *p; ++p) {
    run = (isPathSeparator(*p) || *p == ':') ? 0 : run + 1;
    if (run > kLongestName) return true;
  }
  return false;
}
}  // namespace

char* transferBuffer() { return gTransfer; }

namespace {
constexpr size_t kFindAreaAt = kTransferSize - 256;
bool gFindAreaPointed = false;
}  // namespace

char* findArea() {
  if (!gFindAreaPointed) {
    RealRegs r;
    r.eax = 0x1A00;
    r.ds = transferSegment();
    r.edx = transferOffset(kFindAreaAt);
    callReal(0x21, r);
    gFindAreaPointed = true;
  }
  return gTransfer + kFindAreaAt;
}

void findAreaMoved() { gFindAreaPointed = false; }

void callReal(int what, RealRegs& regs) {
  real_call(what, &regs);
  if (break_flag) {
    break_flag = 0;
    if (!gBreaksDropped) breakPending = 1;
  }
}

void dropBreaks(bool drop) {
  gBreaksDropped = drop;
  break_flag = 0;
}

RealRegs dosCall(u32 ax, u32 bx, u32 cx, u32 dx) {
  RealRegs r;
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  r.ds = r.es = transferSegment();
  callReal(0x21, r);
  return r;
}

u16 xmsCall(u32 ax, u32 dx, RealRegs* out) {
  RealRegs r;
  r.eax = ax;
  r.edx = dx;
  callReal(kXmsCall, r);
  if (out) *out = r;
  return r.ax();
}

bool dosPathCall(u32 ax, const char* path, RealRegs& out, u32 cx, size_t at) {
  size_t n = std::strlen(path);
  if (at + n + 1 > kTransferSize / 2 || holdsTooLongName(path)) {
    out = RealRegs();
    out.eax = kPathTooLong;
    out.flags = 1;
    return false;
  }
  std::memcpy(gTransfer + at, path, n + 1);
  out = dosCall(ax, 0, cx, transferOffset(at));
  return true;
}

// The numbering of the C library the scripts were written against.
int systemErrorFromDos(int dosError) {
  switch (dosError) {
    case 0:
      return 0;
    case 2:   // file not found
    case 3:   // path not found
    case 18:  // no more files
      return 8;
    case 4:  // too many open files
      return 65;
    case 5:   // access denied
    case 16:  // the current directory cannot be removed
    case 19:  // write-protected
    case 32:  // sharing violation
    case 33:  // lock violation
    case 83:  // failed in the critical-error handler: reported as access denied
      return 75;
    case 6:  // invalid handle
      return 85;
    case kPathTooLong:
      return kSystemErrorTooLong;
    case 8:  // not enough memory
      return 2;
    case 15:  // no such drive
    case 21:  // drive not ready
      return 17;
    case 17:  // not the same device
      return 73;
    case 80:  // file exists
      return 87;
    case 29:  // write fault
    case 30:  // read fault
    case 31:  // general failure
      return 18;
    default:
      return 71;
  }
}

}  // namespace dos
}  // namespace zarn
