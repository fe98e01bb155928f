// The non-client part of top-level windows: frame, caption and the system-menu box, their
// hit testing, and dragging a window by its caption.

#include "platform/user/user_internal.h"

namespace plat::user {

namespace {

constexpr LRESULT kHtNowhere = 0, kHtClient = 1, kHtCaption = 2, kHtSysMenu = 3, kHtBorder = 18;

bool HasCaption(const Window& w) { return (w.style & WS_CAPTION) == WS_CAPTION; }

}  // namespace

void PaintNonClient(HWND hwnd, bool active) {
    Window* w = Get(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    IRect in = NonClientInsets(w->style, w->exStyle);
    if (in.left == 0 && in.top == 0) return;
    HDC hdc = GetWindowDC(hwnd);
    int W = w->rect.Width(), H = w->rect.Height();
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT outer{0, 0, static_cast<int16_t>(W), static_cast<int16_t>(H)};
    FrameRect(hdc, &outer, black);
    int f = in.left;
    if (f > 1) {
        HBRUSH face = SystemColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        RECT r{1, 1, static_cast<int16_t>(W - 1), static_cast<int16_t>(f)};
        FillRect(hdc, &r, face);
        r = {1, static_cast<int16_t>(H - f), static_cast<int16_t>(W - 1), static_cast<int16_t>(H - 1)};
        FillRect(hdc, &r, face);
        r = {1, 1, static_cast<int16_t>(f), static_cast<int16_t>(H - 1)};
        FillRect(hdc, &r, face);
        r = {static_cast<int16_t>(W - f), 1, static_cast<int16_t>(W - 1), static_cast<int16_t>(H - 1)};
        FillRect(hdc, &r, face);
        RECT inner{static_cast<int16_t>(f - 1), static_cast<int16_t>(f - 1), static_cast<int16_t>(W - f + 1),
                   static_cast<int16_t>(H - f + 1)};
        FrameRect(hdc, &inner, black);
    }
    if (HasCaption(*w)) {
        int top = f, bottom = in.top;  // caption rows, the last one a black line
        RECT cap{static_cast<int16_t>(f), static_cast<int16_t>(top), static_cast<int16_t>(W - f), static_cast<int16_t>(bottom - 1)};
        FillRect(hdc, &cap, SystemColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT line{static_cast<int16_t>(f), static_cast<int16_t>(bottom - 1), static_cast<int16_t>(W - f), static_cast<int16_t>(bottom)};
        FillRect(hdc, &line, black);
        int boxW = 0;
        if (w->style & WS_SYSMENU) {
            boxW = bottom - 1 - top;
            RECT box{static_cast<int16_t>(f), static_cast<int16_t>(top), static_cast<int16_t>(f + boxW), static_cast<int16_t>(bottom - 1)};
            FillRect(hdc, &box, SystemColorBrush(COLOR_BTNFACE));
            RECT edge{static_cast<int16_t>(f + boxW), static_cast<int16_t>(top), static_cast<int16_t>(f + boxW + 1), static_cast<int16_t>(bottom - 1)};
            FillRect(hdc, &edge, black);
            // The classic box shows a small bar with a shadow.
            int bx = f + 3, by = top + (boxW - 3) / 2;
            RECT bar{static_cast<int16_t>(bx), static_cast<int16_t>(by), static_cast<int16_t>(f + boxW - 3), static_cast<int16_t>(by + 3)};
            FillRect(hdc, &bar, SystemColorBrush(COLOR_BTNSHADOW));
            RECT barFace{static_cast<int16_t>(bx), static_cast<int16_t>(by), static_cast<int16_t>(f + boxW - 4), static_cast<int16_t>(by + 2)};
            FillRect(hdc, &barFace, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            FrameRect(hdc, &bar, black);
            boxW += 1;
        }
        RECT text{static_cast<int16_t>(f + boxW), static_cast<int16_t>(top), static_cast<int16_t>(W - f), static_cast<int16_t>(bottom - 1)};
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        DrawText(hdc, w->text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(hdc, old);
    }
    ReleaseDC(hwnd, hdc);
}

LRESULT NonClientHitTest(HWND hwnd, int x, int y) {
    Window* w = Get(hwnd);
    if (!w) return kHtNowhere;
    IRect sr = ScreenRectOf(*w);
    if (!sr.Contains(x, y)) return kHtNowhere;
    if (w->style & WS_CHILD) return kHtClient;
    IRect c = ClientRectInWindow(*w).Offset(sr.left, sr.top);
    if (c.Contains(x, y)) return kHtClient;
    IRect in = NonClientInsets(w->style, w->exStyle);
    if (HasCaption(*w) && y >= sr.top + in.left && y < sr.top + in.top) {
        int boxW = in.top - in.left;
        if ((w->style & WS_SYSMENU) && x < sr.left + in.left + boxW) return kHtSysMenu;
        return kHtCaption;
    }
    return kHtBorder;
}

LRESULT NonClientButtonDown(HWND hwnd, WPARAM hit, LPARAM) {
    if (hit == static_cast<WPARAM>(kHtSysMenu)) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, 0);
    return 0;
}

void TrackSystemMenu(HWND) {}

}  // namespace plat::user
