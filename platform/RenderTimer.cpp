/*
 * Redraws the screen at intervals while a script computes: an interval timer's SIGALRM handler
 * only sets a flag, and the interpreter's next poll clears it and flushes the console outside the
 * handler.
 */
#include "platform/RenderTimer.h"

#include <sys/time.h>

#include <csignal>
#include <type_traits>

#include "platform/Console.h"
#include "platform/PeriodicPoll.h"
#include "platform/Platform.h"

namespace zarn {

static_assert(std::is_same<std::sig_atomic_t, int>::value, "the tick's flag is set by a signal handler");
volatile int periodicPollDue = 0;

namespace {
bool gRunning = false;

void onTick(int) { periodicPollDue = 1; }

// Sets first delay and repeat alike; 0 disarms the timer.
void setInterval(long microseconds) {
  itimerval t = {};
  t.it_interval.tv_usec = microseconds;
  t.it_value.tv_usec = microseconds;
  setitimer(ITIMER_REAL, &t, nullptr);
}
}  // namespace

void startRenderTimer() {
  struct sigaction sa = {};
  sa.sa_handler = onTick;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
  setInterval(40000);
  gRunning = true;
}

void stopRenderTimer() {
  if (!gRunning) return;
  setInterval(0);
  gRunning = false;
  periodicPollDue = 0;
}

void servicePeriodicPoll() {
  // Cleared before the flush, so a tick during the drawing still counts.
  periodicPollDue = 0;
  if (platform().console) console().flush();
}

}  // namespace zarn
