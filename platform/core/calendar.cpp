// The calendar clock of the run-time library, which tools can set to a fixed reading.
#include "platform/core/calendar.h"

#include <ctime>

namespace plat {
namespace {
bool g_fixed = false;
DWORD g_seconds = 0;
}  // namespace

void SetCalendarClock(DWORD seconds) {
    g_fixed = true;
    g_seconds = seconds;
}

}  // namespace plat

DWORD GetCalendarSeconds(void) {
    return plat::g_fixed ? plat::g_seconds : static_cast<DWORD>(std::time(nullptr));
}
