// What the saver's subsystems share and none of them owns: the module's instance and help
// message, the saver window's default handling, the ids of the string table's texts, and
// the start-up step that every caller of the saver runs before anything else.
#pragma once

#include "platform/win16.h"

// Set by StartSaverModule before anything else; read by every part that loads resources.
extern HINSTANCE AppInstance;
// The registered help message, or 0 when none could be registered.
extern UINT HelpMessage;

// The saver window's default handling (the shell's), to which the animation's window
// procedure passes every message it does not consume.
LRESULT DefaultSaverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The string table's texts.
constexpr UINT IDS_PASSWORD_FLAG_KEY = 1000;
constexpr UINT IDS_PROFILE_FILE = 1001;
constexpr UINT IDS_SHARED_SECTION = 1002;
constexpr UINT IDS_PASSWORD_KEY = 1003;
constexpr UINT IDS_MISMATCH_TEXT = 1004;
constexpr UINT IDS_CHANGE_PASSWORD_CAPTION = 1005;
constexpr UINT IDS_WRONG_OLD_PASSWORD_TEXT = 1006;
constexpr UINT IDS_SECTION_NAME = 1007;
constexpr UINT IDS_HELP_MEMORY_TEXT = 1008;
constexpr UINT IDS_HELP_FILE = 1009;
constexpr UINT IDS_UNSTORABLE_TEXT = 1010;

// The first steps of every start, in saver mode, configuration, the display mode, the tool,
// the tests and the benchmarks: stores the instance and loads the section name, which every
// read of the profile needs.
void StartSaverModule(HINSTANCE instance);

// AppInstance and HelpMessage back to zero (see ResetModuleState).
void ResetSharedState();
