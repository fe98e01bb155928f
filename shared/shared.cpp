// The saver's shared state and its start-up step.
#include "shared/shared.h"

#include "settings/settings.h"

HINSTANCE AppInstance;
UINT HelpMessage;

void StartSaverModule(HINSTANCE instance) {
    AppInstance = instance;
    LoadString(AppInstance, IDS_SECTION_NAME, SaverTexts.sectionName, sizeof SaverTexts.sectionName);
}

void ResetSharedState() {
    AppInstance = 0;
    HelpMessage = 0;
}
