// The calendar clock of the run-time library (GetCalendarSeconds), which tools and tests fix
// at a reading so that a seeded run is the same every time.
#pragma once

#include "platform/win16.h"

namespace plat {

void SetCalendarClock(DWORD seconds);

}  // namespace plat
