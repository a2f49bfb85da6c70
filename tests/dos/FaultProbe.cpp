// FAULT.EXE d|u : ZARN.EXE's runner and platform with this entry instead of
// the shell's: it sends its standard error to standard output and then
// divides by zero (d) or runs an instruction that does not exist (u), so
// the DOS tests can read the runner's report of the fault and its exit code.
#include "platform/dos/RealMode.h"

using namespace zarn;

extern "C" int main() {
  dos::RealRegs r;
  r.eax = 0x4600;  // force duplicate: handle 2 becomes a copy of handle 1
  r.ebx = 1;
  r.ecx = 2;
  dos::callReal(0x21, r);
  const char* tail = static_cast<const char*>(dos::fromLinear(((u32)dos::psp_segment << 4) + 0x82));
  if (*tail == 'u') asm volatile("ud2");
  volatile int dividend = 7, zero = 0;  // both unknown: the compiler must divide
  return dividend / zero;
}
