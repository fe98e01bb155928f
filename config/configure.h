// The configuration dialog (template 2003) and the spin-arrow control class.
#pragma once

#include "platform/win16.h"

BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
