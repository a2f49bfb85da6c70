#include "platform/HostClock.h"

#include <cerrno>
#include <ctime>
#include <new>

#include "platform/HostServices.h"

namespace zarn {

u64 HostClock::monotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (u64)ts.tv_sec * 1000u + (u64)ts.tv_nsec / 1000000u;
}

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

void HostClock::waitUntil(u64 deadline) {
  for (;;) {
    u64 now = monotonicMs();
    if (now >= deadline) return;
    u64 left = deadline - now;
    timespec ts;
    ts.tv_sec = (time_t)(left / 1000u);
    ts.tv_nsec = (long)(left % 1000u) * 1000000L;
    // EINTR or not, the loop measures again and sleeps what is left.
    nanosleep(&ts, nullptr);
  }
}

Clock* createHostClock() { return new (std::nothrow) HostClock(); }

}  // namespace zarn
