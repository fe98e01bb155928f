// Dialog templates of the tests' own module, and a dialog procedure that records what it
// is told and ends on OK and Cancel with results of its own.
#pragma once

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/module.h"
#include "platform/win16.h"

namespace dialog_test {

constexpr HINSTANCE kInstance = 0x8001;
constexpr int16_t kFormDialog = 100, kSkipDialog = 101, kBrokenDialog = 102, kLabelDialog = 103;
constexpr int16_t kOkResult = 10, kCancelResult = 20;

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kLabel = kChild | SS_LEFT | WS_GROUP;
constexpr uint32_t kField = kChild | ES_LEFT | WS_BORDER | WS_TABSTOP;
constexpr uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Two labelled fields, a check box in a group of its own, and three buttons in one group.
inline const plat::DialogItem kFormItems[] = {
    {10, "static", kLabel, 4, 4, 60, 10, "&Name:"},
    {11, "edit", kField, 70, 4, 80, 12, ""},
    {12, "static", kLabel, 4, 20, 60, 10, "&Old Password:"},
    {13, "edit", kField, 70, 20, 80, 12, ""},
    {14, "button", kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 4, 38, 80, 10, "&Remember"},
    {1, "button", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 4, 60, 40, 14, "OK"},
    {2, "button", kChild | BS_PUSHBUTTON | WS_TABSTOP, 54, 60, 40, 14, "Cancel"},
    {3, "button", kChild | BS_PUSHBUTTON | WS_TABSTOP, 104, 60, 40, 14, "&Help"},
};

// The first tab stops cannot take the focus: one is disabled, one hidden.
inline const plat::DialogItem kSkipItems[] = {
    {20, "edit", kField | WS_DISABLED, 4, 4, 60, 12, ""},
    {21, "edit", (kField & ~WS_VISIBLE), 4, 20, 60, 12, ""},
    {22, "static", kLabel, 4, 36, 60, 10, "Label"},
    {23, "button", kChild | BS_PUSHBUTTON | WS_TABSTOP, 4, 50, 40, 14, "Go"},
};

// Labels whose controls come before them, or after controls that take no focus: a label's
// mnemonic lands on the next tab stop after it, wrapping round.
inline const plat::DialogItem kLabelItems[] = {
    {40, "edit", kField, 30, 4, 20, 12, ""},
    {41, "button", kChild | BS_PUSHBUTTON | WS_TABSTOP, 60, 4, 40, 14, "&Go"},
    {45, "static", kLabel, 4, 34, 24, 10, "&Count"},
    {46, "edit", kField | WS_DISABLED, 30, 34, 20, 12, ""},
    {47, "button", kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 60, 34, 40, 10, "&Wrap"},
    {48, "static", kLabel, 4, 50, 24, 10, "&Next"},
    {49, "button", kChild | BS_PUSHBUTTON, 30, 50, 20, 14, "More"},
    {50, "edit", kField, 60, 50, 20, 12, ""},
    {42, "static", kLabel, 4, 4, 24, 10, "&Refresh rate"},
    {43, "static", kChild | SS_LEFT, 52, 4, 8, 10, "ms"},
    {44, "button", kChild | BS_OWNERDRAW, 4, 20, 20, 10, ""},
};

inline const plat::DialogItem kBrokenItems[] = {
    {30, "nosuchclass", kChild, 4, 4, 20, 10, ""},
};

inline const plat::DialogTemplate kTestDialogs[] = {
    {kFormDialog, kDialogStyle, 10, 10, 160, 80, "Form", 8, "MS Sans Serif", kFormItems,
     static_cast<uint16_t>(std::size(kFormItems))},
    {kSkipDialog, kDialogStyle, 20, 20, 100, 70, "Skip", 8, "MS Sans Serif", kSkipItems,
     static_cast<uint16_t>(std::size(kSkipItems))},
    {kBrokenDialog, kDialogStyle, 0, 0, 60, 30, "Broken", 8, "MS Sans Serif", kBrokenItems,
     static_cast<uint16_t>(std::size(kBrokenItems))},
    {kLabelDialog, kDialogStyle, 10, 10, 110, 70, "Labels", 8, "MS Sans Serif", kLabelItems,
     static_cast<uint16_t>(std::size(kLabelItems))},
};

inline const plat::ModuleResources kTestModule = {
    "test module", nullptr, 0, nullptr, 0, kTestDialogs, std::size(kTestDialogs),
};

inline void UseTestModule() { plat::kernel::UseModuleResources(&kTestModule); }

// What the recording procedure saw, and what it does at WM_INITDIALOG.
struct Recorded {
    HWND dlg = 0;
    HWND initFocus = 0;
    BOOL initResult = TRUE;
    std::function<void(HWND)> onInit;
    std::function<bool(HWND, UINT, WPARAM, LPARAM)> onMessage;  // true: handled
    std::vector<WPARAM> clicks;                                  // WM_COMMAND ids with BN_CLICKED
    std::vector<UINT> messages;
};

inline Recorded* g_recorded = nullptr;

inline BOOL CALLBACK RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    Recorded& r = *g_recorded;
    r.messages.push_back(msg);
    if (r.onMessage && r.onMessage(dlg, msg, wParam, lParam)) return TRUE;
    switch (msg) {
    case WM_INITDIALOG:
        r.dlg = dlg;
        r.initFocus = static_cast<HWND>(wParam);
        if (r.onInit) r.onInit(dlg);
        return r.initResult;
    case WM_COMMAND:
        if (HIWORD(lParam) != BN_CLICKED) return FALSE;
        r.clicks.push_back(wParam);
        if (wParam == IDOK) EndDialog(dlg, kOkResult);
        if (wParam == IDCANCEL) EndDialog(dlg, kCancelResult);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace dialog_test
