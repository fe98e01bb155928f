// What every built-in control shares: its state object kept on the window, the font it
// draws with, the scoped device contexts it paints through, and the messages it sends to
// its parent (notifications and colour requests).
#pragma once

#include <memory>

#include "platform/user/user_internal.h"
#include "platform/win16.h"

namespace plat::user::controls {

// The state of control T on `hwnd`, or null when the window is not one of T's. The caller
// holds a reference for the length of one message, so that a parent that destroys the
// control in answer to a notification does not pull the state from under the handler.
template <class T>
std::shared_ptr<T> StateOf(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || !w->cls || w->cls->proc != &T::WndProc || !w->controlData) return nullptr;
    return std::static_pointer_cast<T>(w->controlData);
}

template <class T>
void AttachState(HWND hwnd) {
    if (Window* w = Get(hwnd)) w->controlData = std::make_shared<T>(hwnd);
}

inline void DetachState(HWND hwnd) {
    if (Window* w = Get(hwnd)) w->controlData.reset();
}

// The body of every control's window procedure: the state lives with the window from
// WM_NCCREATE to WM_NCDESTROY, and each message goes to the control's own handler.
template <class T>
LRESULT DispatchToControl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                          LRESULT (T::*handler)(UINT, WPARAM, LPARAM)) {
    if (msg == WM_NCCREATE) AttachState<T>(hwnd);
    std::shared_ptr<T> self = StateOf<T>(hwnd);
    if (msg == WM_NCDESTROY) DetachState(hwnd);
    if (!self) return DefWindowProc(hwnd, msg, wParam, lParam);
    return ((*self).*handler)(msg, wParam, lParam);
}

// The hit-test answer of controls that let clicks through to what lies under them.
constexpr LRESULT kHtTransparent = -1;

// Registers a built-in class with no background brush (the controls paint every pixel of
// themselves) and the system cursor `cursor` (IDC_ARROW, IDC_IBEAM).
void RegisterControlClass(const char* name, WNDPROC proc, LPCSTR cursor);

// WM_COMMAND(id, MAKELPARAM(control, code)) to the parent.
void Notify(HWND ctl, WORD code);

// Asks the parent for the brush and text colours of a control part (WM_CTLCOLOR with a
// CTLCOLOR_ type); a parent that answers 0 gets the default colours instead.
HBRUSH AskParentColors(HWND ctl, HDC hdc, int type);

// The dialog font as a process-lifetime font object: what a control draws with until it
// is given another by WM_SETFONT. 0 only when no UI face is installed.
HFONT DefaultFont();

// WM_SETFONT/WM_GETFONT storage; a font that has since been deleted falls back to the
// default when drawing.
class FontSlot {
public:
    void Set(HFONT font) { font_ = font; }
    HFONT Get() const { return font_; }
    HFONT ForDrawing() const;

private:
    HFONT font_ = 0;
};

// A DC for the length of a scope: BeginPaint/EndPaint, or GetDC/GetWindowDC with ReleaseDC.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { hdc_ = BeginPaint(hwnd, &ps_); }
    ~PaintScope() { EndPaint(hwnd_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return hdc_; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC hdc_ = 0;
};

class WindowDC {
public:
    WindowDC(HWND hwnd, bool wholeWindow) : hwnd_(hwnd), hdc_(wholeWindow ? GetWindowDC(hwnd) : GetDC(hwnd)) {}
    ~WindowDC() {
        if (hdc_) ReleaseDC(hwnd_, hdc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC dc() const { return hdc_; }

private:
    HWND hwnd_;
    HDC hdc_;
};

// Selects an object into a DC and puts the previous one back at the end of the scope.
class SelectScope {
public:
    SelectScope(HDC hdc, HGDIOBJ obj) : hdc_(hdc), old_(obj ? SelectObject(hdc, obj) : 0) {}
    ~SelectScope() {
        if (old_) SelectObject(hdc_, old_);
    }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC hdc_;
    HGDIOBJ old_;
};

inline RECT ClientRect(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

inline int16_t LoSigned(LPARAM lp) { return static_cast<int16_t>(LOWORD(lp)); }
inline int16_t HiSigned(LPARAM lp) { return static_cast<int16_t>(HIWORD(lp)); }

// An auto-repeated key press has bit 30 of lParam set (the key was already down).
inline bool IsKeyRepeat(LPARAM lp) { return (static_cast<uint32_t>(lp) & (1u << 30)) != 0; }
inline bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace plat::user::controls
