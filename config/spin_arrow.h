// The spin-arrow control "cpArrow": an up arrow over a down arrow that sends scroll codes to
// its parent while one of its halves is pressed, again after 200 ms and then every 50 ms;
// with the helpers that come with the class. The saver offers the class but uses none.
#pragma once

#include "platform/win16.h"

// What StepSpinValue reads, and the outcome of its last step in `status`.
struct SpinRange {
    int16_t lineUpStep;    // added for SB_LINEUP
    int16_t lineDownStep;  // added for SB_LINEDOWN
    int16_t pageUpStep;    // added for SB_PAGEUP
    int16_t pageDownStep;  // added for SB_PAGEDOWN
    int16_t maxValue;      // upper limit; SB_TOP selects it
    int16_t minValue;      // lower limit; SB_BOTTOM selects it
    int16_t upperPreset;   // SB_THUMBPOSITION selects it
    int16_t lowerPreset;   // SB_THUMBTRACK selects it
    BYTE status;
};

// StepSpinValue's status.
constexpr BYTE kSpinWithinLimits = 0;
constexpr BYTE kSpinHeldAtMax = 2;
constexpr BYTE kSpinHeldAtMin = 4;

// The halves of a control, as `invertedHalf` names them.
constexpr int16_t kSpinUpper = 0;
constexpr int16_t kSpinLower = 1;
constexpr int16_t kSpinNeither = -1;

// The one press being tracked, shared by every control of the class.
struct SPINTRACKING {
    WORD downMessage;      // 0, or WM_LBUTTONDOWN / WM_RBUTTONDOWN that began the press
    HWND notifyWindow;     // the pressed control's parent, taken at each press
    RECT upperHalf;        // screen coordinates, taken at each press
    RECT lowerHalf;
    int16_t invertedHalf;  // the half drawn inverted, or kSpinNeither
    FARPROC repeatTimer;   // the repeat timer's procedure instance while it runs
    // The control the press is on, so that one destroyed or robbed of the capture before
    // the release can be told apart from one still held.
    HWND pressedControl;
};
extern SPINTRACKING SpinTracking;
// The press's state back to no press (see ResetModuleState).
void ResetSpinArrowState();

LRESULT CALLBACK ARROWCONTROLPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// RegisterClass's result for "cpArrow": nonzero on success.
ATOM RegisterSpinArrowClass(HINSTANCE instance);
// Nonzero when the control's width is odd already; 0 when it was even and the control has
// been made one pixel wider.
WORD MakeSpinWidthOdd(HWND control);
// The value a scroll code makes of `value`, held within the range's limits.
int16_t StepSpinValue(WORD code, int16_t value, SpinRange* range);
