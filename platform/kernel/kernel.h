// The kernel's inside as tests and tools see it: live counts that prove a teardown released
// everything, a reset between tests, and a way to run against a module table of one's own.
#pragma once

#include <cstddef>

#include "platform/kernel/module.h"
#include "platform/win16.h"

namespace plat::kernel {

// Frees every block, instance and resource handle, and goes back to the booted module's
// resources. Fault plans are left alone (see ClearFaults).
void ResetForTests();

size_t LiveGlobalBlocks();      // loaded resources included
size_t LiveLocalBlocks();
size_t LiveProcInstances();     // all procedures together
size_t LiveProcInstances(FARPROC proc);
size_t LiveLoadedResources();   // resource data loaded and not yet freed

// The booted module's resources (null: none). Boot sets them after ResetForTests.
void SetModuleResources(const ModuleResources* module);
// Resources come from `module` instead of the booted module's until called with null.
// Handles found in the previous table become stale.
void UseModuleResources(const ModuleResources* module);

}  // namespace plat::kernel
