// The default handling every window procedure falls back on.

#include <cstring>

#include "platform/user/user_internal.h"

using namespace plat::user;
using plat::IRect;
using plat::Event;
using plat::Backend;

namespace {

// Supplies the fallback behaviour for window messages and turns some of them into others. Keys
// become posted WM_SYSCOMMAND messages, and SC_CLOSE becomes WM_CLOSE, whose default destroys the
// window. That chain lets a window procedure step in at each stage. Text lives in the Window
// record, where WM_SETTEXT writes it and the two text queries read it.
constexpr LRESULT kHtClient = 1;

HBRUSH ClassBrush(const Window& w) {
    // A result of 0 means either no background or a colour number; EraseBackground tells them
    // apart by looking at the class again. COLOR_WINDOW is 5, so it is registered as 6, yields 0
    // here and becomes colour 5 again there.
    HBRUSH b = w.cls ? w.cls->background : 0;
    // Small values name a system colour (COLOR_x + 1), as classes may register them.
    if (b && b <= 32) return 0;
    return b;
}

LRESULT EraseBackground(HWND hwnd, HDC hdc) {
    Window* w = Get(hwnd);
    if (!w || !w->cls) return 0;
    HBRUSH brush = ClassBrush(*w);
    HBRUSH temp = 0;
    if (!brush && w->cls->background) brush = temp = CreateSolidBrush(GetSysColor(static_cast<int16_t>(w->cls->background - 1)));
    if (!brush) return 0;
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, brush);
    // Only the brush made here is deleted; one registered with the class remains in use by its
    // windows.
    if (temp) DeleteObject(temp);
    return 1;
}

LRESULT SysKeyDown(HWND hwnd, WPARAM vk, LPARAM lParam) {
    // Bit 29 of lParam is set while Alt is held; a system key without it is ignored.
    bool alt = (static_cast<uint32_t>(lParam) & (1u << 29)) != 0;
    HWND top = TopLevelOf(hwnd);
    if (!alt) return 0;
    if (vk == VK_F4) {
        PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (vk == VK_ESCAPE) {
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        PostMessage(top, WM_SYSCOMMAND, shift ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    } else if (vk == VK_SPACE) {
        PostMessage(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    }
    return 0;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty paint validates the update region; without it WM_PAINT would keep coming back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(hwnd, static_cast<HDC>(wParam));
    case WM_NCPAINT: PaintNonClient(hwnd, State().active == hwnd); return 0;
    case WM_NCACTIVATE: PaintNonClient(hwnd, wParam != 0); return TRUE;
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE) {
            HWND f = GetFocus();
            // Focus already inside this window stays where it is, so activation does not take it
            // from a child control.
            if (!f || TopLevelOf(f) != hwnd) SetFocus(hwnd);
        }
        return 0;
    case WM_NCHITTEST: return NonClientHitTest(hwnd, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
    case WM_SETCURSOR: {
        // The parent is asked first, and a nonzero answer stops the child from setting its own
        // cursor.
        if ((w->style & WS_CHILD) && w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (LOWORD(lParam) == kHtClient && w->cls && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_SYSKEYDOWN: return SysKeyDown(hwnd, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && (GetKeyState(VK_CONTROL) & 0x8000))
            PostMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_TASKLIST, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are used by the system, so 0xF012 has to count as SC_MOVE, 0xF010.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(TopLevelOf(hwnd), WM_CLOSE, 0, 0); return 0;
        case SC_MOVE: MoveByKeyboard(TopLevelOf(hwnd)); return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU: TrackSystemMenu(TopLevelOf(hwnd)); return 0;
        default: return 0;
        }
    case WM_NCLBUTTONDOWN: return NonClientButtonDown(hwnd, wParam, lParam);
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        w->text = t ? t : "";
        if (!(w->style & WS_CHILD)) {
            PaintNonClient(hwnd, State().active == hwnd);
            DescribeNative(hwnd);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        if (!buf || wParam == 0) return 0;
        // Leaves room for the terminator: with a buffer of 5, "Static" is cut to "Stat" and 4 is
        // returned. The zero size was turned away above, as subtracting 1 from it would wrap.
        size_t n = std::min<size_t>(w->text.size(), wParam - 1u);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CTLCOLOR: {
        HDC hdc = static_cast<HDC>(wParam);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        int type = HIWORD(lParam);
        if (type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX || type == CTLCOLOR_MSGBOX) {
            // The background colour matches the returned brush, so text cells blend into the
            // filled area.
            SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
            return static_cast<LRESULT>(SystemColorBrush(COLOR_WINDOW));
        }
        SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
        return static_cast<LRESULT>(SystemColorBrush(type == CTLCOLOR_SCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE));
    }
    case WM_CANCELMODE: ReleaseCapture(); return 0;
    default: return 0;
    }
}
