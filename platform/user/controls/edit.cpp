// The "edit" class, single line: a text buffer with a length limit, a selection made with
// the mouse or Shift and the arrow keys, a blinking caret, password masking, and
// horizontal scrolling only where the style asks for it; without it, the text may not
// grow wider than the field. Every change of the text is told to the parent.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/codepage.h"
#include "platform/user/controls/control_base.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/look.h"

namespace plat::user::controls {

namespace {

constexpr UINT kCaretTimer = 1;
constexpr UINT kCaretBlinkMs = 530;
constexpr WORD kDefaultLimit = 30000;
constexpr WORD kMaxLimit = 0xFFFF;
// Where the text sits inside the client area: two pixels in from the left, and one pixel
// kept free at the right for the caret after the last character.
constexpr int kMarginLeft = 2;
constexpr int kMarginRight = 1;
constexpr WORD kNoPosition = 0xFFFF;  // -1 in EM_SETSEL
// The dialog font's '*' fills its whole advance, so a row of them would run together into
// one line; masked characters are spaced this much further apart to stay countable.
constexpr int kMaskGap = 1;

}  // namespace

class Edit {
public:
    explicit Edit(HWND hwnd) : hwnd_(hwnd) {}
    static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)); }
    bool Enabled() const { return IsWindowEnabled(hwnd_) != 0; }
    bool AutoScroll() const { return (Style() & ES_AUTOHSCROLL) != 0; }
    size_t SelStart() const { return std::min(anchor_, caret_); }
    size_t SelEnd() const { return std::max(anchor_, caret_); }
    bool HasSelection() const { return anchor_ != caret_; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCreate(const CREATESTRUCT* cs);
    void OnPaint();
    void OnChar(uint8_t c);
    void OnKeyDown(WPARAM vk);
    void OnButtonDown(int x, WPARAM keys);
    void OnMouseMove(int x);
    void OnButtonUp();
    void OnFocus(bool gained);
    void OnTimer(WPARAM id);
    LRESULT OnSetText(const char* text);
    LRESULT OnGetText(WPARAM size, char* buffer) const;
    LRESULT OnGetSel() const;
    void OnSetSel(LPARAM lParam);
    void OnLimitText(WPARAM limit);

    // Editing. Replace refuses, with a beep and EN_MAXTEXT, what would pass the limit or,
    // without automatic scrolling, no longer fit in the field.
    bool Replace(size_t from, size_t to, const std::string& with);
    void MoveCaret(size_t pos, bool extend);
    void Changed();

    // Geometry: the text as shown (masked for passwords), the pixel offset of every
    // character boundary from the start of the text (one more entry than characters), and
    // the client position a boundary lands at.
    std::string Shown() const;
    std::shared_ptr<text::Font> TextFont() const;
    std::vector<int> Boundaries(const std::string& shown) const;
    int UsableWidth() const;
    int ClientX(const std::vector<int>& bounds, size_t index) const;
    int TextTop() const;
    size_t IndexAt(int x) const;
    void ScrollToCaret();
    RECT CaretRect() const;

    void RestartBlink();
    void Redraw();
    void DrawBorder();

    HWND hwnd_;
    FontSlot font_;
    std::string text_;
    size_t anchor_ = 0, caret_ = 0;  // the selection runs between them; the caret is at caret_
    size_t firstVisible_ = 0;        // the first character shown, when scrolled
    WORD limit_ = kDefaultLimit;
    char passwordChar_ = 0;
    bool focused_ = false;
    bool caretOn_ = false;
    bool tracking_ = false;
};

LRESULT Edit::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DispatchToControl(hwnd, msg, wParam, lParam, &Edit::OnMessage);
}

