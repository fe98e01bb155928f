// The classic look, drawn with the GDI calls: rows and columns of the system colours, so
// that every part comes out pixel-exact at 1x.
#include "platform/user/controls/look.h"

#include <algorithm>

#include "platform/user/user_internal.h"

namespace plat::user::look {

namespace {

// Bevels thicken from this size on, as the classic parts did on larger bars.
constexpr int kThickBevelFrom = 16;
constexpr int kMaxArrowHeight = 7;

void Span(HDC hdc, int left, int top, int right, int bottom, int sysColor) {
    if (right <= left || bottom <= top) return;
    RECT r = MakeRect(left, top, right, bottom);
    FillRect(hdc, &r, SystemColorBrush(sysColor));
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

RECT MakeRect(int left, int top, int right, int bottom) {
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
            static_cast<int16_t>(bottom)};
}

RECT Inset(const RECT& r, int dx, int dy) {
    return MakeRect(r.left + dx, r.top + dy, std::max(r.left + dx, r.right - dx), std::max(r.top + dy, r.bottom - dy));
}

RECT Inset(const RECT& r, int d) { return Inset(r, d, d); }

RECT CentredIn(const RECT& r, int w, int h) {
    int left = r.left + (Width(r) - w) / 2;
    int top = r.top + (Height(r) - h) / 2;
    return MakeRect(left, top, left + w, top + h);
}

void FillSys(HDC hdc, const RECT& r, int sysColor) { FillRect(hdc, &r, SystemColorBrush(sysColor)); }

void FrameSys(HDC hdc, const RECT& r, int sysColor) { FrameRect(hdc, &r, SystemColorBrush(sysColor)); }

RECT DrawRaised(HDC hdc, const RECT& r, int highlight, int shadow) {
    FillSys(hdc, r, COLOR_BTNFACE);
    // The highlight first; the shadow over it mitres the two far corners.
    for (int i = 0; i < highlight; ++i) {
        Span(hdc, r.left, r.top + i, r.right - 1 - i, r.top + i + 1, COLOR_BTNHIGHLIGHT);
        Span(hdc, r.left + i, r.top, r.left + i + 1, r.bottom - 1 - i, COLOR_BTNHIGHLIGHT);
    }
    for (int i = 0; i < shadow; ++i) {
        Span(hdc, r.left + i, r.bottom - 1 - i, r.right, r.bottom - i, COLOR_BTNSHADOW);
        Span(hdc, r.right - 1 - i, r.top + i, r.right - i, r.bottom, COLOR_BTNSHADOW);
    }
    return MakeRect(r.left + highlight, r.top + highlight, std::max(r.left + highlight, r.right - shadow),
                    std::max(r.top + highlight, r.bottom - shadow));
}

RECT DrawPushed(HDC hdc, const RECT& r) {
    FillSys(hdc, r, COLOR_BTNFACE);
    Span(hdc, r.left, r.top, r.right, r.top + 1, COLOR_BTNSHADOW);
    Span(hdc, r.left, r.top, r.left + 1, r.bottom, COLOR_BTNSHADOW);
    return Inset(r, 1);
}

RECT DrawPushButton(HDC hdc, const RECT& r, bool isDefault, bool pushed) {
    if (Width(r) < 4 || Height(r) < 4) {
        FillSys(hdc, r, COLOR_BTNFACE);
        return r;
    }
    // The outer frame skips its four corner pixels: the rounded-off corners.
    Span(hdc, r.left + 1, r.top, r.right - 1, r.top + 1, COLOR_WINDOWFRAME);
    Span(hdc, r.left + 1, r.bottom - 1, r.right - 1, r.bottom, COLOR_WINDOWFRAME);
    Span(hdc, r.left, r.top + 1, r.left + 1, r.bottom - 1, COLOR_WINDOWFRAME);
    Span(hdc, r.right - 1, r.top + 1, r.right, r.bottom - 1, COLOR_WINDOWFRAME);
    RECT inner = Inset(r, 1);
    if (isDefault) {
        FrameSys(hdc, inner, COLOR_WINDOWFRAME);
        inner = Inset(inner, 1);
    }
    if (!pushed) return DrawRaised(hdc, inner, 1, 2);
    // The caption of a pushed button moves with it instead of being centred anew.
    DrawPushed(hdc, inner);
    return MakeRect(inner.left + 1 + kPressOffset, inner.top + 1 + kPressOffset, inner.right - 2 + kPressOffset,
                    inner.bottom - 2 + kPressOffset);
}

void DrawFocusRect(HDC hdc, const RECT& r) {
    if (Width(r) <= 0 || Height(r) <= 0) return;
    COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    // One checkerboard for all four sides, so the dots meet evenly at the corners.
    const int parity = (r.left + r.top) & 1;
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == parity) SetPixel(hdc, static_cast<int16_t>(x), static_cast<int16_t>(y), ink);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        dot(r.right - 1, y);
    }
}

