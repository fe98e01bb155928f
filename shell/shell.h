// The saver shell: entry point and run modes, the saver window with its input watch and
// close gate, and the F1 help hook.
#pragma once

#include "platform/kernel/module.h"
#include "platform/win16.h"
#include "shared/shared.h"

extern FARPROC HelpHookInstance;
extern HHOOK PreviousHelpHook;

// The full-screen saver window; 0 in configuration mode and when creation failed.
extern HWND SaverWindow;
extern POINT MouseAnchor;
extern WORD MouseAnchorSet;
extern WORD ClosePending;

WORD RunConfiguration(HINSTANCE instance, WORD ownerFlag);
WORD RegisterConfigClasses(HINSTANCE instance);
WORD CreateSaverWindow(HINSTANCE instance, HINSTANCE previous);
LRESULT CALLBACK HELPMESSAGEFILTERHOOKFUNCTION(int16_t code, WPARAM wParam, LPARAM lParam);

// The saver as a program hands it to the platform: WinMain, ResetModuleState and its resources.
const plat::Module& SaverModule();
// The module's process-wide state back to what a new process starts with: each subsystem's
// reset, each beside the state it puts back.
void ResetModuleState();
void ResetEntryPointState();
void ResetSaverWindowState();