LRESULT Edit::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: OnCreate(reinterpret_cast<const CREATESTRUCT*>(lParam)); return 0;
    case WM_DESTROY: KillTimer(hwnd_, kCaretTimer); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_CHAR: OnChar(static_cast<uint8_t>(wParam)); return 0;
    case kMsgCharsDropped:
        // A password that silently lost characters would be weaker than the one typed.
        if (Enabled() && !(Style() & ES_READONLY)) Notify(hwnd_, EN_CHARDROPPED);
        return 0;
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(LoSigned(lParam), wParam); return 0;
    case WM_MOUSEMOVE: OnMouseMove(LoSigned(lParam)); return 0;
    case WM_LBUTTONUP: OnButtonUp(); return 0;
    case WM_CANCELMODE: OnButtonUp(); return 0;
    case WM_SETFOCUS: OnFocus(true); return 0;
    case WM_KILLFOCUS: OnFocus(false); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_ENABLE: Redraw(); return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: return OnSetText(reinterpret_cast<const char*>(lParam));
    case WM_GETTEXT: return OnGetText(wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
    case WM_SETFONT:
        font_.Set(static_cast<HFONT>(wParam));
        ScrollToCaret();
        if (LOWORD(lParam)) Redraw();
        return 0;
    case WM_GETFONT: return static_cast<LRESULT>(font_.Get());
    case EM_GETSEL: return OnGetSel();
    case EM_SETSEL: OnSetSel(lParam); return 0;
    case EM_LIMITTEXT: OnLimitText(wParam); return 0;
    case EM_SETPASSWORDCHAR:
        passwordChar_ = static_cast<char>(wParam);
        ScrollToCaret();
        Redraw();
        return 0;
    default: return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
}

void Edit::OnCreate(const CREATESTRUCT* cs) {
    if (Style() & ES_PASSWORD) passwordChar_ = '*';
    // The buffer lives here alone, so that no second copy of a password lingers.
    if (Window* w = Get(hwnd_)) {
        text_ = std::move(w->text);
        w->text.clear();
    } else if (cs && cs->lpszName) {
        text_ = cs->lpszName;
    }
}

// ---------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------

std::string Edit::Shown() const {
    if (passwordChar_) return std::string(text_.size(), passwordChar_);
    return text_;
}

std::shared_ptr<text::Font> Edit::TextFont() const { return gdi::FontOf(font_.ForDrawing()); }

std::vector<int> Edit::Boundaries(const std::string& shown) const {
    std::vector<int> bounds(shown.size() + 1, 0);
    auto font = TextFont();
    if (!font) return bounds;
    const int gap = passwordChar_ ? kMaskGap : 0;
    for (size_t i = 0; i < shown.size(); ++i)
        bounds[i + 1] = bounds[i] + font->CharWidth(static_cast<uint8_t>(shown[i])) + gap;
    return bounds;
}

int Edit::UsableWidth() const {
    RECT rc = ClientRect(hwnd_);
    return std::max(0, rc.right - rc.left - kMarginLeft - kMarginRight);
}

int Edit::ClientX(const std::vector<int>& bounds, size_t index) const {
    const size_t last = bounds.size() - 1;
    return kMarginLeft + bounds[std::min(index, last)] - bounds[std::min(firstVisible_, last)];
}

int Edit::TextTop() const {
    RECT rc = ClientRect(hwnd_);
    auto font = TextFont();
    int h = font ? font->Metrics().height : 0;
    // The classic single line sits centred in the field.
    return std::max(0, (rc.bottom - rc.top - h) / 2);
}

size_t Edit::IndexAt(int x) const {
    if (x < kMarginLeft && firstVisible_ > 0) return firstVisible_ - 1;  // dragging out to the left
    const std::vector<int> bounds = Boundaries(Shown());
    // The boundary nearest to the point: a click on the right half of a character is after it.
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        int mid = (ClientX(bounds, i) + ClientX(bounds, i + 1) + 1) / 2;
        if (x < mid) return i;
    }
    return bounds.size() - 1;
}

void Edit::ScrollToCaret() {
    if (!AutoScroll()) {
        firstVisible_ = 0;
        return;
    }
    const std::vector<int> b = Boundaries(Shown());
    const size_t n = b.size() - 1;
    const int usable = UsableWidth();
    firstVisible_ = std::min(firstVisible_, n);
    if (caret_ < firstVisible_) firstVisible_ = caret_;
    while (firstVisible_ < caret_ && b[caret_] - b[firstVisible_] > usable) ++firstVisible_;
    // Text deleted from the end lets the start come back into view.
    while (firstVisible_ > 0 && b[n] - b[firstVisible_ - 1] <= usable) --firstVisible_;
}

RECT Edit::CaretRect() const {
    auto font = TextFont();
    int h = font ? font->Metrics().height : 0;
    int x = ClientX(Boundaries(Shown()), caret_);
    int top = TextTop();
    return look::MakeRect(x, top, x + 1, top + h);
}

// ---------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------

