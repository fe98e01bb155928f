// Activation, keyboard focus, mouse capture and the pointer.

#include <algorithm>

#include "platform/user/user_internal.h"

namespace plat::user {

namespace {

// Outlives `s.active`: DeactivateApp clears that but leaves this, so ActivateApp can return to the
// same window.
HWND g_lastActive = 0;
// True while the last WM_ACTIVATEAPP broadcast was TRUE. It keeps a switch between two windows of
// the program from broadcasting again.
bool g_appActivated = false;

void SendActivateApp(BOOL active) {
    // Iterates over a copy, because a handler may create, destroy or reorder windows while the
    // messages go out.
    std::vector<HWND> tops = State().zorder;
    for (HWND h : tops)
        if (IsWindow(h)) SendMessage(h, WM_ACTIVATEAPP, active, 0);
}

// The window that a disabled owner hands its activation to: its enabled popup, or the
// enabled popup of its disabled popup, as modal dialogs stack (a message box over a dialog
// over the window that opened it).
HWND EnabledPopupOf(HWND owner, int depth = 0) {
    // Bounds the recursion, so a cycle of disabled owners cannot loop for ever.
    if (depth > 16) return 0;
    HWND disabled = 0;
    for (HWND z : State().zorder) {
        Window* w = Get(z);
        if (!w || w->owner != owner || !(w->style & WS_VISIBLE)) continue;
        if (!(w->style & WS_DISABLED)) return z;
        // Only the topmost disabled popup is followed, and only when no enabled one turns up
        // further down.
        if (!disabled) disabled = z;
    }
    return disabled ? EnabledPopupOf(disabled, depth + 1) : 0;
}

// The keyboard focus is `to` from now on (0: none); the display hears that it moved.
void MoveFocus(HWND to) {
    // Sends no focus messages; the callers do that after the state has changed.
    State().focus = to;
    Display().FocusMoved();
}

}  // namespace

void ActivateWindow(HWND hwnd, bool byMouse, bool fromDesktop) {
    UserState& s = State();
    hwnd = TopLevelOf(hwnd);
    Window* w = Get(hwnd);
    if (!w || hwnd == s.active) return;
    if (w->style & WS_DISABLED) {
        HWND popup = EnabledPopupOf(hwnd);
        // Not the desktop's choice any more: the popup is raised and asked to be activated.
        if (popup && popup != hwnd) ActivateWindow(popup, byMouse);
        return;
    }
    HWND old = s.active;
    if (old && IsWindow(old)) {
        // A window that answers 0 keeps the activation.
        if (!SendMessage(old, WM_NCACTIVATE, FALSE, 0)) return;
        // The handler just run may have destroyed the window about to be activated, so this is
        // checked after each message.
        if (!IsWindow(hwnd)) return;
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
        if (!IsWindow(hwnd)) return;
    }
    // Set before the new window gets its messages, so its handlers see it as active and a nested
    // call for it returns at once.
    s.active = hwnd;
    g_lastActive = hwnd;
    PlaceInZOrder(hwnd);
    RaiseNatives(fromDesktop);
    if (Window* cur = Get(hwnd); cur && IsVisibleOnScreen(*cur)) Damage(ScreenRectOf(*cur));
    if (!g_appActivated) {
        g_appActivated = true;
        s.appActive = true;
        SendActivateApp(TRUE);
    }
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, byMouse ? WA_CLICKACTIVE : WA_ACTIVE, MAKELPARAM(old, 0));
}

