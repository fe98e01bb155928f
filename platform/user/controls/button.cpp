// The "button" class: push buttons (plain and default), check boxes, group boxes and
// owner-drawn buttons. A press follows the mouse under capture, or the Space key; the
// click on release tells the parent with BN_CLICKED.
#include <algorithm>
#include <string>

#include "platform/user/controls/control_base.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/look.h"

namespace plat::user::controls {

namespace {

// Keeps the state of one button window, turns mouse and keyboard messages into clicks, and paints
// the four kinds of button. Messages arrive through WndProc and are sorted by OnMessage; the
// handlers change a few flags and the check mark, then call Redraw, which paints at once from
// those fields. The type is not stored but read from the window style whenever it is needed, so a
// style change needs no other bookkeeping. Both painting and clicking send messages to the parent,
// whose code may change or destroy the window, so state is settled before such a call and the
// window is tested again where work follows it.
constexpr WORD kStatePushed = 0x0004;
constexpr WORD kStateFocus = 0x0008;
// The type is a number in the low four style bits, not a set of flags, so it has to be compared
// whole after masking.
constexpr UINT kTypeMask = 0x0F;

}  // namespace

// One object per window, created and released by DispatchToControl. Its members may outlive the
// window by the rest of one message, so hwnd_ can go stale in the middle of a handler.
class Button {
public:
    explicit Button(HWND hwnd) : hwnd_(hwnd) {}
    static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    enum class Kind { Push, Check, Group, OwnerDraw };

    UINT Type() const { return static_cast<UINT>(GetWindowLong(hwnd_, GWL_STYLE)) & kTypeMask; }
    Kind KindOf() const;
    bool Enabled() const { return IsWindowEnabled(hwnd_) != 0; }
    std::string Text() const;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnButtonDown();
    void OnMouseMove(int x, int y);
    void OnButtonUp(int x, int y);
    void OnKeyDown(WPARAM vk, LPARAM lParam);
    void OnKeyUp(WPARAM vk);
    void OnFocus(bool gained);
    LRESULT OnGetDlgCode() const;
    void OnSetCheck(WPARAM check);
    void OnSetStyle(WPARAM style, bool redraw);
    LRESULT OnGetState() const;

    bool Inside(int x, int y) const;
    void SetPushed(bool pushed);
    void CancelPress();
    void Click();
    void Redraw();

    void DrawPush(HDC hdc, const RECT& rc);
    void DrawCheck(HDC hdc, const RECT& rc);
    void DrawGroup(HDC hdc, const RECT& rc);
    void DrawOwner(HDC hdc, const RECT& rc);
    // Single-line caption with its '&' underline, centred in `area` or left-aligned at its
    // left edge; returns where the text went.
    RECT DrawCaption(HDC hdc, const RECT& area, bool centred);

    HWND hwnd_;
    FontSlot font_;
    // Stays 0 or 1, or up to 2 for the three-state types, because OnSetCheck is the only writer
    // and clamps it.
    WORD check_ = BST_UNCHECKED;
    bool pushed_ = false;    // drawn pushed in
    bool tracking_ = false;  // the mouse is captured since a press on the button
    // A press begun with Space. Kept apart from tracking_ so that a key release counts only if its
    // key press was taken here.
    bool spaceDown_ = false;
    bool focused_ = false;
};

// A type not listed counts as a push button, which is how both the plain and the default one get
// there.
Button::Kind Button::KindOf() const {
    switch (Type()) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON: return Kind::Check;
    case BS_GROUPBOX: return Kind::Group;
    case BS_OWNERDRAW: return Kind::OwnerDraw;
    default: return Kind::Push;
    }
}

std::string Button::Text() const {
    const Window* w = Get(hwnd_);
    return w ? w->text : std::string();
}

LRESULT Button::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DispatchToControl(hwnd, msg, wParam, lParam, &Button::OnMessage);
}