void Edit::DrawBorder() {
    if (!(Style() & WS_BORDER)) return;
    // Children get no non-client painting: the control draws its own border.
    WindowDC dc(hwnd_, true);
    if (!dc.dc()) return;
    RECT rc;
    GetWindowRect(hwnd_, &rc);
    RECT frame = look::MakeRect(0, 0, rc.right - rc.left, rc.bottom - rc.top);
    look::FrameSys(dc.dc(), frame, COLOR_WINDOWFRAME);
}

void Edit::OnPaint() {
    PaintScope paint(hwnd_);
    HDC hdc = paint.dc();
    if (!hdc) return;
    DrawBorder();
    RECT rc = ClientRect(hwnd_);
    SelectScope font(hdc, font_.ForDrawing());
    HBRUSH background = AskParentColors(hwnd_, hdc, CTLCOLOR_EDIT);
    FillRect(hdc, &rc, background);
    const gdi::TextState* ts = gdi::GetTextState(hdc);
    const COLORREF ink = Enabled() ? (ts ? ts->textColor : GetSysColor(COLOR_WINDOWTEXT)) : GetSysColor(COLOR_GRAYTEXT);
    SetBkMode(hdc, TRANSPARENT);

    const std::string shown = Shown();
    const std::vector<int> bounds = Boundaries(shown);
    const int top = TextTop();
    const int right = rc.right;
    const bool showSelection = HasSelection() && (focused_ || (Style() & ES_NOHIDESEL)) && Enabled();
    const size_t selFrom = showSelection ? std::max(SelStart(), firstVisible_) : shown.size();
    const size_t selTo = showSelection ? std::max(SelEnd(), firstVisible_) : shown.size();
    // Characters past the right edge are not drawn at all: a long text set by the program
    // costs no more than a field full.
    size_t visibleEnd = firstVisible_;
    while (visibleEnd < shown.size() && ClientX(bounds, visibleEnd) < right) ++visibleEnd;
    auto run = [&](size_t from, size_t to, COLORREF color) {
        to = std::min(to, visibleEnd);
        if (to <= from) return;
        SetTextColor(hdc, color);
        if (passwordChar_) {
            for (size_t i = from; i < to; ++i)
                TextOut(hdc, static_cast<int16_t>(ClientX(bounds, i)), static_cast<int16_t>(top), &passwordChar_, 1);
            return;
        }
        TextOut(hdc, static_cast<int16_t>(ClientX(bounds, from)), static_cast<int16_t>(top), shown.data() + from,
                static_cast<int16_t>(to - from));
    };
    run(firstVisible_, selFrom, ink);
    if (selTo > selFrom) {
        auto f = TextFont();
        RECT band = look::MakeRect(ClientX(bounds, selFrom), top, std::min(right, ClientX(bounds, selTo)),
                                   top + (f ? f->Metrics().height : 0));
        look::FillSys(hdc, band, COLOR_HIGHLIGHT);
        run(selFrom, selTo, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    run(std::max(selTo, firstVisible_), shown.size(), ink);

    if (focused_ && caretOn_ && Enabled()) {
        RECT caret = CaretRect();
        InvertRect(hdc, &caret);
    }
}

void Edit::Redraw() {
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
}

void Edit::RestartBlink() {
    if (!focused_) return;
    caretOn_ = true;
    SetTimer(hwnd_, kCaretTimer, kCaretBlinkMs, nullptr);
}

void Edit::OnTimer(WPARAM id) {
    if (id != kCaretTimer) return;
    if (!focused_) {
        KillTimer(hwnd_, kCaretTimer);
        return;
    }
    caretOn_ = !caretOn_;
    RECT caret = CaretRect();
    InvalidateRect(hwnd_, &caret, FALSE);
}

// ---------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------

bool Edit::Replace(size_t from, size_t to, const std::string& with) {
    std::string next = text_.substr(0, from) + with + text_.substr(to);
    bool tooLong = next.size() > limit_ && next.size() > text_.size();
    bool tooWide = false;
    if (!tooLong && !AutoScroll()) {
        std::string shown = passwordChar_ ? std::string(next.size(), passwordChar_) : next;
        int width = Boundaries(shown).back();
        tooWide = width > UsableWidth() && width > Boundaries(Shown()).back();
    }
    if (tooLong || tooWide) {
        MessageBeep(0);
        Notify(hwnd_, EN_MAXTEXT);
        return false;
    }
    text_ = std::move(next);
    anchor_ = caret_ = from + with.size();
    Changed();
    return true;
}

void Edit::Changed() {
    Notify(hwnd_, EN_UPDATE);
    if (!IsWindow(hwnd_)) return;
    ScrollToCaret();
    RestartBlink();
    Redraw();
    Notify(hwnd_, EN_CHANGE);
}

void Edit::MoveCaret(size_t pos, bool extend) {
    caret_ = std::min(pos, text_.size());
    if (!extend) anchor_ = caret_;
    ScrollToCaret();
    RestartBlink();
    Redraw();
}

void Edit::OnChar(uint8_t c) {
    if (!Enabled()) return;
    if (c == '\b') {
        if (HasSelection())
            Replace(SelStart(), SelEnd(), {});
        else if (caret_ > 0)
            Replace(caret_ - 1, caret_, {});
        return;
    }
    // Other control characters (Tab, Enter, Esc among them) belong to the dialog.
    if (c < 0x20 || c == 0x7F) return;
    if (Style() & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    if (Style() & ES_UPPERCASE) c = AnsiUpperChar(c);
    if (Style() & ES_LOWERCASE) c = AnsiLowerChar(c);
    Replace(SelStart(), SelEnd(), std::string(1, static_cast<char>(c)));
}

void Edit::OnKeyDown(WPARAM vk) {
    if (!Enabled()) return;
    const bool shift = ShiftDown();
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
        if (!shift && HasSelection())
            MoveCaret(SelStart(), false);
        else
            MoveCaret(caret_ > 0 ? caret_ - 1 : 0, shift);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        if (!shift && HasSelection())
            MoveCaret(SelEnd(), false);
        else
            MoveCaret(caret_ + 1, shift);
        break;
    case VK_HOME: MoveCaret(0, shift); break;
    case VK_END: MoveCaret(text_.size(), shift); break;
    case VK_DELETE:
        if (Style() & ES_READONLY) break;
        if (HasSelection())
            Replace(SelStart(), SelEnd(), {});
        else if (caret_ < text_.size())
            Replace(caret_, caret_ + 1, {});
        break;
    default: break;
    }
}

void Edit::OnButtonDown(int x, WPARAM keys) {
    if (!Enabled()) return;
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    if (!IsWindow(hwnd_) || GetFocus() != hwnd_) return;
    SetCapture(hwnd_);
    tracking_ = true;
    MoveCaret(IndexAt(x), (keys & MK_SHIFT) != 0);
}

void Edit::OnMouseMove(int x) {
    if (!tracking_) return;
    MoveCaret(IndexAt(x), true);
}

void Edit::OnButtonUp() {
    if (!tracking_) return;
    tracking_ = false;
    if (GetCapture() == hwnd_) ReleaseCapture();
}

void Edit::OnFocus(bool gained) {
    focused_ = gained;
    if (gained) {
        RestartBlink();
    } else {
        KillTimer(hwnd_, kCaretTimer);
        caretOn_ = false;
        OnButtonUp();
    }
    Redraw();
    Notify(hwnd_, gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

// ---------------------------------------------------------------------------------------
// Messages on the buffer
// ---------------------------------------------------------------------------------------

LRESULT Edit::OnSetText(const char* text) {
    // The limit is for typing; a program may set any text.
    text_ = text ? text : "";
    anchor_ = caret_ = 0;
    firstVisible_ = 0;
    Changed();
    return TRUE;
}

LRESULT Edit::OnGetText(WPARAM size, char* buffer) const {
    if (!buffer || size == 0) return 0;
    size_t n = std::min<size_t>(text_.size(), size - 1u);
    text_.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT Edit::OnGetSel() const { return MAKELONG(SelStart(), SelEnd()); }

void Edit::OnSetSel(LPARAM lParam) {
    WORD start = LOWORD(lParam), end = HIWORD(lParam);
    if (start == kNoPosition) {
        anchor_ = caret_;  // -1 as the start takes the selection away
    } else {
        anchor_ = std::min<size_t>(start, text_.size());
        caret_ = end == kNoPosition ? text_.size() : std::min<size_t>(end, text_.size());
    }
    ScrollToCaret();
    RestartBlink();
    Redraw();
}

void Edit::OnLimitText(WPARAM limit) { limit_ = limit ? static_cast<WORD>(limit) : kMaxLimit; }

}  // namespace plat::user::controls

void plat::user::RegisterEditClass() { controls::RegisterControlClass("edit", &controls::Edit::WndProc, IDC_IBEAM); }
