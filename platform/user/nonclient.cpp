// The non-client part of top-level windows in the classic look: the frame, the caption bar
// with its centred title and the system-menu box; hit testing; and moving a window by
// dragging its caption.

#include "platform/user/user_internal.h"

namespace plat::user {

namespace {

constexpr LRESULT kHtNowhere = 0, kHtClient = 1, kHtCaption = 2, kHtSysMenu = 3, kHtBorder = 18;

bool HasCaption(const Window& w) { return (w.style & WS_CAPTION) == WS_CAPTION; }

// The system-menu box is as wide as the caption bar is high, less its black line.
int SysMenuBoxWidth(const IRect& in) { return in.top - in.left - 1; }

// A window DC that draws in window coordinates, released when done.
class FramePainter {
public:
    explicit FramePainter(HWND hwnd) : hwnd_(hwnd), hdc_(GetWindowDC(hwnd)) {}
    ~FramePainter() {
        if (hdc_) ReleaseDC(hwnd_, hdc_);
    }
    FramePainter(const FramePainter&) = delete;
    FramePainter& operator=(const FramePainter&) = delete;

    bool Ok() const { return hdc_ != 0; }
    HDC Dc() const { return hdc_; }

    void Fill(int left, int top, int right, int bottom, HBRUSH brush) const {
        RECT r = Rect(left, top, right, bottom);
        FillRect(hdc_, &r, brush);
    }
    void Frame(int left, int top, int right, int bottom, HBRUSH brush) const {
        RECT r = Rect(left, top, right, bottom);
        FrameRect(hdc_, &r, brush);
    }
    static RECT Rect(int left, int top, int right, int bottom) {
        return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
    }

private:
    HWND hwnd_;
    HDC hdc_;
};

HBRUSH Black() { return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)); }

// Dialog frames take the caption's colour, sizing frames the border grey; both sit between
// an outer and an inner black line.
void PaintFrame(const FramePainter& p, const Window& w, const IRect& in, bool active) {
    int W = w.rect.Width(), H = w.rect.Height(), f = in.left;
    p.Frame(0, 0, W, H, Black());
    if (f < 3) return;
    bool sizing = (w.style & WS_THICKFRAME) && !(w.style & DS_MODALFRAME) && !(w.exStyle & WS_EX_DLGMODALFRAME);
    int color = sizing ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                       : (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    HBRUSH band = SystemColorBrush(color);
    p.Fill(1, 1, W - 1, f - 1, band);
    p.Fill(1, H - f + 1, W - 1, H - 1, band);
    p.Fill(1, f - 1, f - 1, H - f + 1, band);
    p.Fill(W - f + 1, f - 1, W - 1, H - f + 1, band);
    p.Frame(f - 1, f - 1, W - f + 1, H - f + 1, Black());
}

// The grey box with the short bar and its shadow, as the classic dialog shows it.
void PaintSysMenuBox(const FramePainter& p, int left, int top, int size) {
    p.Fill(left, top, left + size, top + size, SystemColorBrush(COLOR_BTNFACE));
    p.Fill(left + size, top, left + size + 1, top + size, Black());
    int barW = size * 2 / 3 - 1, barH = 4;
    int bx = left + (size - barW - 1) / 2, by = top + (size - barH - 1) / 2;
    p.Fill(bx + 1, by + 1, bx + barW + 1, by + barH + 1, SystemColorBrush(COLOR_BTNSHADOW));
    p.Frame(bx, by, bx + barW, by + barH, Black());
    p.Fill(bx + 1, by + 1, bx + barW - 1, by + barH - 1, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void PaintCaption(const FramePainter& p, const Window& w, const IRect& in, bool active) {
    int W = w.rect.Width(), f = in.left, top = f, bottom = in.top - 1;
    p.Fill(f, top, W - f, bottom, SystemColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    p.Fill(f, bottom, W - f, bottom + 1, Black());
    int textLeft = f;
    if (w.style & WS_SYSMENU) {
        int box = SysMenuBoxWidth(in);
        PaintSysMenuBox(p, f, top, box);
        textLeft = f + box + 1;
    }
    RECT text = FramePainter::Rect(textLeft, top, W - f, bottom);
    HDC hdc = p.Dc();
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    DrawText(hdc, w.text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, old);
}

// Follows the pointer with the window until the button is released; Esc puts it back.
void DragByCaption(HWND hwnd, POINT start) {
    RECT origin;
    GetWindowRect(hwnd, &origin);
    int16_t width = static_cast<int16_t>(origin.right - origin.left);
    int16_t height = static_cast<int16_t>(origin.bottom - origin.top);
    SetCapture(hwnd);
    for (;;) {
        if (GetCapture() != hwnd || !IsWindow(hwnd)) return;
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_MOVE)) continue;
        if (msg.message == WM_MOUSEMOVE) {
            MoveWindow(hwnd, static_cast<int16_t>(origin.left + msg.pt.x - start.x),
                       static_cast<int16_t>(origin.top + msg.pt.y - start.y), width, height, FALSE);
        } else if (msg.message == WM_LBUTTONUP) {
            break;
        } else if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_ESCAPE) {
            // With no focus anywhere keys come as system keys; Esc must still end the drag.
            MoveWindow(hwnd, origin.left, origin.top, width, height, FALSE);
            break;
        } else if ((msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR) ||
                   (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK)) {
            // Other input waits for the end of the move.
        } else {
            DispatchMessage(&msg);
        }
    }
    if (GetCapture() == hwnd) ReleaseCapture();
}

bool IsKeyMessage(UINT m) { return m >= WM_KEYDOWN && m <= WM_SYSCHAR; }
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

}  // namespace

