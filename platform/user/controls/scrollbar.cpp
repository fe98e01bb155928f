// The "scrollbar" class (horizontal or vertical) and the scroll-range calls on it. The bar
// reports presses on its arrows and page areas, with auto-repeat while held, and drags of
// its thumb, to the parent as WM_HSCROLL/WM_VSCROLL; it never moves its own position: the
// parent answers with SetScrollPos.
#include <algorithm>

#include "platform/user/controls/control_base.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/look.h"

namespace plat::user::controls {

namespace {

constexpr UINT kRepeatTimer = 1;
// A held arrow or page area scrolls at the press, again about 400 ms later, and then about every
// 100 ms, because the first tick restarts the timer with the shorter period.
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatPeriodMs = 100;

}  // namespace

// A press runs from OnButtonDown through mouse moves and timer ticks to OnButtonUp or
// CancelTracking, with pressed_ saying which stage handler applies. Painting and hit testing both
// go through LayoutFor, so what is drawn and what reacts to the pointer agree. pos_ changes only
// in SetPos and SetRange; a drag works on trackPos_ until the parent takes the new position over.
class ScrollBar {
public:
    explicit ScrollBar(HWND hwnd) : hwnd_(hwnd) {}
    static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    int16_t SetPos(int16_t pos, bool redraw);
    int16_t Pos() const { return pos_; }
    void SetRange(int16_t minPos, int16_t maxPos, bool redraw);
    void Range(int16_t& minPos, int16_t& maxPos) const {
        minPos = min_;
        maxPos = max_;
    }

private:
    enum class Part { None, LineDec, PageDec, Thumb, PageInc, LineInc };

    // Positions along the bar ("along") and across it, so one layout serves both
    // orientations. The thumb's frame lines overlap those of the arrows at either end.
    struct Layout {
        int length = 0, thickness = 0;
        int arrow = 0;                       // the arrow squares' size along the bar
        // A travel of 0 still leaves room for a thumb that cannot move; a negative one means that
        // no thumb fits between the arrows.
        int thumbMin = 0, travel = -1;       // where the thumb's frame may start, and how far it moves
        int thumbAt = 0;                     // where it starts now
        bool hasThumb = false;
    };

    bool Vertical() const { return (GetWindowLong(hwnd_, GWL_STYLE) & SBS_VERT) != 0; }
    bool Enabled() const { return IsWindowEnabled(hwnd_) != 0; }
    RECT Along(int a0, int c0, int a1, int c1) const;
    Layout LayoutFor(int16_t pos) const;
    Part HitTest(int x, int y) const;
    WORD CodeOf(Part part) const;
    int16_t PosAt(const Layout& l, int thumbAt) const;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnButtonUp();
    void OnTimer(WPARAM id);
    void OnKeyDown(WPARAM vk);
    void OnKeyUp(WPARAM vk);
    void CancelTracking();
    void Send(WORD code, int16_t pos = 0);
    void Redraw();

    HWND hwnd_;
    int16_t min_ = 0, max_ = 0, pos_ = 0;  // a scroll-bar control starts with an empty range
    // Anything but None means a press is in progress; a second button-down is ignored until it
    // ends.
    Part pressed_ = Part::None;            // the part held down with the mouse
    bool pressedInside_ = false;           // the pointer is over it: drawn pushed
    bool repeating_ = false;               // past the first auto-repeat delay
    int lastX_ = 0, lastY_ = 0;            // the pointer, for the repeats
    int dragOffset_ = 0;                   // from the thumb's start to the pointer
    int16_t trackPos_ = 0;                 // the position the dragged thumb stands for
    bool focused_ = false;
};

LRESULT ScrollBar::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DispatchToControl(hwnd, msg, wParam, lParam, &ScrollBar::OnMessage);
}

