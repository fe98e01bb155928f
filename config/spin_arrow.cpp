// The spin-arrow control: painting on a 15 by 15 logical square, the press that captures
// the mouse and inverts the half under the cursor, the repeat timer that follows the
// cursor, and the release that ends it all.

#include "config/spin_arrow.h"

#include "shared/shared.h"

// One record serves all spin arrows, as the mouse can press only one at a time. A nonzero
// downMessage means a press is in progress and names the button that began it. The two halves are
// kept in screen coordinates.
SPINTRACKING SpinTracking = {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, kSpinNeither, nullptr, 0};

void ResetSpinArrowState() { SpinTracking = {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, kSpinNeither, nullptr, 0}; }

namespace {

constexpr int16_t kLogicalSize = 15;
// The first repeat waits 200 ms, so that a short click gives one step. The timer procedure then
// sets the timer again at 50 ms, about 20 steps a second.
constexpr UINT kFirstRepeatMs = 200;
constexpr UINT kRepeatMs = 50;
// A window class takes a system colour as its index plus one, so that index 0 is not mistaken for
// no brush.
constexpr BYTE kClassBackground = COLOR_WINDOW + 1;

// The triangles mirror each other about the dividing line at y = 7: the tips lie 6 units from it
// and the bases 2.
const POINT kUpTriangle[3] = {{7, 1}, {3, 5}, {11, 5}};
const POINT kDownTriangle[3] = {{7, 13}, {3, 9}, {11, 9}};

// The control's own id doubles as its timer id, so setting the timer again replaces the running
// one.
UINT TimerId(HWND control) { return GetWindowWord(control, GWW_ID); }

// Sends the code as a scroll bar would, but with the control's id in the low word of lParam and
// its handle in the high word. It relies on Press having stored notifyWindow.
void Notify(HWND control, WORD code) {
    SendMessage(SpinTracking.notifyWindow, WM_VSCROLL, code, MAKELPARAM(GetWindowWord(control, GWW_ID), control));
}

// Uses the cursor position of the message being handled, in screen coordinates. The signed casts
// keep positions left of or above the screen origin negative.
int16_t SpinHalfAtCursor() {
    DWORD pos = GetMessagePos();
    POINT pt = {static_cast<int16_t>(LOWORD(pos)), static_cast<int16_t>(HIWORD(pos))};
    if (PtInRect(&SpinTracking.upperHalf, pt)) return kSpinUpper;
    if (PtInRect(&SpinTracking.lowerHalf, pt)) return kSpinLower;
    return kSpinNeither;
}

// Inverts the half in the control's own pixels and keeps a pending repaint from undoing it.
void InvertHalfPixels(HWND control, int16_t half) {
    // The halves are stored in screen coordinates, while drawing and validating need client ones.
    const RECT& screen = half == kSpinUpper ? SpinTracking.upperHalf : SpinTracking.lowerHalf;
    POINT topLeft = {screen.left, screen.top}, bottomRight = {screen.right, screen.bottom};
    ScreenToClient(control, &topLeft);
    ScreenToClient(control, &bottomRight);
    RECT client = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    if (HDC dc = GetDC(control)) {
        InvertRect(dc, &client);
        ReleaseDC(control, dc);
    }
    ValidateRect(control, &client);
}

// Inverting twice gives back the first picture, so this both shows a pressed half and undoes it.
// Call it only when the half's present state is known.
void InvertSpinHalf(HWND control, int16_t half) {
    SpinTracking.invertedHalf = half;
    InvertHalfPixels(control, half);
}

// The record is cleared after the second inversion; a further call then does nothing, where
// another inversion would show the half as pressed.
void RestoreInvertedHalf(HWND control) {
    if (SpinTracking.invertedHalf == kSpinNeither) return;
    InvertSpinHalf(control, SpinTracking.invertedHalf);
    SpinTracking.invertedHalf = kSpinNeither;
}

// A non-null repeatTimer stands for a running timer. The timer is killed before its procedure
// instance is freed, or a late tick could call freed code.
void StopRepeat(HWND control) {
    if (!SpinTracking.repeatTimer) return;
    KillTimer(control, TimerId(control));
    FreeProcInstance(SpinTracking.repeatTimer);
    SpinTracking.repeatTimer = nullptr;
}

// Leaves notifyWindow alone, because AbandonPress still has to send the closing code after this.
void ForgetPress() {
    SpinTracking.downMessage = 0;
    SpinTracking.invertedHalf = kSpinNeither;
    SpinTracking.pressedControl = 0;
}

// downMessage alone is not enough: the control may have been destroyed or have lost the capture
// without a button release reaching it.
bool PressStillHeld() {
    HWND control = SpinTracking.pressedControl;
    return SpinTracking.downMessage && IsWindow(control) && GetCapture() == control;
}

// A press whose control lost the capture before the release (another window took it, or
// the system cancelled the mode): it ends as a release would, without the release. One
// whose control is being destroyed only lets go of its timer.
void AbandonPress(HWND control, bool destroying) {
    if (!SpinTracking.downMessage || SpinTracking.pressedControl != control) return;
    // Read before StopRepeat clears it, since it decides whether the parent is owed an
    // SB_ENDSCROLL.
    bool repeating = SpinTracking.repeatTimer != nullptr;
    StopRepeat(control);
    if (!destroying) RestoreInvertedHalf(control);
    // The press is forgotten before the parent is told, so a handler that comes back into this
    // control finds no press to end twice.
    ForgetPress();
    if (GetCapture() == control) ReleaseCapture();
    if (repeating && !destroying) Notify(control, SB_ENDSCROLL);
}

// Each tick repeats the code for the half under the cursor. If the press has lapsed it is
// abandoned here, and a timer left over from another press kills itself.
void CALLBACK SpinRepeatTimer(HWND control, UINT, UINT id, DWORD) {
    if (!PressStillHeld() || SpinTracking.pressedControl != control) {
        if (SpinTracking.pressedControl == control) AbandonPress(control, false);
        else KillTimer(control, id);
        return;
    }
    int16_t half = SpinHalfAtCursor();
    // Outside both halves nothing is sent, but the timer keeps running, so moving back resumes the
    // steps. The half is added to the first code of an up and down pair.
    if (half != kSpinNeither)
        Notify(control, static_cast<WORD>(half + (SpinTracking.downMessage == WM_RBUTTONDOWN ? SB_PAGEUP : SB_LINEUP)));
    // The parent may have ended the press while it handled the code.
    if (SpinTracking.repeatTimer && SpinTracking.pressedControl == control && IsWindow(control))
        SetTimer(control, id, kRepeatMs, reinterpret_cast<TIMERPROC>(SpinTracking.repeatTimer));
}

// Starts a press: takes the capture, works out the halves, shows the pressed one and sends the
// first code. The repeat timer starts last, and only without Shift.
LRESULT Press(HWND control, UINT msg, WPARAM keys) {
    if (SpinTracking.downMessage) {
        if (PressStillHeld()) return 0;  // the other button during a press
        // An earlier press that was never released is closed first. If its window is gone, it is
        // treated as being destroyed, with no drawing and no message.
        AbandonPress(SpinTracking.pressedControl, !IsWindow(SpinTracking.pressedControl));
        ForgetPress();
    }
    SpinTracking.downMessage = static_cast<WORD>(msg);
    SpinTracking.pressedControl = control;
    // With the capture, the release arrives here even when the cursor has left the control.
    SetCapture(control);
    SpinTracking.notifyWindow = GetParent(control);
    RECT r;
    GetWindowRect(control, &r);
    // The middle row belongs to neither half. For a top of 100 and a bottom of 115, mid is 107:
    // the upper half covers rows 100 to 106 and the lower 108 to 114, as PtInRect leaves out the
    // bottom edge.
    int16_t mid = static_cast<int16_t>(static_cast<int16_t>(r.top + r.bottom) / 2);
    SpinTracking.upperHalf = r;
    SpinTracking.upperHalf.bottom = mid;
    SpinTracking.lowerHalf = r;
    SpinTracking.lowerHalf.top = static_cast<int16_t>(mid + 1);
    int16_t half = SpinHalfAtCursor();
    if (half != kSpinNeither) InvertSpinHalf(control, half);
    else SpinTracking.invertedHalf = kSpinNeither;
    bool right = msg == WM_RBUTTONDOWN;
    // Shift makes a single jump: the left button to the maximum or minimum, the right to a preset,
    // as StepSpinValue reads the codes. The end code follows at once and no timer starts.
    if (keys & MK_SHIFT) {
        if (half != kSpinNeither) Notify(control, static_cast<WORD>(half + (right ? SB_THUMBPOSITION : SB_TOP)));
        Notify(control, SB_ENDSCROLL);
        return 0;
    }
    if (half != kSpinNeither) Notify(control, static_cast<WORD>(half + (right ? SB_PAGEUP : SB_LINEUP)));
    // The parent may have ended the press or destroyed the control while handling the code; a
    // timer started now would have no press to follow.
    if (SpinTracking.pressedControl != control || !IsWindow(control)) return 0;
    SpinTracking.repeatTimer = MakeProcInstance(reinterpret_cast<FARPROC>(SpinRepeatTimer), AppInstance);
    if (SpinTracking.repeatTimer)
        SetTimer(control, TimerId(control), kFirstRepeatMs, reinterpret_cast<TIMERPROC>(SpinTracking.repeatTimer));
    return 0;
}

// Keeps the inverted half in step with the cursor during a press; it sends no codes, which is the
// timer's work.
LRESULT Move(HWND control) {
    if (!SpinTracking.downMessage || SpinTracking.pressedControl != control) return 0;
    int16_t half = SpinHalfAtCursor();
    if (half == kSpinNeither) {
        RestoreInvertedHalf(control);
        return 0;
    }
    int16_t other = half == kSpinUpper ? kSpinLower : kSpinUpper;
    // Going from the upper to the lower half first restores the upper, then inverts the lower.
    // Movement within one half passes both tests without drawing, so it does not flicker.
    if (SpinTracking.invertedHalf == other) RestoreInvertedHalf(control);
    if (SpinTracking.invertedHalf != half) InvertSpinHalf(control, half);
    return 0;
}

LRESULT Release(HWND control, UINT msg) {
    WORD down = SpinTracking.downMessage;
    // Only the button that began the press can end it; letting go of the other one changes
    // nothing.
    bool matches = (msg == WM_LBUTTONUP && down == WM_LBUTTONDOWN) || (msg == WM_RBUTTONUP && down == WM_RBUTTONDOWN);
    if (!matches || SpinTracking.pressedControl != control) return 0;
    // Cleared before the parent is told, so that its handler sees no press in progress.
    // invertedHalf stays set until the half has been restored below.
    SpinTracking.downMessage = 0;
    SpinTracking.pressedControl = 0;
    ReleaseCapture();
    RestoreInvertedHalf(control);
    // A Shift press has no timer and has already sent its SB_ENDSCROLL, so none is sent here for
    // it.
    if (SpinTracking.repeatTimer) {
        Notify(control, SB_ENDSCROLL);
        if (IsWindow(control)) StopRepeat(control);
    }
    return 0;
}

LRESULT DoubleClick(HWND control, UINT msg) {
    int16_t half = SpinHalfAtCursor();
    if (half != kSpinNeither)
        Notify(control, static_cast<WORD>(half + (msg == WM_LBUTTONDBLCLK ? SB_TOP : SB_THUMBPOSITION)));
    Notify(control, SB_ENDSCROLL);
    return 0;
}

LRESULT Paint(HWND control) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    RECT client;
    GetClientRect(control, &client);
    if (HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE))) {
        // Filled before the mapping changes, because the client rectangle is in pixels.
        FillRect(dc, &client, face);
        DeleteObject(face);
    }
    HBRUSH textBrush = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldBrush = textBrush ? SelectObject(dc, textBrush) : 0;
    // The mode must be set first, as extents are ignored in the fixed modes. The 15 by 15 square
    // then stretches over the client area, whatever its size.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrg(dc, client.left, client.top);
    SetViewportExt(dc, static_cast<int16_t>(client.right - client.left), static_cast<int16_t>(client.bottom - client.top));
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, kLogicalSize, kLogicalSize);
    MoveTo(dc, 0, 7);
    LineTo(dc, kLogicalSize, 7);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : 0;
    Polygon(dc, kUpTriangle, 3);
    Polygon(dc, kDownTriangle, 3);
    // The old objects go back before the new ones are deleted, because GDI objects must not be
    // deleted while selected.
    if (oldPen) SelectObject(dc, oldPen);
    if (oldBrush) SelectObject(dc, oldBrush);
    if (pen) DeleteObject(pen);
    if (textBrush) DeleteObject(textBrush);
    EndPaint(control, &ps);
    // A repaint while the press is held (the window uncovered, say) keeps the pressed half
    // shown inverted, so that letting go restores the picture instead of inverting it.
    if (SpinTracking.downMessage && SpinTracking.pressedControl == control && SpinTracking.invertedHalf != kSpinNeither)
        InvertHalfPixels(control, SpinTracking.invertedHalf);
    return 0;
}

}  // namespace

