// Time on DOS: the BIOS tick count (18.2 a second) for intervals, the DOS
// date and time for the time of day.
#pragma once
#include "platform/Clock.h"

namespace zarn {
namespace dos {

Clock* createDosClock();

}  // namespace dos
}  // namespace zarn