void DrawCheckBox(HDC hdc, const RECT& box, bool checked, bool pushed) {
    FillSys(hdc, box, COLOR_WINDOW);
    FrameSys(hdc, box, COLOR_WINDOWFRAME);
    // A box held down under the pointer shows a doubled frame.
    if (pushed) FrameSys(hdc, Inset(box, 1), COLOR_WINDOWFRAME);
    if (!checked) return;
    RECT in = Inset(box, 1);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(hdc, pen);
    // LineTo leaves out its end point, so each diagonal ends one past the corner it reaches.
    MoveTo(hdc, in.left, in.top);
    LineTo(hdc, in.right, in.bottom);
    MoveTo(hdc, static_cast<int16_t>(in.right - 1), in.top);
    LineTo(hdc, static_cast<int16_t>(in.left - 1), in.bottom);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void DrawGroupFrame(HDC hdc, const RECT& r, int lineY, int gapLeft, int gapRight) {
    if (gapRight <= gapLeft) {
        Span(hdc, r.left, lineY, r.right, lineY + 1, COLOR_WINDOWFRAME);
    } else {
        Span(hdc, r.left, lineY, std::max<int>(r.left, gapLeft), lineY + 1, COLOR_WINDOWFRAME);
        Span(hdc, std::min<int>(r.right, gapRight), lineY, r.right, lineY + 1, COLOR_WINDOWFRAME);
    }
    Span(hdc, r.left, lineY, r.left + 1, r.bottom, COLOR_WINDOWFRAME);
    Span(hdc, r.right - 1, lineY, r.right, r.bottom, COLOR_WINDOWFRAME);
    Span(hdc, r.left, r.bottom - 1, r.right, r.bottom, COLOR_WINDOWFRAME);
}

void DrawArrowButton(HDC hdc, const RECT& r, Arrow arrow, bool pushed, bool enabled) {
    int shadow = std::min(Width(r), Height(r)) >= kThickBevelFrom ? 2 : 1;
    if (pushed)
        DrawPushed(hdc, r);
    else
        DrawRaised(hdc, r, 1, shadow);
    const bool horizontal = arrow == Arrow::Left || arrow == Arrow::Right;
    const int across = horizontal ? Height(r) : Width(r);
    // An odd height keeps the point on the centre row; the depth is half of it, rounded up.
    int tall = std::min(kMaxArrowHeight, ((across + 1) / 2) | 1);
    if (tall < 3) return;
    int deep = (tall + 1) / 2;
    RECT box = horizontal ? CentredIn(r, deep, tall) : CentredIn(r, tall, deep);
    if (pushed)
        box = MakeRect(box.left + kPressOffset, box.top + kPressOffset, box.right + kPressOffset,
                       box.bottom + kPressOffset);
    int ink = enabled ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW;
    for (int i = 0; i < deep; ++i) {
        // Row (or column) i from the point holds 2i + 1 pixels.
        int half = i;
        int mid = horizontal ? box.top + tall / 2 : box.left + tall / 2;
        switch (arrow) {
        case Arrow::Left: Span(hdc, box.left + i, mid - half, box.left + i + 1, mid + half + 1, ink); break;
        case Arrow::Right: Span(hdc, box.right - 1 - i, mid - half, box.right - i, mid + half + 1, ink); break;
        case Arrow::Up: Span(hdc, mid - half, box.top + i, mid + half + 1, box.top + i + 1, ink); break;
        case Arrow::Down: Span(hdc, mid - half, box.bottom - 1 - i, mid + half + 1, box.bottom - i, ink); break;
        }
    }
}

void DrawThumb(HDC hdc, const RECT& r) {
    DrawRaised(hdc, r, 1, std::min(Width(r), Height(r)) >= kThickBevelFrom ? 2 : 1);
}

}  // namespace plat::user::look