LRESULT CALLBACK ARROWCONTROLPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: return Paint(hwnd);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: return Press(hwnd, msg, wParam);
    case WM_MOUSEMOVE: return Move(hwnd);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: return Release(hwnd, msg);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: return DoubleClick(hwnd, msg);
    // Losing the mouse mode ends the press with the control still alive, so its picture is
    // restored; WM_DESTROY skips the drawing.
    case WM_CANCELMODE:
        AbandonPress(hwnd, false);
        return 0;
    case WM_DESTROY:
        AbandonPress(hwnd, true);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Must succeed before a dialog with a cpArrow control is created, since windows find their class
// by name. The result is 0 on failure.
ATOM RegisterSpinArrowClass(HINSTANCE instance) {
    WNDCLASS wc = {};
    // The picture scales with the control, so any change of size has to repaint all of it.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ARROWCONTROLPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(kClassBackground);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = "cpArrow";
    return RegisterClass(&wc);
}

// Returns 1 and changes nothing if the width is already odd. Otherwise it widens the control by
// one pixel, such as 16 to 17, and returns 0.
WORD MakeSpinWidthOdd(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    WORD odd = static_cast<WORD>(static_cast<int16_t>(r.right - r.left) % 2);
    if (odd) return odd;
    r.right = static_cast<int16_t>(r.right + 1);
    POINT topLeft = {r.left, r.top}, bottomRight = {r.right, r.bottom};
    HWND parent = GetParent(control);
    // MoveWindow places a child in its parent's client coordinates, so both corners are converted
    // from the screen.
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
    MoveWindow(control, topLeft.x, topLeft.y, static_cast<int16_t>(bottomRight.x - topLeft.x),
               static_cast<int16_t>(bottomRight.y - topLeft.y), FALSE);
    return 0;
}

