/*
 * Swaps in a backend, resets the subsystems in a fixed order and keeps a copy of the module, whose
 * entry point RunModule later calls, so a boot has to come first.
 */
#include "platform/boot/boot.h"

#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/kernel.h"
#include "platform/profile/profile.h"
#include "platform/user/user.h"

namespace plat {

namespace {
Module g_module;
}  // namespace

void Boot(std::unique_ptr<Backend> backend, const Module& module) {
    g_module = module;
    ClearFaults();
    SetActiveBackend(std::move(backend));
    user::ResetForTests();
    gdi::ResetForTests();
    kernel::ResetForTests();
    kernel::SetModuleResources(module.resources);
    profile::ClearOverrides();
    user::ResetForTests();  // again, so the built-in classes find a fresh GDI
    // Last, so the module's own reset runs against subsystems already reset and its resources
    // already set.
    if (module.reset) module.reset();
}

HeadlessBackend& BootHeadless(int width, int height, const Module& module) {
    auto b = std::make_unique<HeadlessBackend>(width, height);
    // Taken before the move empties `b`; the object itself stays where it is, so the reference
    // still holds after ownership passes on.
    HeadlessBackend& ref = *b;
    Boot(std::move(b), module);
    return ref;
}

int16_t RunModule(const std::string& commandLine, bool previousInstanceRuns) {
    if (!g_module.entry) return 0;
    // The entry point gets a writable, zero-terminated copy that lasts only for the call; an empty
    // command line still gives it one zero byte.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(0);
    return g_module.entry(ranges::kInstanceHandle, previousInstanceRuns ? ranges::kPreviousInstanceHandle : 0,
                          cmd.data(), SW_SHOWNORMAL);
}

}  // namespace plat
