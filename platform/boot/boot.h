// Start-up of the whole platform: every subsystem reset and put on one backend with the
// module it runs, and the module's entry point run the way the old run-time start-up ran it.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/kernel/module.h"
#include "platform/win16.h"

namespace plat {

class HeadlessBackend;

// Resets every subsystem onto `backend` with `module` as the one that runs, and puts the
// module's own state back (its reset), as every boot stands for a fresh start. Without a
// module the platform runs bare: no resources, no entry point.
void Boot(std::unique_ptr<Backend> backend, const Module& module = {});
HeadlessBackend& BootHeadless(int width, int height, const Module& module = {});

// Calls the booted module's entry point with its instance, the previous instance (nonzero
// when another instance runs) and the command-line text; 0 when it has none.
int16_t RunModule(const std::string& commandLine, bool previousInstanceRuns);

}  // namespace plat
