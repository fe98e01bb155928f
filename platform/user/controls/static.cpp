// The "static" class: text (left, centred or right, wrapped at words, with '&'
// underlines), an icon named by the control's text, and plain black, grey or white
// rectangles and frames. Statics take no input; the pointer passes through them.
#include <string>

#include "platform/gdi/gdi_internal.h"
#include "platform/user/controls/control_base.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/look.h"

namespace plat::user::controls {

namespace {

// Paints the static control in answer to window messages and holds its two pieces of state, a font
// and an icon handle. OnMessage routes each message: text goes to DefWindowProc for storage and is
// read back from the Window record when painting, while the icon is kept in the object. OnPaint
// picks the drawing by the type bits of the style and leaves text to PaintText. Changes to text,
// icon or enabled state end in Redraw, which paints at once, so the new state has to be stored
// first.
constexpr UINT kTypeMask = 0x1F;

}  // namespace

class Static {
public:
    explicit Static(HWND hwnd) : hwnd_(hwnd) {}
    static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    // Reads the style afresh on each call, so a changed style counts from the next use. For
    // example 0x50000003 (child, visible, SS_ICON) gives 3; flags above the low five bits, such as
    // SS_NOPREFIX, drop out.
    UINT Type() const { return static_cast<UINT>(GetWindowLong(hwnd_, GWL_STYLE)) & kTypeMask; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCreate(const CREATESTRUCT* cs);
    void OnPaint();
    HICON OnSetIcon(HICON icon);
    void PaintText(HDC hdc, const RECT& rc);
    void FitToIcon();
    void Redraw();

    HWND hwnd_;
    FontSlot font_;
    // Borrowed handle: this class does not destroy it, and STM_SETICON hands the previous one back
    // to the caller.
    HICON icon_ = 0;
};

LRESULT Static::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DispatchToControl(hwnd, msg, wParam, lParam, &Static::OnMessage);
}

LRESULT Static::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: OnCreate(reinterpret_cast<const CREATESTRUCT*>(lParam)); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;  // text and icons fill themselves; frames leave their inside alone
    case WM_NCHITTEST: return kHtTransparent;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ENABLE: Redraw(); return 0;
    case WM_SETTEXT: {
        // The default procedure stores the string, and Redraw paints from that store, so the order
        // matters.
        LRESULT r = DefWindowProc(hwnd_, msg, wParam, lParam);
        Redraw();
        return r;
    }
    case WM_SETFONT:
        font_.Set(static_cast<HFONT>(wParam));
        if (LOWORD(lParam)) Redraw();
        return 0;
    case WM_GETFONT: return static_cast<LRESULT>(font_.Get());
    case STM_SETICON: return static_cast<LRESULT>(OnSetIcon(static_cast<HICON>(wParam)));
    case STM_GETICON: return static_cast<LRESULT>(icon_);
    default: return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
}

void Static::OnCreate(const CREATESTRUCT* cs) {
    // Below, the ordinal test must precede the look at the first character, because an ordinal is
    // not a readable pointer.
    if (Type() != SS_ICON || !cs || !cs->lpszName) return;
    // The text of an icon static names an icon resource of the creating module ("#100").
    if (IS_INTRESOURCE(cs->lpszName) || cs->lpszName[0]) icon_ = LoadIcon(cs->hInstance, cs->lpszName);
    FitToIcon();
}

HICON Static::OnSetIcon(HICON icon) {
    HICON old = icon_;
    if (Type() != SS_ICON) return 0;
    icon_ = icon;
    // FitToIcon does nothing when the size already matches, so the redraw after it is still needed
    // to show the new icon.
    FitToIcon();
    Redraw();
    return old;
}

void Static::FitToIcon() {
    // An icon static is as big as its icon, whatever size it was made with.
    const gdi::IconImage* image = icon_ ? gdi::GetIconImage(icon_) : nullptr;
    if (!image) return;
    Window* w = Get(hwnd_);
    // The top left corner stays put and only the size changes: a control made 0 by 0 with a 32 by
    // 32 icon becomes 32 by 32.
    if (!w || (w->rect.Width() == image->width && w->rect.Height() == image->height)) return;
    MoveWindow(hwnd_, static_cast<int16_t>(w->rect.left), static_cast<int16_t>(w->rect.top),
               static_cast<int16_t>(image->width), static_cast<int16_t>(image->height), TRUE);
}

void Static::Redraw() {
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
}

void Static::OnPaint() {
    PaintScope paint(hwnd_);
    HDC hdc = paint.dc();
    if (!hdc) return;
    RECT rc = ClientRect(hwnd_);
    switch (Type()) {
    case SS_ICON: {
        HBRUSH background = AskParentColors(hwnd_, hdc, CTLCOLOR_STATIC);
        FillRect(hdc, &rc, background);
        if (icon_) DrawIcon(hdc, 0, 0, icon_);
        break;
    }
    case SS_BLACKRECT: look::FillSys(hdc, rc, COLOR_WINDOWFRAME); break;
    case SS_GRAYRECT: look::FillSys(hdc, rc, COLOR_BTNSHADOW); break;
    case SS_WHITERECT: look::FillSys(hdc, rc, COLOR_WINDOW); break;
    case SS_BLACKFRAME: look::FrameSys(hdc, rc, COLOR_WINDOWFRAME); break;
    case SS_GRAYFRAME: look::FrameSys(hdc, rc, COLOR_BTNSHADOW); break;
    case SS_WHITEFRAME: look::FrameSys(hdc, rc, COLOR_WINDOW); break;
    default: PaintText(hdc, rc); break;
    }
}

void Static::PaintText(HDC hdc, const RECT& rc) {
    HBRUSH background = AskParentColors(hwnd_, hdc, CTLCOLOR_STATIC);
    // Filled before the test for empty text, so that clearing the text also wipes what was drawn
    // earlier.
    FillRect(hdc, &rc, background);
    const Window* w = Get(hwnd_);
    if (!w || w->text.empty()) return;
    UINT format = DT_EXPANDTABS;
    switch (Type()) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    // Assigns instead of adding, which drops DT_EXPANDTABS as well as word wrapping.
    case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (GetWindowLong(hwnd_, GWL_STYLE) & SS_NOPREFIX) format |= DT_NOPREFIX;
    SelectScope font(hdc, font_.ForDrawing());
    SetBkMode(hdc, TRANSPARENT);
    // Comes after AskParentColors so that grey replaces a text colour set during that call.
    if (!IsWindowEnabled(hwnd_)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    RECT area = rc;
    DrawText(hdc, w->text.c_str(), -1, &area, format);
}

}  // namespace plat::user::controls

void plat::user::RegisterStaticClass() {
    controls::RegisterControlClass("static", &controls::Static::WndProc, IDC_ARROW);
}
