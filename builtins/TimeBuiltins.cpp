// gettime getdate setlocale sleep rand.
#include <cstring>

#include "builtins/BuiltinArgs.h"
#include "builtins/Builtins.h"
#include "builtins/TimeText.h"
#include "builtins/TimeBuiltins.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Platform.h"

namespace zarn {

u32 randomState = 1;

u16 sleepMilliseconds(i32 seconds) {
  // Only the low 16 bits of seconds * 1000 count, as an unsigned number.
  return (u16)((u32)seconds * 1000u);
}

void delayMilliseconds(u16 ms) {
  if (ms == 0) return;
  if (platform().console) console().flush();  // what was written shows during the wait
  u64 deadline = clock().monotonicMs() + ms;
  // A wait that wakes early (a signal, a break) is simply taken up again:
  // nothing but the deadline ends the delay.
  while (clock().monotonicMs() < deadline) clock().waitUntil(deadline);
}

u16 bi_gettime(Interpreter& in) {
  DateTime now;
  clock().now(now);
  char text[kTimeTextSize];
  formatTime(text, now.hour, now.minute, now.second, true);
  if (!resultOf(in).setString(text)) return fail(in, ERR_OUT_OF_MEMORY);
  return 1;
}

u16 bi_getdate(Interpreter& in) {
  DateTime now;
  clock().now(now);
  char text[kTimeTextSize];
  formatDate(text, now.year, now.month, now.day);
  if (!resultOf(in).setString(text)) return fail(in, ERR_OUT_OF_MEMORY);
  return 1;
}

u16 bi_setlocale(Interpreter& in) {
  localeFlags = (u16)argInt(in, 0);
  return 1;
}

u16 bi_sleep(Interpreter& in) {
  delayMilliseconds(sleepMilliseconds(argInt(in, 0)));
  return 1;
}

u16 bi_rand(Interpreter& in) {
  if (hasArg(in, 0)) randomState = (u16)argInt(in, 0);
  randomState = randomState * 22695477u + 1u;
  resultOf(in).setInt((i32)((randomState >> 16) & 32767u));
  return 1;
}

}  // namespace zarn
