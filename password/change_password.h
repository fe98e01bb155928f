// The change-password dialog (template 2000): sets a first password or replaces the
// stored one, and offers help.
#pragma once

#include "platform/win16.h"

extern WORD HelpStarted;
// The dialog's state back to zero (see ResetModuleState).
void ResetChangePasswordState();

BOOL CALLBACK DLGCHANGEPASSWORD(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
