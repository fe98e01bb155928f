// The dialog window class: its procedure hands every message to the dialog's own procedure
// first and falls back on DefDlgProc, the default handling of dialogs (cancel on close, the
// background, the default button, focus kept across activation).

#include <map>

#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"

namespace plat::user::dialogs {

namespace {

// Keeps one DialogState per dialog window in a map keyed by handle, and routes the window's
// messages through it. DialogWndProc adds the entry at WM_NCCREATE, offers messages to the
// dialog's own procedure once one is set, passes what is left to DefDlgProc, and removes the entry
// at WM_NCDESTROY. The focus helpers share savedFocus, defId and shownDefault from that state, so
// whatever moves the focus has to end in SyncDefaultButton for the default border to follow.
// RegisterDialogClass empties the map before it registers the class.
std::map<HWND, std::shared_ptr<DialogState>>& States() {
    static std::map<HWND, std::shared_ptr<DialogState>> states;
    return states;
}

// Messages whose answer is the dialog procedure's own result rather than DWL_MSGRESULT.
bool ResultIsReturnValue(UINT msg) { return msg == WM_CTLCOLOR || msg == WM_INITDIALOG; }

// The local shared_ptr keeps the state alive through the whole message, even when the dialog
// procedure destroys the window and a nested WM_NCDESTROY erases the map entry.
LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) States()[hwnd] = std::make_shared<DialogState>();
    std::shared_ptr<DialogState> st = StateOf(hwnd);
    LRESULT result = 0;
    bool handled = false;
    if (st && st->proc) {
        BOOL r = st->proc(hwnd, msg, wParam, lParam);
        if (r) {
            handled = true;
            // A brush comes back through the 16-bit result; read it as the handle it is.
            result = ResultIsReturnValue(msg) ? static_cast<LRESULT>(static_cast<uint16_t>(r))
                                              : static_cast<LRESULT>(GetWindowLong(hwnd, DWL_MSGRESULT));
        }
    }
    if (!handled) result = DefDlgProc(hwnd, msg, wParam, lParam);
    // Cleanup comes last, so that both the dialog's procedure and DefDlgProc still find the state
    // during WM_NCDESTROY. The font is deleted only when the dialog owns it, and anyone still
    // holding the shared_ptr can read the result afterwards.
    if (msg == WM_NCDESTROY && st) {
        if (st->ownsFont && st->font) DeleteObject(st->font);
        st->font = 0;
        States().erase(hwnd);
    }
    return result;
}

// Passing no control starts the search before the first child, so the first child is itself a
// candidate.
HWND FirstTabItem(HWND dlg) { return GetNextDlgTabItem(dlg, 0, FALSE); }

