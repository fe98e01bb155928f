// The F1 hook: inside a dialog's modal loop, F1 becomes the help message posted to the
// nearest window that is not a child of another.

#include "shell/shell.h"

LRESULT CALLBACK HELPMESSAGEFILTERHOOKFUNCTION(int16_t code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) return DefHookProc(code, wParam, lParam, &PreviousHelpHook);
    if (code > 0) return 0;
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_F1) return DefHookProc(code, wParam, lParam, &PreviousHelpHook);
    // A key press with no window has nowhere to take the help to: pass it on untouched.
    if (!msg->hwnd) return DefHookProc(code, wParam, lParam, &PreviousHelpHook);

    HWND target = msg->hwnd;
    while (GetWindowLong(target, GWL_STYLE) & WS_CHILD) {
        HWND parent = static_cast<HWND>(GetWindowWord(target, GWW_HWNDPARENT));
        if (!parent) break;
        target = parent;
    }
    PostMessage(target, static_cast<UINT>(HelpMessage), 0, 0);
    return 1;
}
