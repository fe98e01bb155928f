// Start-up of the whole platform: every subsystem reset and put on one backend, and the
// module's entry point run the way the old run-time start-up ran it.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/win16.h"

namespace plat {

class HeadlessBackend;

// Resets every subsystem and the module's own state (see ResetModuleState) onto `backend`.
void Boot(std::unique_ptr<Backend> backend);
HeadlessBackend& BootHeadless(int width, int height);

// Calls WinMain with the module's instance, the previous instance (nonzero when another
// instance runs) and the command-line text.
// Fixes the calendar clock at a reading (tools and tests).
void SetCalendarClock(DWORD seconds);

int16_t RunModule(const std::string& commandLine, bool previousInstanceRuns);

}  // namespace plat

// Defined by the module that is linked in: its process-wide state back to the values a new
// process starts with. Boot calls it, as every boot stands for a fresh start.
void ResetModuleState();
