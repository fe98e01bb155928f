// A dialog that hosts two spin-arrow controls, one 15 by 15 pixels and one larger with an
// even width, and keeps a value in a label that the arrows step through StepSpinValue.
// marivelle-tool's `spin` command draws it; the spin-arrow tests drive it.
#pragma once

#include <functional>
#include <iterator>

#include "config/spin_arrow.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/module.h"
#include "platform/win16.h"

namespace spin_dialog {

constexpr HINSTANCE kInstance = 0x8001;  // the process's one module
constexpr int16_t kDialog = 300;
constexpr int16_t kValueLabel = 310, kSmallSpin = 311, kLargeSpin = 312;
// The controls' sizes in pixels; the template's dialog units only place them.
constexpr int16_t kSmallSize = 15;
constexpr int16_t kLargeWidth = 24, kLargeHeight = 40;

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

inline const plat::DialogItem kItems[] = {
    {kValueLabel, "static", kChild | SS_LEFT, 6, 8, 30, 10, "10"},
    {kSmallSpin, "cpArrow", kChild, 40, 6, 10, 10, ""},
    {kLargeSpin, "cpArrow", kChild, 60, 4, 16, 24, ""},
    {IDOK, "button", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 84, 6, 40, 14, "OK"},
};

inline const plat::DialogTemplate kDialogs[] = {
    {kDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 10, 10, 132, 36, "Spin arrows", 8,
     "MS Sans Serif", kItems, static_cast<uint16_t>(std::size(kItems))},
};

inline const plat::ModuleResources kModule = {
    "spin dialog", nullptr, 0, nullptr, 0, kDialogs, std::size(kDialogs),
};

// The value the arrows step: 10 within 0 to 20, by 1 a line and 5 a page, presets 15 and 5.
inline SpinRange Range = {1, -1, 5, -5, 20, 0, 15, 5, 0};
inline int16_t Value = 10;
// Told of every notification, with the parent's view of it, before the value steps.
inline std::function<void(HWND dlg, WORD code, WORD id, HWND control)> OnNotify;
// Run at the end of WM_INITDIALOG.
inline std::function<void(HWND dlg)> OnInit;

inline void Place(HWND dlg, int16_t id, int16_t width, int16_t height) {
    HWND control = GetDlgItem(dlg, id);
    RECT r;
    GetWindowRect(control, &r);
    POINT p = {r.left, r.top};
    ScreenToClient(dlg, &p);
    MoveWindow(control, p.x, p.y, width, height, FALSE);
}

inline BOOL CALLBACK Proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        Place(dlg, kSmallSpin, kSmallSize, kSmallSize);
        Place(dlg, kLargeSpin, kLargeWidth, kLargeHeight);
        SetDlgItemInt(dlg, kValueLabel, static_cast<UINT>(Value), TRUE);
        if (OnInit) OnInit(dlg);
        return TRUE;
    case WM_VSCROLL:
        if (OnNotify) OnNotify(dlg, wParam, LOWORD(lParam), static_cast<HWND>(HIWORD(lParam)));
        Value = StepSpinValue(wParam, Value, &Range);
        SetDlgItemInt(dlg, kValueLabel, static_cast<UINT>(Value), TRUE);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dlg, static_cast<int16_t>(wParam));
        return TRUE;
    default: return FALSE;
    }
}

// Registers the class and makes the module's resources this dialog's; call after boot.
inline void Use() {
    plat::kernel::UseModuleResources(&kModule);
    RegisterSpinArrowClass(kInstance);
    Value = 10;
    Range.status = 0;
}

inline int16_t Run(HWND owner = 0) { return DialogBox(kInstance, MAKEINTRESOURCE(kDialog), owner, Proc); }

}  // namespace spin_dialog
