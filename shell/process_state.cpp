// The module's process-wide state put back to what a new process starts with, and the
// module as the platform is handed it. The platform resets the module whenever it boots
// afresh, so a tool or test that runs the saver more than once in one process never carries
// a handle or pointer from the last run. Each subsystem resets its own state beside its
// definitions; a file with state of its own adds its reset here.

#include "animation/animation.h"
#include "config/configure.h"
#include "config/spin_arrow.h"
#include "password/change_password.h"
#include "password/wake_prompt.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/shell.h"

void ResetModuleState() {
    ResetSharedState();
    ResetEntryPointState();
    ResetSaverWindowState();
    ResetSettingsState();
    ResetSpriteState();
    ResetDancerState();
    ResetFrameState();
    ResetSaverProcState();
    ResetWakePromptState();
    ResetChangePasswordState();
    ResetConfigureState();
    ResetSpinArrowState();
}

const plat::Module& SaverModule() {
    static const plat::Module module{&WinMain, &ResetModuleState, &SaverResources};
    return module;
}
