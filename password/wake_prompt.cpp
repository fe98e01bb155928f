// The close gate of the saver. Without protection the saver may close at once; with it,
// the prompt asks for the password, and a wrong one shows the notice over it.

#include <cstring>

#include "password/scrambler.h"
#include "password/wake_prompt.h"
#include "settings/settings.h"
#include "shared/shared.h"

// Decides whether the saver may close: VerifyPasswordOnWake returns 1 to allow it and 0 to refuse.
// It runs the prompt DLGGETPASSWORD, whose OK button leads to CheckPassword, and a mismatch there
// opens DLGINVALIDPASSWORD on top before the prompt ends with 0. The two flags tell the dialog
// procedures when losing activation is expected, so each must be set before the window change it
// allows.
WORD InvalidNoticeUp;
WORD InvalidNoticeDismissed;

void ResetWakePromptState() {
    InvalidNoticeUp = 0;
    InvalidNoticeDismissed = 0;
}

namespace {

constexpr int16_t kPasswordField = 107;
constexpr int16_t kIconStatic = 108;
constexpr int16_t kPasswordBuffer = 21;

// The typed and stored texts must not outlive the comparison.
void Wipe(char* buffer, size_t size) {
    volatile char* p = buffer;
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

void CentreOnScreen(HWND dlg) {
    RECT r;
    GetWindowRect(dlg, &r);
    int16_t w = GetSystemMetrics(SM_CXSCREEN);
    int16_t h = GetSystemMetrics(SM_CYSCREEN);
    // The second term is minus half the width. On a 640 pixel wide screen a dialog 200 wide gets
    // 320 + (-200) / 2 = 220, which leaves 220 on either side.
    int16_t x = static_cast<int16_t>(w / 2 + static_cast<int16_t>(r.left - r.right) / 2);
    int16_t y = static_cast<int16_t>(h / 2 + static_cast<int16_t>(r.top - r.bottom) / 2);
    MoveWindow(dlg, x, y, static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top), FALSE);
}

BOOL CheckPassword(HWND dlg) {
    char typed[kPasswordBuffer];
    char stored[kPasswordBuffer];
    GetDlgItemText(dlg, kPasswordField, typed, sizeof typed);
    GetPrivateProfileString(SaverTexts.sharedSection, SaverTexts.passwordKey, "", stored, sizeof stored,
                            SaverTexts.profileFile);
    // A stored password that could not be read is not the empty one: nothing typed matches
    // it, and the next prompt reads it afresh.
    bool readable = GetLastError() == ERROR_SUCCESS;
    ScramblePassword(typed);
    bool match = readable && lstrcmpi(typed, stored) == 0;
    Wipe(typed, sizeof typed);
    Wipe(stored, sizeof stored);
    if (match) {
        EndDialog(dlg, 1);
        return 1;
    }
    // Set before the notice opens, because the prompt is deactivated at that moment and would
    // otherwise swallow the message.
    InvalidNoticeUp = 1;
    FARPROC notice = MakeProcInstance(reinterpret_cast<FARPROC>(DLGINVALIDPASSWORD), AppInstance);
    // Without a procedure instance the notice is skipped, but the attempt is still refused below.
    if (notice) {
        DialogBox(AppInstance, MAKEINTRESOURCE(2002), dlg, reinterpret_cast<DLGPROC>(notice));
        FreeProcInstance(notice);
    }
    InvalidNoticeUp = 0;
    // TRUE discards the prompt's own copy of the system menu, the one in which WM_INITDIALOG
    // greyed Close.
    GetSystemMenu(dlg, TRUE);
    // One wrong password ends the prompt; another try takes a new call of VerifyPasswordOnWake.
    EndDialog(dlg, 0);
    return 0;
}

}  // namespace

WORD VerifyPasswordOnWake(HWND saverWindow) {
    HINSTANCE instance = GetWindowWord(saverWindow, GWW_HINSTANCE);
    UINT protect = GetPrivateProfileInt(SaverTexts.sectionName, SaverTexts.passwordFlagKey, 0, SaverTexts.profileFile);
    // A flag that could not be read may be on, so the prompt asks.
    if (protect == 0 && GetLastError() == ERROR_SUCCESS) return 1;
    FARPROC prompt = MakeProcInstance(reinterpret_cast<FARPROC>(DLGGETPASSWORD), instance);
    // If the prompt cannot be set up, the answer is a refusal.
    if (!prompt) return 0;
    int16_t result = DialogBox(instance, MAKEINTRESOURCE(2001), saverWindow, reinterpret_cast<DLGPROC>(prompt));
    FreeProcInstance(prompt);
    // Only CheckPassword's match ends the prompt with 1. Cancel gives 0 and a dialog that could
    // not be created gives -1, and both count as a refusal.
    return result == 1 ? 1 : 0;
}

BOOL CALLBACK DLGGETPASSWORD(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dlg, kIconStatic, STM_SETICON, LoadIcon(0, IDI_EXCLAMATION), 0);
        SetWindowText(dlg, DisplayName);
        CentreOnScreen(dlg);
        PostMessage(GetDlgItem(dlg, kPasswordField), EM_LIMITTEXT, 20, 0);
        ShowWindow(dlg, SW_SHOWNORMAL);
        EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
        return 1;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // A result of 1 marks the message as handled and keeps the dialog manager from acting on
        // the deactivation. While the notice is up it goes through, so that the notice can become
        // active.
        return (wParam == 0 && !InvalidNoticeUp) ? 1 : 0;
    case WM_COMMAND:
        if (wParam == IDOK) return CheckPassword(dlg);
        if (wParam == IDCANCEL) {
            GetSystemMenu(dlg, TRUE);
            EndDialog(dlg, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off: 0xF063
        // still counts as SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW: return InvalidNoticeUp ? 0 : 1;
        case SC_CLOSE:
        case SC_TASKLIST:
        case SC_HOTKEY: return 1;
        default: return 0;
        }
    default:
        return 0;
    }
}

BOOL CALLBACK DLGINVALIDPASSWORD(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        // Cleared for each notice, or the dismissal of an earlier one would let this one be
        // deactivated at once.
        InvalidNoticeDismissed = 0;
        SendDlgItemMessage(dlg, kIconStatic, STM_SETICON, LoadIcon(0, IDI_HAND), 0);
        ShowWindow(dlg, SW_SHOWNORMAL);
        SetWindowText(dlg, DisplayName);
        return 1;
    case WM_COMMAND:
        // Any command dismisses the notice, whichever control sent it. The flag goes first, so
        // that the deactivation caused by closing is let through below.
        InvalidNoticeDismissed = 1;
        EndDialog(dlg, 1);
        return 1;
    case WM_NCACTIVATE:
        return (wParam == 0 && !InvalidNoticeDismissed) ? 1 : 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
        case SC_TASKLIST:
        case SC_HOTKEY: return 1;
        default: return 0;
        }
    default:
        return 0;
    }
}