LRESULT ScrollBar::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: OnPaint(); return 0;
    // Claiming the background as erased avoids a flash before OnPaint, which covers the bar
    // itself.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click, so it is handled as a plain press
    // and no step is lost.
    case WM_LBUTTONDBLCLK: OnButtonDown(LoSigned(lParam), HiSigned(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(LoSigned(lParam), HiSigned(lParam)); return 0;
    case WM_LBUTTONUP: OnButtonUp(); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case WM_KEYUP: OnKeyUp(wParam); return 0;
    case WM_CANCELMODE: CancelTracking(); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        Redraw();
        return 0;
    case WM_ENABLE:
        // Tracking ends before the redraw, so a bar disabled in mid-press doesn't stay drawn as
        // pushed or keep its repeat timer.
        if (!wParam) CancelTracking();
        Redraw();
        return 0;
    // This makes a dialog pass the arrow keys to the bar instead of using them to move the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------
// Position and range
// ---------------------------------------------------------------------------------------

int16_t ScrollBar::SetPos(int16_t pos, bool redraw) {
    int16_t old = pos_;
    // std::clamp needs its lower bound first, so the ends are sorted in case the range was set
    // backwards: with 10 to 0 the bounds are still 0 and 10, and a position of 15 becomes 10.
    // During a thumb drag the new value is stored but not visible, since painting follows
    // trackPos_ until the release.
    pos_ = std::clamp(pos, std::min(min_, max_), std::max(min_, max_));
    if (redraw) Redraw();
    return old;
}

void ScrollBar::SetRange(int16_t minPos, int16_t maxPos, bool redraw) {
    min_ = minPos;
    max_ = maxPos;
    // The old position is pulled into the new range: 80 in 0 to 100 becomes 50 when the range
    // shrinks to 0 to 50. The parent gets no message about it.
    pos_ = std::clamp(pos_, std::min(min_, max_), std::max(min_, max_));
    if (redraw) Redraw();
}

// ---------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------

RECT ScrollBar::Along(int a0, int c0, int a1, int c1) const {
    // Callers give start and end along the bar and across it; a vertical bar merely swaps the
    // axes, so no other drawing code needs two versions.
    return Vertical() ? look::MakeRect(c0, a0, c1, a1) : look::MakeRect(a0, c0, a1, c1);
}

ScrollBar::Layout ScrollBar::LayoutFor(int16_t pos) const {
    RECT rc = ClientRect(hwnd_);
    Layout l;
    l.length = Vertical() ? rc.bottom : rc.right;
    l.thickness = Vertical() ? rc.right : rc.bottom;
    // Square arrows, squeezed when the bar is shorter than two of them.
    l.arrow = std::min(l.thickness, l.length / 2);
    // The thumb is as long as an arrow and shares one line with each of them. For a bar of 100 by
    // 16, arrow is 16, thumbMin is 15 and travel is 100 - 48 + 2 = 54, so the thumb starts between
    // 15 and 69. At 69 its last line is 84, the first line of the far arrow.
    l.thumbMin = l.arrow - 1;
    l.travel = l.length - 3 * l.arrow + 2;
    const int range = max_ - min_;
    // An empty or backwards range, a bar too short and a disabled bar all show no thumb. Testing
    // range here also guards the division below.
    l.hasThumb = range > 0 && l.travel >= 0 && Enabled();
    // Rounded both ways, so that a thumb dropped where a position draws it gives that position.
    if (l.hasThumb)
        l.thumbAt = l.thumbMin + static_cast<int>((static_cast<long>(pos - min_) * l.travel + range / 2) / range);
    return l;
}

// The inverse of the thumbAt formula in LayoutFor. With travel 54 and a range of 0 to 10, position
// 3 draws at 15 + (162 + 5) / 10 = 31, and 31 gives back (160 + 27) / 54 = 3. A thumb start beyond
// either end counts as that end, so a drag can't leave the range.
int16_t ScrollBar::PosAt(const Layout& l, int thumbAt) const {
    const int range = max_ - min_;
    if (l.travel <= 0 || range <= 0) return min_;
    long offset = std::clamp(thumbAt - l.thumbMin, 0, l.travel);
    return static_cast<int16_t>(min_ + (offset * range + l.travel / 2) / l.travel);
}

ScrollBar::Part ScrollBar::HitTest(int x, int y) const {
    // During a drag the thumb is looked for where it is drawn, which is trackPos_ and not pos_.
    Layout l = LayoutFor(pressed_ == Part::Thumb ? trackPos_ : pos_);
    int a = Vertical() ? y : x, c = Vertical() ? x : y;
    if (a < 0 || a >= l.length || c < 0 || c >= l.thickness) return Part::None;
    // The arrows are tested before the thumb, so the frame lines they share belong to the arrows.
    if (a < l.arrow) return Part::LineDec;
    if (a >= l.length - l.arrow) return Part::LineInc;
    // Without a thumb there is nothing to page towards, so the whole track is dead while the
    // arrows still react.
    if (!l.hasThumb) return Part::None;
    if (a < l.thumbAt) return Part::PageDec;
    if (a < l.thumbAt + l.arrow) return Part::Thumb;
    return Part::PageInc;
}

WORD ScrollBar::CodeOf(Part part) const {
    switch (part) {
    case Part::LineDec: return SB_LINELEFT;
    case Part::LineInc: return SB_LINERIGHT;
    case Part::PageDec: return SB_PAGELEFT;
    case Part::PageInc: return SB_PAGERIGHT;
    // OnButtonDown and OnTimer both sort out None and Thumb before they call this, so only the
    // four scrolling parts reach it from there.
    default: return SB_ENDSCROLL;
    }
}

// ---------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------

void ScrollBar::OnPaint() {
    PaintScope paint(hwnd_);
    HDC hdc = paint.dc();
    if (!hdc) return;
    const Layout l = LayoutFor(pressed_ == Part::Thumb ? trackPos_ : pos_);
    if (l.length <= 0 || l.thickness <= 0) return;
    HBRUSH track = AskParentColors(hwnd_, hdc, CTLCOLOR_SCROLLBAR);
    const int len = l.length, thick = l.thickness, arrow = l.arrow;
    const bool enabled = Enabled();

    look::FrameSys(hdc, Along(0, 0, len, thick), COLOR_WINDOWFRAME);
    // With an arrow of one pixel the separator would fall on the outer frame, and with none it
    // would start outside the bar.
    if (arrow >= 2) {
        look::FillSys(hdc, Along(arrow - 1, 0, arrow, thick), COLOR_WINDOWFRAME);
        look::FillSys(hdc, Along(len - arrow, 0, len - arrow + 1, thick), COLOR_WINDOWFRAME);
    }
    const look::Arrow dec = Vertical() ? look::Arrow::Up : look::Arrow::Left;
    const look::Arrow inc = Vertical() ? look::Arrow::Down : look::Arrow::Right;
    look::DrawArrowButton(hdc, Along(1, 1, arrow - 1, thick - 1), dec,
                          pressed_ == Part::LineDec && pressedInside_, enabled);
    look::DrawArrowButton(hdc, Along(len - arrow + 1, 1, len - 1, thick - 1), inc,
                          pressed_ == Part::LineInc && pressedInside_, enabled);

    // The page areas, with the one held down shown inverted.
    const int trackFrom = arrow, trackTo = len - arrow;
    const int thumbFrom = l.hasThumb ? l.thumbAt : trackTo, thumbTo = l.hasThumb ? l.thumbAt + arrow : trackTo;
    // The thumb's outer lines may lie on the arrows' lines, one pixel outside the track. The max
    // here and the min below then give an empty page area instead of a reversed rectangle.
    RECT pageDec = Along(trackFrom, 1, std::max(trackFrom, thumbFrom), thick - 1);
    RECT pageInc = Along(std::min(trackTo, thumbTo), 1, trackTo, thick - 1);
    if (!l.hasThumb) pageDec = Along(trackFrom, 1, trackTo, thick - 1);
    FillRect(hdc, &pageDec, track);
    if (l.hasThumb) FillRect(hdc, &pageInc, track);
    if (pressedInside_ && pressed_ == Part::PageDec) InvertRect(hdc, &pageDec);
    if (pressedInside_ && pressed_ == Part::PageInc) InvertRect(hdc, &pageInc);

    // The thumb comes after the arrows and page areas because its frame lines may cover the
    // arrows' separators at either end.
    if (l.hasThumb) {
        look::FillSys(hdc, Along(thumbFrom, 0, thumbFrom + 1, thick), COLOR_WINDOWFRAME);
        look::FillSys(hdc, Along(thumbTo - 1, 0, thumbTo, thick), COLOR_WINDOWFRAME);
        RECT inside = Along(thumbFrom + 1, 1, thumbTo - 1, thick - 1);
        look::DrawThumb(hdc, inside);
        if (focused_) look::DrawFocusRect(hdc, look::Inset(inside, 2));
    }
}

void ScrollBar::Redraw() {
    InvalidateRect(hwnd_, nullptr, FALSE);
    // Painting at once shows the pressed state before the parent is told, however long its handler
    // takes.
    UpdateWindow(hwnd_);
}

// ---------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------

void ScrollBar::Send(WORD code, int16_t pos) {
    HWND parent = GetParent(hwnd_);
    if (!parent) return;
    // The code travels in wParam, the position in the low word of lParam and the bar's handle in
    // the high word. A position of -5 arrives as 0xFFFB, so the parent has to read the low word as
    // signed.
    SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, code, MAKELPARAM(pos, hwnd_));
}

void ScrollBar::OnButtonDown(int x, int y) {
    if (!Enabled() || pressed_ != Part::None) return;
    if ((GetWindowLong(hwnd_, GWL_STYLE) & WS_TABSTOP) && GetFocus() != hwnd_) {
        SetFocus(hwnd_);
        // A focus change runs other handlers, which may destroy the bar.
        if (!IsWindow(hwnd_)) return;
    }
    Part part = HitTest(x, y);
    if (part == Part::None) return;
    SetCapture(hwnd_);
    pressed_ = part;
    pressedInside_ = true;
    lastX_ = x;
    lastY_ = y;
    if (part == Part::Thumb) {
        Layout l = LayoutFor(pos_);
        // Keeping the grip point stops the thumb from jumping under the pointer: gripped at 40
        // with the thumb at 31, the offset is 9.
        dragOffset_ = (Vertical() ? y : x) - l.thumbAt;
        trackPos_ = pos_;
        Redraw();
        return;
    }
    repeating_ = false;
    // Timer, state and picture are all in place before Send, because the parent's handler may move
    // the position, disable the bar or destroy it. Nothing follows the Send for the same reason.
    SetTimer(hwnd_, kRepeatTimer, kRepeatDelayMs, nullptr);
    Redraw();
    Send(CodeOf(part));
}

void ScrollBar::OnMouseMove(int x, int y) {
    if (pressed_ == Part::None) return;
    lastX_ = x;
    lastY_ = y;
    if (pressed_ == Part::Thumb) {
        Layout l = LayoutFor(trackPos_);
        // With the offset of 9 from above, moving the pointer to 50 asks for a thumb at 41, which
        // is position (260 + 27) / 54 = 5. The thumb is then drawn at 42, the place of position 5,
        // so it moves in steps and the parent hears only of real changes.
        int16_t next = PosAt(l, (Vertical() ? y : x) - dragOffset_);
        if (next == trackPos_) return;
        trackPos_ = next;
        Redraw();
        Send(SB_THUMBTRACK, trackPos_);
        return;
    }
    // Sliding off the held part only lifts it visually and pauses the repeats; sliding back
    // resumes them while the button stays down.
    bool inside = HitTest(x, y) == pressed_;
    if (inside == pressedInside_) return;
    pressedInside_ = inside;
    Redraw();
}

void ScrollBar::OnTimer(WPARAM id) {
    if (id != kRepeatTimer) return;
    if (pressed_ == Part::None || pressed_ == Part::Thumb) {
        KillTimer(hwnd_, kRepeatTimer);
        return;
    }
    if (!repeating_) {
        repeating_ = true;
        // Setting a timer under the same id replaces the first, longer delay.
        SetTimer(hwnd_, kRepeatTimer, kRepeatPeriodMs, nullptr);
    }
    // The parent has moved the thumb meanwhile: a page press stops once the thumb
    // reaches the pointer.
    bool inside = HitTest(lastX_, lastY_) == pressed_;
    if (inside != pressedInside_) {
        pressedInside_ = inside;
        Redraw();
    }
    if (inside) Send(CodeOf(pressed_));
}

void ScrollBar::OnButtonUp() {
    if (pressed_ == Part::None) return;
    // The press is copied and cleared before capture is released and messages go out, so a handler
    // that calls back into the bar finds it idle.
    Part was = pressed_;
    int16_t dropped = trackPos_;
    pressed_ = Part::None;
    pressedInside_ = false;
    KillTimer(hwnd_, kRepeatTimer);
    if (GetCapture() == hwnd_) ReleaseCapture();
    Redraw();
    if (was == Part::Thumb) Send(SB_THUMBPOSITION, dropped);
    // The parent may destroy the bar in answer to SB_THUMBPOSITION, hence the check before the
    // closing message.
    if (IsWindow(hwnd_)) Send(SB_ENDSCROLL);
}

// Unlike OnButtonUp this sends nothing: an abandoned drag falls back to pos_, and the parent gets
// neither a final position nor SB_ENDSCROLL.
void ScrollBar::CancelTracking() {
    if (pressed_ == Part::None) return;
    pressed_ = Part::None;
    pressedInside_ = false;
    KillTimer(hwnd_, kRepeatTimer);
    if (GetCapture() == hwnd_) ReleaseCapture();
    Redraw();
}

void ScrollBar::OnKeyDown(WPARAM vk) {
    // Keys keep no state here: a held key scrolls once for each WM_KEYDOWN that arrives, and
    // OnKeyUp sends the SB_ENDSCROLL that closes the series.
    if (!Enabled()) return;
    switch (vk) {
    case VK_LEFT:
    case VK_UP: Send(SB_LINELEFT); break;
    case VK_RIGHT:
    case VK_DOWN: Send(SB_LINERIGHT); break;
    case VK_PRIOR: Send(SB_PAGELEFT); break;
    case VK_NEXT: Send(SB_PAGERIGHT); break;
    case VK_HOME: Send(SB_TOP); break;
    case VK_END: Send(SB_BOTTOM); break;
    default: break;
    }
}

void ScrollBar::OnKeyUp(WPARAM vk) {
    if (!Enabled()) return;
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: Send(SB_ENDSCROLL); break;
    default: break;
    }
}

}  // namespace plat::user::controls

