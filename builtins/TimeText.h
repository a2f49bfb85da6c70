// Time and date texts in the two layouts that setlocale chooses between.
#pragma once
#include "core/Types.h"

namespace zarn {

// Bit 0 set: 24-hour times and year-month-day dates; clear: 12-hour times
// with am/pm and month/day/year dates. The other bits are kept, unused.
extern u16 localeFlags;

// Room for any of the texts below, terminator included.
constexpr int kTimeTextSize = 12;

// hour 0..23. " 2:05 pm", " 2:05:09 pm" or "14:05", "14:05:09".
void formatTime(char* out, int hour, int minute, int second, bool withSeconds);
// " 3/03/2009" or "2009-03-03".
void formatDate(char* out, int year, int month, int day);

// The same texts from the packed stamps of a FoundFile: the time without
// seconds, as directory listings show it.
void formatDosTime(char* out, u16 dosTime);
void formatDosDate(char* out, u16 dosDate);

}  // namespace zarn
