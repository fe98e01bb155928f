// The calls that address a dialog's controls by id: text and numbers in and out, check
// boxes, messages, and the conversion of dialog units to pixels.

#include "platform/gdi/font_engine.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user_internal.h"

namespace plat::user::dialogs {

namespace {

// Finds a dialog's control by id and passes the request on to it as a window call or message.
// Everything rests on GetDlgItem, and a missing control yields 0, FALSE or no action. Numbers
// travel as text, through ParseDialogInt one way and wsprintf the other, while MapDialogRect
// scales by the base units in the dialog's state, or by the default ones for other windows.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The number a control's text spells: blanks around it, a '-' first when signed, then
// digits only; anything else, or a value outside the 16-bit range, is no number.
bool ParseDialogInt(const char* text, bool isSigned, long& out) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9') return false;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Checked at each digit, so a long run of digits stops before value can overflow.
        if (value > 65535) return false;
        ++p;
    }
    while (IsBlank(*p)) ++p;
    if (*p) return false;
    if (negative) value = -value;
    // The sign is applied first, so "-32768" passes while "32768" fails as signed and passes as
    // unsigned.
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535) return false;
    out = value;
    return true;
}

}  // namespace

}  // namespace plat::user::dialogs

using namespace plat::user;
using namespace plat::user::dialogs;

// Looks at direct children only and returns the first match. Ids compare as 16-bit words, so -1
// finds a control whose id is 0xFFFF.
HWND GetDlgItem(HWND dlg, int16_t id) {
    Window* w = Get(dlg);
    if (!w) return 0;
    for (HWND c : w->children)
        if (Window* k = Get(c); k && k->id == static_cast<WORD>(id)) return c;
    return 0;
}

int16_t GetDlgCtrlID(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int16_t>(w->id) : 0;
}

int16_t GetDlgItemText(HWND dlg, int16_t id, LPSTR buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    // Cleared first, so a missing control leaves an empty string.
    buffer[0] = 0;
    HWND ctl = GetDlgItem(dlg, id);
    return ctl ? GetWindowText(ctl, buffer, size) : 0;
}

void SetDlgItemText(HWND dlg, int16_t id, LPCSTR text) {
    if (HWND ctl = GetDlgItem(dlg, id)) SetWindowText(ctl, text);
}

UINT GetDlgItemInt(HWND dlg, int16_t id, BOOL* translated, BOOL isSigned) {
    // Set to FALSE up front because a return of 0 is also a valid number; only this flag tells the
    // two apart.
    if (translated) *translated = FALSE;
    HWND ctl = GetDlgItem(dlg, id);
    if (!ctl) return 0;
    char text[64];
    GetWindowText(ctl, text, sizeof text);
    long value = 0;
    if (!ParseDialogInt(text, isSigned != 0, value)) return 0;
    if (translated) *translated = TRUE;
    // A signed -1 comes back as 65535, to be cast by the caller.
    return static_cast<UINT>(value & 0xFFFF);
}

void SetDlgItemInt(HWND dlg, int16_t id, UINT value, BOOL isSigned) {
    char text[16];
    if (isSigned)
        wsprintf(text, "%d", static_cast<int>(static_cast<int16_t>(value)));
    else
        wsprintf(text, "%u", static_cast<unsigned>(value));
    SetDlgItemText(dlg, id, text);
}

LRESULT SendDlgItemMessage(HWND dlg, int16_t id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND ctl = GetDlgItem(dlg, id);
    return ctl ? SendMessage(ctl, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dlg, int16_t id, UINT check) {
    HWND ctl = GetDlgItem(dlg, id);
    if (!ctl) return FALSE;
    SendMessage(ctl, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int16_t id) {
    return static_cast<UINT>(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

DWORD GetDialogBaseUnits(void) {
    return static_cast<DWORD>(MAKELONG(plat::text::DialogBaseUnitX(), plat::text::DialogBaseUnitY()));
}

void MapDialogRect(HWND dlg, LPRECT rect) {
    if (!rect) return;
    int bx = plat::text::DialogBaseUnitX(), by = plat::text::DialogBaseUnitY();
    if (std::shared_ptr<DialogState> st = StateOf(dlg)) {
        bx = st->baseX;
        by = st->baseY;
    }
    // Multiplies before dividing to keep the fraction: with base units 6 and 13, a left of 5 gives
    // 30 / 4 = 7, and a top of 16 gives 26.
    rect->left = static_cast<int16_t>(rect->left * bx / 4);
    rect->right = static_cast<int16_t>(rect->right * bx / 4);
    rect->top = static_cast<int16_t>(rect->top * by / 8);
    rect->bottom = static_cast<int16_t>(rect->bottom * by / 8);
}