void plat::user::RegisterScrollBarClass() {
    controls::RegisterControlClass("scrollbar", &controls::ScrollBar::WndProc, IDC_ARROW);
}

using plat::user::controls::ScrollBar;
using plat::user::controls::StateOf;

// Only scroll-bar controls (SB_CTL) have a range here; windows carry no scroll bars of
// their own.
int16_t SetScrollPos(HWND hwnd, int16_t bar, int16_t pos, BOOL redraw) {
    // Any other bar code, or a window without ScrollBar state, gives 0, which can't be told apart
    // from a real position of 0.
    auto sb = bar == SB_CTL ? StateOf<ScrollBar>(hwnd) : nullptr;
    return sb ? sb->SetPos(pos, redraw != 0) : int16_t{0};
}

int16_t GetScrollPos(HWND hwnd, int16_t bar) {
    auto sb = bar == SB_CTL ? StateOf<ScrollBar>(hwnd) : nullptr;
    return sb ? sb->Pos() : int16_t{0};
}

void SetScrollRange(HWND hwnd, int16_t bar, int16_t minPos, int16_t maxPos, BOOL redraw) {
    if (auto sb = bar == SB_CTL ? StateOf<ScrollBar>(hwnd) : nullptr) sb->SetRange(minPos, maxPos, redraw != 0);
}

void GetScrollRange(HWND hwnd, int16_t bar, int16_t* minPos, int16_t* maxPos) {
    // Both ends read as 0 when there is no such bar, and either pointer may be null if the caller
    // doesn't want that end.
    int16_t lo = 0, hi = 0;
    if (auto sb = bar == SB_CTL ? StateOf<ScrollBar>(hwnd) : nullptr) sb->Range(lo, hi);
    if (minPos) *minPos = lo;
    if (maxPos) *maxPos = hi;
}