bool CanTakeFocus(HWND dlg, HWND ctl) {
    return ctl && IsDescendant(dlg, ctl) &&
           (GetWindowLong(ctl, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

// Puts the focus back where it was when the dialog lost the activation, or on the first
// tab stop; a focus already inside the dialog stays where it is.
void RestoreFocus(HWND dlg, DialogState& st) {
    // When the dialog window itself holds the focus, as on WM_SETFOCUS, this test fails and the
    // focus moves on to a control.
    HWND focus = GetFocus();
    if (focus && focus != dlg && IsDescendant(dlg, focus)) return;
    if (CanTakeFocus(dlg, st.savedFocus)) {
        // Plain SetFocus rather than SetDialogFocus: the latter would select all the text of an
        // edit and lose the user's caret position.
        SetFocus(st.savedFocus);
        SyncDefaultButton(dlg);
        return;
    }
    if (HWND first = FirstTabItem(dlg)) SetDialogFocus(dlg, first);
}

LRESULT EraseDialogBackground(HWND dlg, HDC hdc) {
    // The dialog asks itself for the brush, so its own procedure can colour the background by
    // answering WM_CTLCOLOR.
    HBRUSH brush = static_cast<HBRUSH>(SendMessage(dlg, WM_CTLCOLOR, hdc, MAKELPARAM(dlg, CTLCOLOR_DLG)));
    if (!brush) brush = SystemColorBrush(COLOR_WINDOW);
    RECT rc;
    GetClientRect(dlg, &rc);
    FillRect(hdc, &rc, brush);
    return 1;
}

// The classic dialog is white with black text, and so is everything on it that asks.
LRESULT DialogColors(HWND dlg, WPARAM wParam, LPARAM lParam) {
    if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR) return DefWindowProc(dlg, WM_CTLCOLOR, wParam, lParam);
    HDC hdc = static_cast<HDC>(wParam);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    return static_cast<LRESULT>(SystemColorBrush(COLOR_WINDOW));
}

LRESULT NextControl(HWND dlg, WPARAM wParam, LPARAM lParam) {
    HWND target = 0;
    // A non-zero low word means wParam is the control's handle; otherwise wParam is a direction,
    // with non-zero meaning the previous tab stop.
    if (LOWORD(lParam)) {
        target = static_cast<HWND>(wParam);
    } else {
        HWND focus = GetFocus();
        if (!IsDescendant(dlg, focus) || focus == dlg) focus = 0;
        target = GetNextDlgTabItem(dlg, focus, wParam != 0);
    }
    if (CanTakeFocus(dlg, target)) SetDialogFocus(dlg, target);
    return 0;
}

LRESULT CloseAsCancel(HWND dlg) {
    HWND cancel = GetDlgItem(dlg, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
    }
    // Posted, not sent, so the dialog handles the command after WM_CLOSE has returned. A dialog
    // without a Cancel button still gets IDCANCEL, with a null control handle.
    PostMessage(dlg, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
    return 0;
}

}  // namespace

std::shared_ptr<DialogState> StateOf(HWND dlg) {
    if (!IsWindow(dlg)) return nullptr;
    auto it = States().find(dlg);
    return it == States().end() ? nullptr : it->second;
}

// The walk starts at hwnd itself, so a window counts as its own descendant; callers that mean a
// control inside the dialog also test for the dialog's handle. It climbs only through WS_CHILD
// windows, so an owned popup is not a descendant of its owner.
bool IsDescendant(HWND ancestor, HWND hwnd) {
    if (!ancestor) return false;
    for (Window* w = Get(hwnd); w; w = (w->style & WS_CHILD) ? Get(w->parent) : nullptr)
        if (w->hwnd == ancestor) return true;
    return false;
}

UINT DialogCode(HWND ctl, const MSG* msg) {
    return static_cast<UINT>(SendMessage(ctl, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsPushButton(HWND ctl) { return ctl && (DialogCode(ctl) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

void SetDialogFocus(HWND dlg, HWND ctl) {
    if (!ctl) return;
    SetFocus(ctl);
    // The focus is read again because handling the change may have moved it elsewhere. The range 0
    // to -1 selects the whole text.
    if (GetFocus() == ctl && (DialogCode(ctl) & DLGC_HASSETSEL)) SendMessage(ctl, EM_SETSEL, 0, MAKELPARAM(0, -1));
    SyncDefaultButton(dlg);
}

void SyncDefaultButton(HWND dlg) {
    std::shared_ptr<DialogState> st = StateOf(dlg);
    if (!st) return;
    HWND focus = GetFocus();
    HWND wanted = 0;
    // A focused push button takes the border from the defId button. With defId 1, focus on push
    // button 2 puts the border on 2, and moving on to an edit gives it back to 1.
    if (focus != dlg && IsDescendant(dlg, focus) && IsPushButton(focus)) {
        wanted = focus;
    } else if (st->defId) {
        HWND def = GetDlgItem(dlg, static_cast<int16_t>(st->defId));
        if (IsPushButton(def)) wanted = def;
    }
    // The second half asks the button itself, so a border lost through a style change is drawn
    // again even though shownDefault has not changed.
    if (wanted == st->shownDefault && (!wanted || (DialogCode(wanted) & DLGC_DEFPUSHBUTTON))) return;
    HWND old = st->shownDefault;
    // Recorded before the style messages go out, so a nested call already compares against the new
    // button.
    st->shownDefault = wanted;
    if (old && old != wanted && IsWindow(old) && IsPushButton(old)) SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (wanted) SendMessage(wanted, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void ClickButton(HWND dlg, HWND button) {
    LONG style = GetWindowLong(button, GWL_STYLE);
    switch (style & 0x0F) {
    case BS_AUTOCHECKBOX:
        SetDialogFocus(dlg, button);
        // Any non-zero check, the grey state 2 included, goes to 0.
        SendMessage(button, BM_SETCHECK, SendMessage(button, BM_GETCHECK, 0, 0) ? 0 : 1, 0);
        break;
    case BS_AUTO3STATE:
        SetDialogFocus(dlg, button);
        // The check cycles 0, 1, 2 and back to 0.
        SendMessage(button, BM_SETCHECK, static_cast<WPARAM>((SendMessage(button, BM_GETCHECK, 0, 0) + 1) % 3), 0);
        break;
    case BS_AUTORADIOBUTTON: {
        SetDialogFocus(dlg, button);
        // The other radio buttons of its group lose their check.
        HWND other = button;
        // The walk normally ends on returning to the button. It never does if the button is hidden
        // or disabled, since the group search skips such controls, and then the bound ends it.
        for (int guard = 0; guard < 256; ++guard) {
            other = GetNextDlgGroupItem(dlg, other, FALSE);
            if (!other || other == button) break;
            if ((GetWindowLong(other, GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON) SendMessage(other, BM_SETCHECK, 0, 0);
        }
        SendMessage(button, BM_SETCHECK, 1, 0);
        break;
    }
    // These kinds only take the focus here; changing the check is left to whoever handles
    // BN_CLICKED.
    case BS_CHECKBOX:
    case BS_3STATE:
    case BS_RADIOBUTTON: SetDialogFocus(dlg, button); break;
    default: break;
    }
    // The messages above may have destroyed the button, and its id could then no longer be read.
    if (!IsWindow(button)) return;
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(button)), MAKELPARAM(button, BN_CLICKED));
}

}  // namespace plat::user::dialogs

namespace plat::user {

void RegisterDialogClass() {
    // Registration comes with every reset of the window manager, which drops all windows
    // without destroying them one by one.
    dialogs::States().clear();
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = dialogs::DialogWndProc;
    // Reserves the window words from which DialogWndProc reads DWL_MSGRESULT.
    wc.cbWndExtra = dialogs::kDialogWindowExtra;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = dialogs::kDialogClass;
    RegisterSystemClass(wc);
    dialogs::RegisterMenuPopupClass();
}

}  // namespace plat::user

using namespace plat::user;
using namespace plat::user::dialogs;

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<DialogState> st = StateOf(dlg);
    if (!st) return DefWindowProc(dlg, msg, wParam, lParam);
    switch (msg) {
    case WM_CLOSE: return CloseAsCancel(dlg);
    case WM_ERASEBKGND: return EraseDialogBackground(dlg, static_cast<HDC>(wParam));
    case WM_CTLCOLOR: return DialogColors(dlg, wParam, lParam);
    case DM_SETDEFID:
        st->defId = wParam;
        SyncDefaultButton(dlg);
        return TRUE;
    // The marker in the high word lets PressDefault tell a stored id from the plain 0 that means
    // none was set.
    case DM_GETDEFID: return st->defId ? MAKELONG(st->defId, kHasDefId) : 0;
    case WM_NEXTDLGCTL: return NextControl(dlg, wParam, lParam);
    case WM_ACTIVATE:
        if (wParam == WA_INACTIVE) {
            HWND focus = GetFocus();
            // Focus outside the dialog leaves the earlier savedFocus in place.
            if (focus != dlg && IsDescendant(dlg, focus)) st->savedFocus = focus;
        } else {
            RestoreFocus(dlg, *st);
        }
        return 0;
    case WM_SETFOCUS: RestoreFocus(dlg, *st); return 0;
    case WM_GETFONT: return static_cast<LRESULT>(st->font);
    case WM_SETFONT: return 0;
    case WM_COMMAND: return 0;
    default: return DefWindowProc(dlg, msg, wParam, lParam);
    }
}