LRESULT Button::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;  // painting covers every pixel that belongs to the button
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so two quick clicks give two notifications.
    case WM_LBUTTONDBLCLK: OnButtonDown(); return 0;
    case WM_MOUSEMOVE: OnMouseMove(LoSigned(lParam), HiSigned(lParam)); return 0;
    case WM_LBUTTONUP: OnButtonUp(LoSigned(lParam), HiSigned(lParam)); return 0;
    case WM_KEYDOWN: OnKeyDown(wParam, lParam); return 0;
    case WM_KEYUP: OnKeyUp(wParam); return 0;
    case WM_SETFOCUS: OnFocus(true); return 0;
    case WM_KILLFOCUS: OnFocus(false); return 0;
    case WM_CANCELMODE: CancelPress(); return 0;
    case WM_ENABLE:
        // Cancelling here drops a half-finished press, so the release that follows does not click.
        if (!wParam) CancelPress();
        Redraw();
        return 0;
    case WM_GETDLGCODE: return OnGetDlgCode();
    case WM_NCHITTEST:
        // A group box lets the pointer through to the controls it frames.
        if (KindOf() == Kind::Group) return kHtTransparent;
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    case WM_SETTEXT: {
        // The default handling runs first, because the repaint reads the caption back from the
        // window.
        LRESULT r = DefWindowProc(hwnd_, msg, wParam, lParam);
        Redraw();
        return r;
    }
    case WM_SETFONT:
        font_.Set(static_cast<HFONT>(wParam));
        if (LOWORD(lParam)) Redraw();
        return 0;
    // Gives the font that was set, so 0 until then, even though drawing falls back to the default
    // font.
    case WM_GETFONT: return static_cast<LRESULT>(font_.Get());
    case BM_GETCHECK: return check_;
    case BM_SETCHECK: OnSetCheck(wParam); return 0;
    case BM_GETSTATE: return OnGetState();
    // Changes the look alone: no press starts and the parent is not notified.
    case BM_SETSTATE: SetPushed(wParam != 0); return 0;
    case BM_SETSTYLE: OnSetStyle(wParam, LOWORD(lParam) != 0); return 0;
    default: return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
}

LRESULT Button::OnGetDlgCode() const {
    switch (KindOf()) {
    case Kind::Push: return DLGC_BUTTON | (Type() == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case Kind::Check:
        return DLGC_BUTTON | ((Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON) ? DLGC_RADIOBUTTON : 0);
    case Kind::Group: return DLGC_STATIC;
    case Kind::OwnerDraw: return DLGC_BUTTON;
    }
    // Not reached while Kind has just the four values handled above.
    return DLGC_BUTTON;
}

void Button::OnSetCheck(WPARAM check) {
    if (KindOf() != Kind::Check) return;
    UINT type = Type();
    // Two-state types hold 0 or 1, three-state ones 0 to 2: a request for 2 leaves a plain check
    // box at 1 and a three-state one at 2.
    WORD limit = (type == BS_3STATE || type == BS_AUTO3STATE) ? 2 : 1;
    WORD next = std::min<WORD>(static_cast<WORD>(check), limit);
    if (next == check_) return;
    check_ = next;
    Redraw();
}

void Button::OnSetStyle(WPARAM style, bool redraw) {
    DWORD s = static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE));
    // Swaps only the type bits and keeps the rest of the window style: 0x50010000 with a requested
    // 1 becomes 0x50010001. Higher bits in the request are ignored.
    DWORD next = (s & ~static_cast<DWORD>(kTypeMask)) | (style & kTypeMask);
    if (next == s) return;
    SetWindowLong(hwnd_, GWL_STYLE, static_cast<LONG>(next));
    if (redraw) Redraw();
}

// The check value fills the low two bits and the flags lie above it, so nothing overlaps: checked,
// pushed and focused gives 1 + 4 + 8 = 13.
LRESULT Button::OnGetState() const {
    return check_ | (pushed_ ? kStatePushed : 0) | (focused_ ? kStateFocus : 0);
}

