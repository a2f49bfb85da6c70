#include "platform/dos/DosClock.h"

#include "core/Memory.h"
#include "platform/dos/RealMode.h"

namespace zarn {
namespace dos {

namespace {

constexpr u32 kTicksPerDay = 1573040;  // 0x1800B0

class DosClock final : public Clock, public HeapObject {
 public:
  // 65536 / 1193182 s a tick: 54.9254 ms, as milliseconds in 64 bits.
  u64 monotonicMs() override { return totalTicks() * 549254u / 10000u; }

  u32 ticks() override { return (u32)totalTicks(); }

  void now(DateTime& out) override {
    RealRegs date = dosCall(0x2A00);
    RealRegs time = dosCall(0x2C00);
    out.year = (int)(date.ecx & 0xFFFF);
    out.month = (int)((date.edx >> 8) & 0xFF);
    out.day = (int)(date.edx & 0xFF);
    out.hour = (int)((time.ecx >> 8) & 0xFF);
    out.minute = (int)(time.ecx & 0xFF);
    out.second = (int)((time.edx >> 8) & 0xFF);
  }

  // Each reading is a trip to real mode, where the clock and keyboard run.
  void waitUntil(u64 deadline) override {
    while (monotonicMs() < deadline) {
    }
  }

 private:
  // INT 1Ah AH=0: the count since midnight, and whether midnight passed
  // since the last reading.
  u64 totalTicks() {
    RealRegs r;
    callReal(0x1A, r);
    if (r.eax & 0xFF) ++days_;
    u32 today = ((r.ecx & 0xFFFF) << 16) | (r.edx & 0xFFFF);
    return (u64)days_ * kTicksPerDay + today;
  }

  u32 days_ = 0;
};

}  // namespace

Clock* createDosClock() { return new DosClock; }

}  // namespace dos
}  // namespace zarn