// The window itself moves, not an outline of it as on the classic desktop: in configuration
// mode every window is a window of the real desktop, and nothing may draw outside them.
void MoveByKeyboard(HWND hwnd) {
    constexpr int kStep = 8;
    RECT origin;
    if (!IsWindow(hwnd)) return;
    GetWindowRect(hwnd, &origin);
    const int16_t width = static_cast<int16_t>(origin.right - origin.left);
    const int16_t height = static_cast<int16_t>(origin.bottom - origin.top);
    int x = origin.left, y = origin.top;
    POINT last;
    GetCursorPos(&last);
    auto place = [&] { MoveWindow(hwnd, static_cast<int16_t>(x), static_cast<int16_t>(y), width, height, FALSE); };
    SetCapture(hwnd);
    for (bool done = false; !done;) {
        if (GetCapture() != hwnd || !IsWindow(hwnd)) return;
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_MOVE)) continue;
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            switch (msg.wParam) {
            case VK_LEFT: x -= kStep; place(); break;
            case VK_RIGHT: x += kStep; place(); break;
            case VK_UP: y -= kStep; place(); break;
            case VK_DOWN: y += kStep; place(); break;
            case VK_RETURN: done = true; break;
            case VK_ESCAPE:
                x = origin.left;
                y = origin.top;
                place();
                done = true;
                break;
            default: break;
            }
        } else if (msg.message == WM_MOUSEMOVE) {
            // From where the pointer was when the move began, the window follows it.
            if (msg.pt.x != last.x || msg.pt.y != last.y) {
                x += msg.pt.x - last.x;
                y += msg.pt.y - last.y;
                place();
            }
            last = msg.pt;
        } else if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) {
            done = true;  // a press keeps the place
        } else if (IsKeyMessage(msg.message) || IsMouseMessage(msg.message)) {
            // Other input waits for the end of the move.
        } else {
            DispatchMessage(&msg);
        }
    }
    if (GetCapture() == hwnd) ReleaseCapture();
}

void PaintNonClient(HWND hwnd, bool active) {
    Window* w = Get(hwnd);
    if (!w || (w->style & WS_CHILD)) return;
    IRect in = NonClientInsets(w->style, w->exStyle);
    if (in.left == 0 && in.top == 0) return;
    FramePainter p(hwnd);
    if (!p.Ok()) return;
    PaintFrame(p, *w, in, active);
    if (HasCaption(*w) && in.top > in.left) PaintCaption(p, *w, in, active);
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
    if (HasCaption(*w) && y >= sr.top + in.left && y < sr.top + in.top && x >= sr.left + in.left &&
        x < sr.right - in.right) {
        if ((w->style & WS_SYSMENU) && x < sr.left + in.left + SysMenuBoxWidth(in)) return kHtSysMenu;
        return kHtCaption;
    }
    return kHtBorder;
}

IRect CaptionDragArea(const Window& w) {
    if ((w.style & WS_CHILD) || !HasCaption(w)) return {};
    IRect in = NonClientInsets(w.style, w.exStyle);
    if (in.top <= in.left) return {};
    int left = in.left + ((w.style & WS_SYSMENU) ? SysMenuBoxWidth(in) : 0);
    return {left, in.left, w.rect.Width() - in.right, in.top};
}

LRESULT NonClientButtonDown(HWND hwnd, WPARAM hit, LPARAM screenPoint) {
    HWND top = TopLevelOf(hwnd);
    if (hit == static_cast<WPARAM>(kHtSysMenu)) {
        SendMessage(top, WM_SYSCOMMAND, SC_MOUSEMENU, screenPoint);
    } else if (hit == static_cast<WPARAM>(kHtCaption) && top) {
        POINT start{static_cast<int16_t>(LOWORD(screenPoint)), static_cast<int16_t>(HIWORD(screenPoint))};
        DragByCaption(top, start);
    }
    return 0;
}

}  // namespace plat::user
