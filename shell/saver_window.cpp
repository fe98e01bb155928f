// The full-screen saver window: its class and creation, and the default handling that
// hides the pointer, holds on to the activation and watches for input behind the close gate.

#include <cstdlib>

#include "animation/animation.h"
#include "password/wake_prompt.h"
#include "shell/shell.h"

// Decides which input ends the saver. DefaultSaverProc sends keys and clicks straight to
// CloseAttempt, but pointer moves and lost activation pass through PointerTravelCheck first.
// CloseAttempt asks for the password and, once it is accepted, posts WM_CLOSE, whose default
// handling destroys the window and so leads to WM_DESTROY and the end of WinMain's message loop.
// ClosePending and the mouse anchor carry the state between messages.
HWND SaverWindow;
POINT MouseAnchor;
WORD MouseAnchorSet;
WORD ClosePending;

void ResetSaverWindowState() {
    SaverWindow = 0;
    MouseAnchor = {};
    MouseAnchorSet = 0;
    ClosePending = 0;
}

namespace {

constexpr int16_t kTravelLimit = 3;

LRESULT CloseAttempt(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (ClosePending) return 0;
    // Set before the password check, so input that reaches the window meanwhile returns at once
    // instead of starting a second check. After success it stays set, and later input is ignored
    // until the window is gone.
    ClosePending = 1;
    if (VerifyPasswordOnWake(SaverWindow)) {
        PostMessage(hwnd, WM_CLOSE, 0, 0);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    ClosePending = 0;
    SetFocus(hwnd);
    // The next move then sets a new anchor where the pointer now rests; the old one would count
    // the travel already made and ask again at once.
    if (msg == WM_MOUSEMOVE) MouseAnchorSet = 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The first call only records the position, so a move message sent without real movement does not
// wake the saver. Later travel is measured from that anchor, not from the last message: 2 across
// and 1 down stays, 2 and 2 makes 4 and tries to close.
LRESULT PointerTravelCheck(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!MouseAnchorSet) {
        GetCursorPos(&MouseAnchor);
        MouseAnchorSet = 1;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    POINT current;
    GetCursorPos(&current);
    int16_t dx = static_cast<int16_t>(std::abs(static_cast<int16_t>(current.x - MouseAnchor.x)));
    int16_t dy = static_cast<int16_t>(std::abs(static_cast<int16_t>(current.y - MouseAnchor.y)));
    if (static_cast<int16_t>(dx + dy) <= kTravelLimit) return DefWindowProc(hwnd, msg, wParam, lParam);
    return CloseAttempt(hwnd, msg, wParam, lParam);
}

// Leaves the pointer one pixel right and one up: from (100, 100) it goes to (101, 101), then to
// (101, 99).
void PointerNudge() {
    POINT before, after;
    GetCursorPos(&before);
    SetCursorPos(static_cast<int16_t>(before.x + 1), static_cast<int16_t>(before.y + 1));
    GetCursorPos(&after);
    int16_t targetX = static_cast<int16_t>(before.x + 1);
    // Neither coordinate moved: the pointer sits in the bottom-right corner.
    if (after.x != before.x + 1 && after.y != before.y + 1) targetX = static_cast<int16_t>(before.x - 1);
    SetCursorPos(targetX, static_cast<int16_t>(before.y - 1));
}

}  // namespace

WORD CreateSaverWindow(HINSTANCE instance, HINSTANCE previous) {
    if (previous) return 0;
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(100));
    wc.hCursor = 0;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "WindowsScreenSaverClass";
    if (!RegisterClass(&wc)) return 0;
    int16_t width = GetSystemMetrics(SM_CXSCREEN);
    int16_t height = GetSystemMetrics(SM_CYSCREEN);
    // WM_CREATE arrives before this call returns, so SaverWindow is not yet assigned while it is
    // handled.
    SaverWindow = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                 height, 0, 0, instance, nullptr);
    return SaverWindow ? 1 : 0;
}

LRESULT DefaultSaverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        if (wParam == 0) return PointerTravelCheck(hwnd, msg, wParam, lParam);
        break;
    case WM_SETCURSOR:
        SetCursor(0);
        break;
    case WM_NCACTIVATE:
        // Refuses to look inactive, except during a close attempt, when the password prompt needs
        // the activation.
        if (wParam == 0 && !ClosePending) return 0;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return CloseAttempt(hwnd, msg, wParam, lParam);
    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
        break;
    case WM_MOUSEMOVE:
        return PointerTravelCheck(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        PointerNudge();
        return CloseAttempt(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
