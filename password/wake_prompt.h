// The close gate: with protection on, the wake-up password prompt and its notice.
#pragma once

#include "platform/win16.h"

extern WORD InvalidNoticeUp;
extern WORD InvalidNoticeDismissed;
// The prompt's state back to zero (see ResetModuleState).
void ResetWakePromptState();

WORD VerifyPasswordOnWake(HWND saverWindow);
BOOL CALLBACK DLGGETPASSWORD(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGINVALIDPASSWORD(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