void DeactivateApp() {
    UserState& s = State();
    if (!s.appActive) return;
    HWND old = s.active;
    if (old && IsWindow(old)) {
        // A refusal leaves the whole program active, with focus and flags untouched.
        if (!SendMessage(old, WM_NCACTIVATE, FALSE, 0)) return;
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    s.appActive = false;
    g_appActivated = false;
    SendActivateApp(FALSE);
    if (s.focus) {
        HWND f = s.focus;
        // Cleared before the message, so a WM_KILLFOCUS handler that calls GetFocus gets 0.
        MoveFocus(0);
        SendMessage(f, WM_KILLFOCUS, 0, 0);
    }
    s.active = 0;
}

void ActivateApp() {
    UserState& s = State();
    if (s.appActive && s.active) return;
    // A hidden or destroyed last window gives way to the topmost visible one.
    HWND target = (g_lastActive && IsWindowVisible(g_lastActive)) ? g_lastActive : 0;
    if (!target)
        for (HWND z : s.zorder)
            if (IsWindowVisible(z)) {
                target = z;
                break;
            }
    if (!target) return;
    s.appActive = true;
    ActivateWindow(target, false);
}

// Drops the handle from the shared state without sending messages; `s.active` is not touched here.
void WindowGone(HWND hwnd) {
    UserState& s = State();
    if (s.focus == hwnd) MoveFocus(0);
    if (s.capture == hwnd) s.capture = 0;
    if (g_lastActive == hwnd) g_lastActive = 0;
    if (s.lastClickHwnd == hwnd) s.lastClickHwnd = 0;
}

}  // namespace plat::user

using namespace plat::user;
using plat::IRect;
using plat::Event;
using plat::Backend;

HWND SetFocus(HWND hwnd) {
    UserState& s = State();
    HWND old = s.focus;
    if (hwnd && !IsWindow(hwnd)) return 0;
    if (hwnd == old) return old;
    if (hwnd) {
        HWND top = TopLevelOf(hwnd);
        if (top != s.active) {
            ActivateWindow(top, false);
            // The activation was refused or went to another window, such as a disabled owner's
            // popup, so the focus stays where it is.
            if (s.active != top) return 0;
            // A handler run by the activation may have set this focus already; going on would send
            // the messages twice.
            if (s.focus == hwnd) return old;
            // Read again, since activation handlers may have moved the focus and WM_KILLFOCUS must
            // go to its present holder.
            old = s.focus;
        }
    }
    MoveFocus(hwnd);
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may have destroyed the window or moved the focus on; then
    // WM_SETFOCUS would be stale.
    if (hwnd && IsWindow(hwnd) && s.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus(void) { return State().focus; }

HWND GetActiveWindow(void) { return State().active; }

HWND SetActiveWindow(HWND hwnd) {
    HWND old = State().active;
    ActivateWindow(hwnd, false);
    return old;
}

HWND SetCapture(HWND hwnd) {
    HWND old = State().capture;
    // A handle that is not a window, 0 included, ends the capture.
    State().capture = IsWindow(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture(void) { State().capture = 0; }

HWND GetCapture(void) { return State().capture; }

HCURSOR SetCursor(HCURSOR cursor) {
    UserState& s = State();
    HCURSOR old = s.cursor;
    s.cursor = cursor;
    Display().SetPointerVisible(cursor != 0 && s.cursorShowCount >= 0);
    return old;
}

int16_t ShowCursor(BOOL show) {
    UserState& s = State();
    // Calls nest: from 0, two hides give -2, and the pointer returns only after two shows.
    s.cursorShowCount += show ? 1 : -1;
    Display().SetPointerVisible(s.cursor != 0 && s.cursorShowCount >= 0);
    return static_cast<int16_t>(s.cursorShowCount);
}

void GetCursorPos(LPPOINT pt) {
    if (!pt) return;
    int x = 0, y = 0;
    Display().GetPointer(x, y);
    pt->x = static_cast<int16_t>(x);
    pt->y = static_cast<int16_t>(y);
}

void SetCursorPos(int16_t x, int16_t y) {
    Backend& b = Display();
    // On a screen 640 wide, 700 becomes 639. The inner max keeps the upper bound from falling
    // below 0, which clamp does not allow.
    int cx = std::clamp<int>(x, 0, std::max(0, b.ScreenWidth() - 1));
    int cy = std::clamp<int>(y, 0, std::max(0, b.ScreenHeight() - 1));
    b.WarpPointer(cx, cy);
}
