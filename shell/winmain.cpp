// The entry point: shared preparation (instance, pen registration, section name, help
// message and F1 hook), the run mode chosen from the command line, and the teardown.

#include "config/configure.h"
#include "settings/settings.h"
#include "shell/shell.h"

// Runs one saver process from start to exit. StartSaverModule has to come first, because the help
// message is registered under the section name it loads and the hook uses the instance it stores.
// The chosen mode then runs until its message loop or dialog ends, and the teardown undoes only
// what was set up.
FARPROC HelpHookInstance;
HHOOK PreviousHelpHook;

void ResetEntryPointState() {
    HelpHookInstance = nullptr;
    PreviousHelpHook = 0;
}

namespace {

typedef void (*PENAPPPROC)(WORD, BOOL);

// Compares the whole line without regard to case: "/S" matches, but "/s" followed by anything else
// does not and ends up in configuration.
bool CommandIs(LPCSTR cmdLine, LPCSTR a, LPCSTR b, LPCSTR c) {
    return lstrcmpi(cmdLine, a) == 0 || lstrcmpi(cmdLine, b) == 0 || lstrcmpi(cmdLine, c) == 0;
}

}  // namespace

int16_t PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int16_t) {
    StartSaverModule(instance);

    PENAPPPROC registerPenApp =
        reinterpret_cast<PENAPPPROC>(GetProcAddress(static_cast<HMODULE>(GetSystemMetrics(SM_PENWINDOWS)), "RegisterPenApp"));
    if (registerPenApp) registerPenApp(1, TRUE);

    HelpMessage = RegisterWindowMessage(SaverTexts.sectionName);
    if (HelpMessage) {
        HelpHookInstance = MakeProcInstance(reinterpret_cast<FARPROC>(HELPMESSAGEFILTERHOOKFUNCTION), AppInstance);
        PreviousHelpHook = SetWindowsHook(WH_MSGFILTER, reinterpret_cast<HOOKPROC>(HelpHookInstance));
    }

    int16_t exitCode = 0;
    if (CommandIs(cmdLine, "/s", "-s", "s")) {
        if (CreateSaverWindow(AppInstance, previous)) {
            MSG msg;
            while (GetMessage(&msg, 0, 0, 0)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            exitCode = static_cast<int16_t>(msg.wParam);
        }
    } else if (CommandIs(cmdLine, "/c", "-c", "c")) {
        exitCode = static_cast<int16_t>(RunConfiguration(AppInstance, 1));
    } else {
        exitCode = static_cast<int16_t>(RunConfiguration(AppInstance, 0));
    }

    if (registerPenApp) registerPenApp(1, FALSE);
    if (HelpMessage) {
        // The hook goes first, since it calls through the instance thunk freed next.
        UnhookWindowsHook(WH_MSGFILTER, reinterpret_cast<HOOKPROC>(HelpHookInstance));
        FreeProcInstance(HelpHookInstance);
    }
    return exitCode;
}

// Returns 0 only when the thunk cannot be made; cancelling the dialog still gives 1, which WinMain
// uses as exit code. DialogBox is modal, so the thunk is freed only after its last use.
WORD RunConfiguration(HINSTANCE instance, WORD ownerFlag) {
    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(SCREENSAVERCONFIGUREDIALOG), instance);
    if (!proc) return 0;
    HWND owner = ownerFlag ? GetActiveWindow() : 0;
    if (RegisterConfigClasses(instance)) DialogBox(instance, MAKEINTRESOURCE(2003), owner, reinterpret_cast<DLGPROC>(proc));
    FreeProcInstance(proc);
    return 1;
}

// Dialog 2003 uses only standard control classes, so there is nothing to register.
WORD RegisterConfigClasses(HINSTANCE) { return 1; }
