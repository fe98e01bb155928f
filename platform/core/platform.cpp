/*
 * Puts the platform into a fresh state on a given backend, clearing injected faults first and
 * resetting the module's own state last. BootHeadless does so with a backend it makes itself;
 * RunModule then enters WinMain.
 */
#include "platform/core/platform.h"

#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/kernel.h"
#include "platform/profile/profile.h"
#include "platform/user/user.h"

namespace plat {

void Boot(std::unique_ptr<Backend> backend) {
    ClearFaults();
    SetActiveBackend(std::move(backend));
    user::ResetForTests();
    gdi::ResetForTests();
    kernel::ResetForTests();
    profile::ClearOverrides();
    user::ResetForTests();  // again, so the built-in classes find a fresh GDI
    ResetModuleState();
}

HeadlessBackend& BootHeadless(int width, int height) {
    auto b = std::make_unique<HeadlessBackend>(width, height);
    // Taken before the move empties `b`; the object itself stays where it is.
    HeadlessBackend& ref = *b;
    Boot(std::move(b));
    return ref;
}

int16_t RunModule(const std::string& commandLine, bool previousInstanceRuns) {
    // WinMain gets a writable, zero-terminated copy that lives until it returns.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back(0);
    return WinMain(ranges::kInstanceHandle, previousInstanceRuns ? ranges::kPreviousInstanceHandle : 0, cmd.data(),
                   SW_SHOWNORMAL);
}

}  // namespace plat
