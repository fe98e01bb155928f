// Start-up of the whole platform: every subsystem reset and put on one backend, and the
// module's entry point run the way the old run-time start-up ran it.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/win16.h"

namespace plat {

class HeadlessBackend;

void Boot(std::unique_ptr<Backend> backend);
HeadlessBackend& BootHeadless(int width, int height);

// Calls WinMain with the module's instance, the previous instance (nonzero when another
// instance runs) and the command-line text.
// Fixes the calendar clock at a reading (tools and tests).
void SetCalendarClock(DWORD seconds);

int16_t RunModule(const std::string& commandLine, bool previousInstanceRuns);

}  // namespace plat
