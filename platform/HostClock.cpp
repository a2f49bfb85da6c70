#include "platform/HostClock.h"

#include <cerrno>
#include <ctime>
#include <new>

#include "platform/HostServices.h"
#include "platform/PeriodicPoll.h"

namespace zarn {

u64 hostMonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (u64)ts.tv_sec * 1000u + (u64)ts.tv_nsec / 1000000u;
}

u64 HostClock::monotonicMs() { return hostMonotonicMs(); }

void HostClock::now(DateTime& out) {
  time_t t = time(nullptr);
  tm local;
  if (!localtime_r(&t, &local)) return;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = local.tm_sec;
}

namespace {
// The longest nap between looks at the periodic poll: the render tick's
// interval, so the terminal is drawn (after a resize, say) while a script
// sleeps. The tick's signal may go to another thread and not end the nap.
constexpr u64 kNapMs = 40;
}  // namespace

void HostClock::waitUntil(u64 deadline) {
  for (;;) {
    u64 now = monotonicMs();
    if (now >= deadline) return;
    u64 left = deadline - now;
    if (left > kNapMs) left = kNapMs;
    timespec ts;
    ts.tv_sec = 0;
    ts.tv_nsec = (long)left * 1000000L;
    // EINTR or not, the loop measures again and sleeps what is left.
    nanosleep(&ts, nullptr);
    periodicPoll();
  }
}

Clock* createHostClock() { return new (std::nothrow) HostClock(); }

}  // namespace zarn
