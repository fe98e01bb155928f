// The keyboard interface of dialogs: Tab and the arrow keys walk the tab stops and groups,
// Enter and Esc press the default and Cancel buttons, and '&' mnemonics reach labelled
// controls. Each control says through WM_GETDLGCODE which of these keys it keeps.

#include <vector>

#include "platform/gdi/font_engine.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user_internal.h"

namespace plat::user::dialogs {

namespace {

std::vector<HWND> ChildrenOf(HWND dlg) {
    Window* w = Get(dlg);
    return w ? w->children : std::vector<HWND>{};
}

int IndexOf(const std::vector<HWND>& kids, HWND ctl) {
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i] == ctl) return static_cast<int>(i);
    return -1;
}

LONG StyleOf(HWND hwnd) { return GetWindowLong(hwnd, GWL_STYLE); }

// A control's own visibility counts, not its dialog's, which is still hidden at WM_INITDIALOG.
bool Reachable(HWND ctl) { return (StyleOf(ctl) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The direct child of the dialog that holds the focus, or 0.
HWND FocusedControl(HWND dlg) {
    HWND f = GetFocus();
    if (f == dlg || !IsDescendant(dlg, f)) return 0;
    while (Window* w = Get(f)) {
        if (w->parent == dlg) return f;
        f = w->parent;
    }
    return 0;
}

bool IsStaticCode(HWND ctl) { return (DialogCode(ctl) & DLGC_STATIC) != 0; }

bool IsButtonCode(UINT code) {
    return (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) != 0;
}

bool MoveByTab(HWND dlg, bool previous) {
    HWND next = GetNextDlgTabItem(dlg, FocusedControl(dlg), previous);
    if (next) SetDialogFocus(dlg, next);
    return true;
}

// Arrows move within the group and pass over labels, which cannot take the focus.
bool MoveByArrow(HWND dlg, bool previous) {
    HWND from = FocusedControl(dlg);
    if (!from) return false;
    HWND cur = from;
    for (size_t guard = ChildrenOf(dlg).size(); guard > 0; --guard) {
        cur = GetNextDlgGroupItem(dlg, cur, previous);
        if (!cur || cur == from) return true;
        if (!IsStaticCode(cur)) {
            SetDialogFocus(dlg, cur);
            return true;
        }
    }
    return true;
}

// The command Enter sends: the focused push button's, else the default button's, else IDOK.
void PressDefault(HWND dlg) {
    HWND focus = FocusedControl(dlg);
    WORD id = IDOK;
    if (focus && IsPushButton(focus)) {
        id = static_cast<WORD>(GetDlgCtrlID(focus));
    } else {
        LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == kHasDefId) id = LOWORD(def);
    }
    HWND button = GetDlgItem(dlg, static_cast<int16_t>(id));
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, id, MAKELPARAM(button, BN_CLICKED));
}

