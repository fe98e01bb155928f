// The module's process-wide state put back to what a new process starts with, and the
// module as the platform is handed it. The platform resets the module whenever it boots
// afresh, so a tool or test that runs the saver more than once in one process never carries
// a pointer into memory the last run freed.

#include "animation/animation.h"
#include "password/change_password.h"
#include "password/wake_prompt.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "shell/shell.h"

void ResetModuleState() {
    AppInstance = 0;
    HelpMessage = 0;
    HelpHookInstance = nullptr;
    PreviousHelpHook = 0;
    SaverWindow = 0;
    MouseAnchor = {};
    MouseAnchorSet = 0;
    ClosePending = 0;
    SaverSettings = {};
    SaverTexts = {};
    for (auto& s : SpriteSheet) s = {};
    DefaultDib = nullptr;
    SaverPalette = 0;
    DrawHeaderBlock = 0;
    DrawHeader = nullptr;
    for (auto& d : Dancers) d = {};
    SaverRandomSeed(0);
    PreRollSteps = 1000;
    SaverCanvas = {};
    ClientArea = {};
    tickPhase = 0;
    InvalidNoticeUp = 0;
    InvalidNoticeDismissed = 0;
    HelpStarted = 0;
}

const plat::Module& SaverModule() {
    static const plat::Module module{&WinMain, &ResetModuleState, &SaverResources};
    return module;
}
