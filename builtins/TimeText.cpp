/*
 * Writes times and dates as text in one of two layouts, chosen by bit 0 of localeFlags at each
 * call. The packed DOS forms take their bit fields apart and go through the same two formatters,
 * so both kinds follow the current flag.
 */
#include "builtins/TimeText.h"

#include <cstdio>

namespace zarn {

u16 localeFlags = 0;

namespace {

// Fields are printed unsigned and held to their widths (two places, four
// for the year), which keeps every text within 11 characters.
unsigned field(int v) { return v < 0 ? 0u : v > 99 ? 99u : (unsigned)v; }
unsigned yearField(int v) { return v < 0 ? 0u : v > 9999 ? 9999u : (unsigned)v; }

}  // namespace

void formatTime(char* out, int hour, int minute, int second, bool withSeconds) {
  if (localeFlags & 1) {
    if (withSeconds)
      std::snprintf(out, kTimeTextSize, "%02u:%02u:%02u", field(hour), field(minute), field(second));
    else
      std::snprintf(out, kTimeTextSize, "%02u:%02u", field(hour), field(minute));
    return;
  }
  // Hours 0 and 12 both show as 12: 0 is 12 am, 12 is 12 pm, and 13 is 1 pm.
  int hour12 = hour > 11 ? hour - 12 : hour;
  if (hour12 == 0) hour12 = 12;
  char letter = hour < 12 ? 'a' : 'p';
  if (withSeconds)
    std::snprintf(out, kTimeTextSize, "%2u:%02u:%02u %cm", field(hour12), field(minute),
                  field(second), letter);
  else
    std::snprintf(out, kTimeTextSize, "%2u:%02u %cm", field(hour12), field(minute), letter);
}

void formatDate(char* out, int year, int month, int day) {
  if (localeFlags & 1)
    std::snprintf(out, kTimeTextSize, "%04u-%02u-%02u", yearField(year), field(month), field(day));
  else
    std::snprintf(out, kTimeTextSize, "%2u/%02u/%04u", field(month), field(day), yearField(year));
}

void formatDosTime(char* out, u16 dosTime) {
  // Hour, minute and halved seconds, from the top bit down: 0x70A0 is 14:05.
  formatTime(out, dosTime >> 11, (dosTime >> 5) & 63, (dosTime & 31) * 2, false);
}

void formatDosDate(char* out, u16 dosDate) {
  // Years count from 1980: 0x3A63 holds 29, 3 and 3, which is 3 March 2009.
  formatDate(out, 1980 + (dosDate >> 9), (dosDate >> 5) & 15, dosDate & 31);
}

}  // namespace zarn