void PressCancel(HWND dlg) {
    HWND cancel = GetDlgItem(dlg, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
}

char Upper(char c) {
    char s[2] = {c, 0};
    AnsiUpper(s);
    return s[0];
}

bool HasTextMnemonics(HWND ctl, UINT code) {
    LONG style = StyleOf(ctl);
    if (code & DLGC_STATIC) {
        if (style & SS_NOPREFIX) return false;
        // Group boxes are buttons that answer as statics; their text has mnemonics too.
        LONG kind = style & 0x0F;
        bool textStatic = kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
                          kind == SS_LEFTNOWORDWRAP;
        return textStatic || kind == BS_GROUPBOX;
    }
    return IsButtonCode(code);
}

bool HandleMnemonic(HWND dlg, char ch) {
    if (!ch || ch == ' ') return false;
    std::vector<HWND> kids = ChildrenOf(dlg);
    int n = static_cast<int>(kids.size());
    int start = IndexOf(kids, FocusedControl(dlg));
    char wanted = Upper(ch);
    for (int i = 1; i <= n; ++i) {
        HWND ctl = kids[static_cast<size_t>(((start + i) % n + n) % n)];
        if (!Reachable(ctl)) continue;
        UINT code = DialogCode(ctl);
        if (!HasTextMnemonics(ctl, code)) continue;
        char text[256];
        GetWindowText(ctl, text, sizeof text);
        char m = text::MnemonicChar(text);
        if (!m || Upper(m) != wanted) continue;
        if (code & DLGC_STATIC) {
            // A label names the control after it: the next tab stop, as Tab would reach it
            // from the label (a control without a tab stop, an owner-drawn swatch say, is
            // no place for the keyboard).
            if (HWND next = GetNextDlgTabItem(dlg, ctl, FALSE)) SetDialogFocus(dlg, next);
        } else {
            ClickButton(dlg, ctl);
        }
        return true;
    }
    return false;
}

bool HandleKeyDown(HWND dlg, const MSG& msg) {
    UINT code = DialogCode(msg.hwnd, &msg);
    if (code & DLGC_WANTALLKEYS) return false;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (msg.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        return MoveByTab(dlg, shift);
    case VK_LEFT:
    case VK_UP:
        if (code & DLGC_WANTARROWS) return false;
        return MoveByArrow(dlg, true);
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS) return false;
        return MoveByArrow(dlg, false);
    case VK_RETURN: PressDefault(dlg); return true;
    case VK_ESCAPE:
        // Ctrl+Esc is the system's (the Task List), not the dialog's Cancel.
        if (GetKeyState(VK_CONTROL) & 0x8000) return false;
        PressCancel(dlg);
        return true;
    default: return false;
    }
}

}  // namespace

}  // namespace plat::user::dialogs

using namespace plat::user;
using namespace plat::user::dialogs;

BOOL IsDialogMessage(HWND dlg, LPMSG msg) {
    if (!msg || !StateOf(dlg)) return FALSE;
    if (msg->hwnd != dlg && !IsDescendant(dlg, msg->hwnd)) return FALSE;
    bool handled = false;
    switch (msg->message) {
    case WM_KEYDOWN: handled = HandleKeyDown(dlg, *msg); break;
    case WM_SYSCHAR: handled = HandleMnemonic(dlg, static_cast<char>(msg->wParam)); break;
    case WM_CHAR:
        // A plain letter is a mnemonic where the focused control takes no characters.
        if (!(DialogCode(msg->hwnd, msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && msg->wParam > ' ')
            handled = HandleMnemonic(dlg, static_cast<char>(msg->wParam));
        break;
    default: break;
    }
    if (!handled) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    if (IsWindow(dlg)) SyncDefaultButton(dlg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    std::vector<HWND> kids = ChildrenOf(dlg);
    int n = static_cast<int>(kids.size());
    if (n == 0) return 0;
    int at = IndexOf(kids, ctl);
    if (at < 0) at = previous ? n : -1;
    for (int i = 1; i <= n; ++i) {
        int j = previous ? at - i : at + i;
        HWND c = kids[static_cast<size_t>((j % n + n) % n)];
        if ((StyleOf(c) & WS_TABSTOP) && Reachable(c)) return c;
    }
    return 0;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
    std::vector<HWND> kids = ChildrenOf(dlg);
    int at = IndexOf(kids, ctl);
    if (at < 0) return 0;
    // A group runs from a WS_GROUP control up to the next one; the first control starts one.
    int first = at;
    while (first > 0 && !(StyleOf(kids[static_cast<size_t>(first)]) & WS_GROUP)) --first;
    int end = at + 1;
    while (end < static_cast<int>(kids.size()) && !(StyleOf(kids[static_cast<size_t>(end)]) & WS_GROUP)) ++end;
    int size = end - first;
    for (int i = 1; i < size; ++i) {
        int offset = previous ? at - first - i : at - first + i;
        HWND c = kids[static_cast<size_t>(first + (offset % size + size) % size)];
        if (Reachable(c)) return c;
    }
    return ctl;
}