bool Button::Inside(int x, int y) const {
    RECT rc = ClientRect(hwnd_);
    // The right and bottom edges are outside: in a client area 50 wide, x = 49 is a hit and x = 50
    // is not.
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

void Button::OnButtonDown() {
    if (!Enabled() || KindOf() == Kind::Group) return;
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    // Moving the focus runs other windows' handlers, which may have destroyed this button; capture
    // must not go to a dead window.
    if (!IsWindow(hwnd_)) return;
    SetCapture(hwnd_);
    tracking_ = true;
    SetPushed(true);
}

void Button::OnMouseMove(int x, int y) {
    if (!tracking_) return;
    // Dragging off the button lifts it and dragging back pushes it in again; the press itself
    // stays alive until release.
    SetPushed(Inside(x, y));
}

void Button::OnButtonUp(int x, int y) {
    if (!tracking_) return;
    tracking_ = false;
    if (GetCapture() == hwnd_) ReleaseCapture();
    // Measured before SetPushed, whose repaint calls into the parent, so the answer belongs to the
    // button as it was at release.
    bool click = Inside(x, y);
    SetPushed(false);
    if (click) Click();
}

void Button::OnKeyDown(WPARAM vk, LPARAM lParam) {
    // Repeats are skipped so that a Space still held after a cancelled press does not start a new
    // one, and a Space during a mouse press is ignored so that the two do not mix.
    if (vk != VK_SPACE || IsKeyRepeat(lParam) || !Enabled() || KindOf() == Kind::Group || tracking_) return;
    spaceDown_ = true;
    SetPushed(true);
}

void Button::OnKeyUp(WPARAM vk) {
    if (vk != VK_SPACE || !spaceDown_) return;
    spaceDown_ = false;
    SetPushed(false);
    // Enabled is asked afresh, since the button may have been disabled since the key went down.
    if (Enabled()) Click();
}

void Button::OnFocus(bool gained) {
    focused_ = gained;
    // Losing the focus ends a mouse or Space press without a click.
    if (!gained) CancelPress();
    Redraw();
}

void Button::SetPushed(bool pushed) {
    if (pushed == pushed_) return;
    pushed_ = pushed;
    Redraw();
}

void Button::CancelPress() {
    // Capture is released only if this button still holds it, so that another window's capture is
    // not taken away.
    if (tracking_ && GetCapture() == hwnd_) ReleaseCapture();
    tracking_ = false;
    spaceDown_ = false;
    SetPushed(false);
}

void Button::Click() {
    // Only the automatic types change their own mark, and they do so before the parent is told, so
    // a handler that asks for the check state gets the new one. The other types leave the mark to
    // the parent.
    switch (Type()) {
    case BS_AUTOCHECKBOX: OnSetCheck(check_ ? BST_UNCHECKED : BST_CHECKED); break;
    // Steps 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: OnSetCheck((check_ + 1u) % 3u); break;
    case BS_AUTORADIOBUTTON: OnSetCheck(BST_CHECKED); break;
    default: break;
    }
    // Last: the parent may destroy the button in answer.
    Notify(hwnd_, BN_CLICKED);
}

void Button::Redraw() {
    // Nothing is erased first, since painting fills the background itself; UpdateWindow then
    // paints before returning, so a press shows without waiting for the message queue. Fields must
    // hold their new values before this is called.
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
}

void Button::OnPaint() {
    PaintScope paint(hwnd_);
    HDC hdc = paint.dc();
    if (!hdc) return;
    RECT rc = ClientRect(hwnd_);
    // Declared after the paint scope, so the old font is put back before EndPaint gives up the DC.
    // The caption measurements below depend on this selection.
    SelectScope font(hdc, font_.ForDrawing());
    switch (KindOf()) {
    case Kind::Push: DrawPush(hdc, rc); break;
    case Kind::Check: DrawCheck(hdc, rc); break;
    case Kind::Group: DrawGroup(hdc, rc); break;
    case Kind::OwnerDraw: DrawOwner(hdc, rc); break;
    }
}

RECT Button::DrawCaption(HDC hdc, const RECT& area, bool centred) {
    std::string text = Text();
    RECT size = look::MakeRect(0, 0, 0, 0);
    // Measures without drawing. In an area 20 high, a left-aligned caption 13 high starts (20 -
    // 13) / 2 = 3 below the top. The result may be wider than the area, and text is drawn
    // unclipped, so callers trim what they derive from it.
    DrawText(hdc, text.c_str(), -1, &size, DT_SINGLELINE | DT_CALCRECT);
    int w = size.right - size.left, h = size.bottom - size.top;
    RECT at = centred ? look::CentredIn(area, w, h)
                      : look::MakeRect(area.left, area.top + (area.bottom - area.top - h) / 2, area.left + w,
                                       area.top + (area.bottom - area.top - h) / 2 + h);
    if (!text.empty()) DrawText(hdc, text.c_str(), -1, &at, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
    return at;
}

void Button::DrawPush(HDC hdc, const RECT& rc) {
    // Under the rounded-off corners the parent's background shows.
    HBRUSH background = AskParentColors(hwnd_, hdc, CTLCOLOR_BTN);
    FillRect(hdc, &rc, background);
    RECT face = look::DrawPushButton(hdc, rc, Type() == BS_DEFPUSHBUTTON, pushed_);
    SetBkMode(hdc, TRANSPARENT);
    // Set after the parent was asked for its brush, because the parent may set text colours on the
    // same DC while answering.
    SetTextColor(hdc, GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT text = DrawCaption(hdc, face, true);
    if (focused_ && !Text().empty()) {
        RECT ring = look::Inset(text, -2, -1);
        // A long caption can reach past the face, so the focus ring is cut back to it.
        ring = look::MakeRect(std::max(ring.left, face.left), std::max(ring.top, face.top),
                              std::min(ring.right, face.right), std::min(ring.bottom, face.bottom));
        look::DrawFocusRect(hdc, ring);
    }
}

void Button::DrawCheck(HDC hdc, const RECT& rc) {
    HBRUSH background = AskParentColors(hwnd_, hdc, CTLCOLOR_BTN);
    FillRect(hdc, &rc, background);
    const bool boxRight = (GetWindowLong(hwnd_, GWL_STYLE) & BS_LEFTTEXT) != 0;
    const int size = look::kCheckBoxSize;
    int top = rc.top + (rc.bottom - rc.top - size) / 2;
    int left = boxRight ? rc.right - size : rc.left;
    look::DrawCheckBox(hdc, look::MakeRect(left, top, left + size, top + size), check_ != BST_UNCHECKED, pushed_);
    // The caption gets what is left beside the box and the gap, and starts at the left edge of
    // that space on either side.
    RECT area = boxRight ? look::MakeRect(rc.left, rc.top, rc.right - size - look::kCheckTextGap, rc.bottom)
                         : look::MakeRect(rc.left + size + look::kCheckTextGap, rc.top, rc.right, rc.bottom);
    SetBkMode(hdc, TRANSPARENT);
    // An enabled caption keeps the text colour the parent chose; only the disabled state overrides
    // it.
    if (!Enabled()) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    RECT text = DrawCaption(hdc, area, false);
    if (focused_ && !Text().empty()) {
        RECT ring = look::Inset(text, -1, -1);
        ring = look::MakeRect(std::max<int>(ring.left, area.left - 1), std::max(ring.top, rc.top),
                              std::min(ring.right, rc.right), std::min(ring.bottom, rc.bottom));
        look::DrawFocusRect(hdc, ring);
    }
}

void Button::DrawGroup(HDC hdc, const RECT& rc) {
    // The inside is left alone: the controls framed by the box show through it.
    HBRUSH background = AskParentColors(hwnd_, hdc, CTLCOLOR_BTN);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    std::string text = Text();
    // The frame's top line runs through the middle of the caption: with text 16 high it lies 8
    // below the top edge.
    int lineY = rc.top + tm.tmHeight / 2;
    if (text.empty()) {
        look::DrawGroupFrame(hdc, rc, lineY, 0, 0);
        return;
    }
    RECT size = look::MakeRect(0, 0, 0, 0);
    DrawText(hdc, text.c_str(), -1, &size, DT_SINGLELINE | DT_CALCRECT);
    int textLeft = rc.left + look::kGroupTextIndent;
    // Keeps a long caption off the right border: in a box 100 wide the text ends at 98 at the
    // latest and its cell at 99.
    int textRight = std::min<int>(rc.right - 2, textLeft + (size.right - size.left));
    RECT cell = look::MakeRect(textLeft - 1, rc.top, textRight + 1, rc.top + tm.tmHeight);
    look::DrawGroupFrame(hdc, rc, lineY, cell.left, cell.right);
    // Only the strip behind the caption is filled, one pixel wider than the text on each side, and
    // before the text is drawn over it.
    FillRect(hdc, &cell, background);
    SetBkMode(hdc, TRANSPARENT);
    if (!Enabled()) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    RECT at = look::MakeRect(textLeft, rc.top, textRight, rc.top + tm.tmHeight);
    DrawText(hdc, text.c_str(), -1, &at, DT_SINGLELINE | DT_LEFT);
}

void Button::DrawOwner(HDC hdc, const RECT& rc) {
    HWND parent = GetParent(hwnd_);
    if (!parent) return;
    // The parent's brush is the button's base; the owner draws the rest over it.
    if (HBRUSH brush = static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(hwnd_, CTLCOLOR_BTN))))
        FillRect(hdc, &rc, brush);
    // The colour request ran the parent's code, which may have destroyed the button.
    if (!IsWindow(hwnd_)) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    // The owner is asked for a full redraw whatever changed; itemState tells it whether the button
    // is pushed, focused or disabled.
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) | (Enabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd_;
    dis.hDC = hdc;
    dis.rcItem = rc;
    // The structure lives on this stack frame, so the owner may use the pointer only while it
    // handles the message.
    SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

}  // namespace plat::user::controls

void plat::user::RegisterButtonClass() {
    // The procedure's address also marks the class: StateOf compares it before handing out a
    // Button, so registering another procedure here would leave the windows without their state.
    controls::RegisterControlClass("button", &controls::Button::WndProc, IDC_ARROW);
}
