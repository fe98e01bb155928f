// The configuration dialog (template 2003); the spin-arrow control class is in spin_arrow.h.
#pragma once

#include "platform/win16.h"

BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// The dialog's state back to zero (see ResetModuleState).
void ResetConfigureState();