// Steps are added as they stand, so a down step must be negative to lower the value. With a
// maximum of 100, a value of 98 and a page step of 5 give 103, returned as 100 with
// kSpinHeldAtMax.
int16_t StepSpinValue(WORD code, int16_t value, SpinRange* range) {
    int16_t result = value;
    switch (code) {
    case SB_LINEUP: result = static_cast<int16_t>(value + range->lineUpStep); break;
    case SB_LINEDOWN: result = static_cast<int16_t>(value + range->lineDownStep); break;
    case SB_PAGEUP: result = static_cast<int16_t>(value + range->pageUpStep); break;
    case SB_PAGEDOWN: result = static_cast<int16_t>(value + range->pageDownStep); break;
    case SB_THUMBPOSITION: result = range->upperPreset; break;
    case SB_THUMBTRACK: result = range->lowerPreset; break;
    case SB_TOP: result = range->maxValue; break;
    case SB_BOTTOM: result = range->minValue; break;
    default: break;  // SB_ENDSCROLL and anything above leave the value as it is
    }
    // The limits apply to presets and unchanged values too. Landing exactly on a limit still
    // counts as within limits.
    if (result > range->maxValue) {
        range->status = kSpinHeldAtMax;
        return range->maxValue;
    }
    if (result < range->minValue) {
        range->status = kSpinHeldAtMin;
        return range->minValue;
    }
    range->status = kSpinWithinLimits;
    return result;
}
