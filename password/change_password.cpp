// The change-password dialog. The stored password read at the start fixes its mode: with
// none stored it sets a first one; otherwise the old one must be typed before the new.

#include "password/change_password.h"

#include <initializer_list>

#include "password/scrambler.h"
#include "settings/settings.h"
#include "shared/shared.h"

// Routes each dialog message from DLGCHANGEPASSWORD to a small handler. Edit notifications reach
// the field rules, which enable controls and keep the lost-character flags; OK reaches Confirm,
// which compares the texts, scrambles the new one and writes it to the profile. The handles, flags
// and stored text are shared by the whole file, so they serve one dialog at a time, and Initialise
// has to fill them before the other handlers can work.
WORD HelpStarted;

namespace {

constexpr int16_t kOldLabel = 100, kNewLabel = 101, kRetypeLabel = 102;
constexpr int16_t kOldField = 104, kNewField = 105, kRetypeField = 106;
constexpr int16_t kHelpButton = 109;
constexpr DWORD kHelpContext = 9000;
// Twenty characters and the terminating zero; Initialise limits the edit fields to 20 to match.
constexpr int16_t kBuffer = 21;

HWND OldField, NewField, RetypeField, OkButton, OldLabel, NewLabel, RetypeLabel;
// The text as the profile holds it, in scrambled form. Its first byte doubles as the mode: zero
// means no password is stored.
char StoredPassword[kBuffer];
// Set when the field dropped characters it cannot hold, until the field is emptied: a
// password stored from it would be weaker than the one typed.
BOOL NewLostChars, RetypeLostChars;

}  // namespace

void ResetChangePasswordState() {
    HelpStarted = 0;
    OldField = NewField = RetypeField = OkButton = OldLabel = NewLabel = RetypeLabel = 0;
    for (char& c : StoredPassword) c = 0;
    NewLostChars = RetypeLostChars = FALSE;
}

namespace {

void Wipe(char* buffer, size_t size) {
    // Writes through a volatile pointer have to be carried out, even for a local buffer that is
    // never read again.
    volatile char* p = buffer;
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

void EnableNewFields(BOOL enable) {
    EnableWindow(NewField, enable);
    EnableWindow(NewLabel, enable);
    EnableWindow(RetypeField, enable);
    EnableWindow(RetypeLabel, enable);
}

BOOL Initialise(HWND dlg) {
    OldField = GetDlgItem(dlg, kOldField);
    NewField = GetDlgItem(dlg, kNewField);
    RetypeField = GetDlgItem(dlg, kRetypeField);
    OkButton = GetDlgItem(dlg, IDOK);
    OldLabel = GetDlgItem(dlg, kOldLabel);
    NewLabel = GetDlgItem(dlg, kNewLabel);
    RetypeLabel = GetDlgItem(dlg, kRetypeLabel);
    NewLostChars = RetypeLostChars = FALSE;
    for (HWND field : {OldField, NewField, RetypeField}) PostMessage(field, EM_LIMITTEXT, 20, 0);
    GetPrivateProfileString(SaverTexts.sharedSection, SaverTexts.passwordKey, "", StoredPassword, sizeof StoredPassword,
                            SaverTexts.profileFile);
    // A stored password that could not be read would pass for none, and a new one could be
    // set without the old: the dialog ends as if cancelled.
    if (GetLastError() != ERROR_SUCCESS) {
        Wipe(StoredPassword, sizeof StoredPassword);
        EndDialog(dlg, 0);
        // Returning 0 from WM_INITDIALOG keeps the focus set here; a nonzero result would let the
        // dialog manager choose the field.
        return 0;
    }
    if (StoredPassword[0]) {
        EnableNewFields(FALSE);
        SetFocus(OldField);
    } else {
        EnableWindow(OldField, FALSE);
        EnableWindow(OldLabel, FALSE);
        // Enter must not lead to a disabled button, so Cancel becomes the default before OK is
        // switched off. NewFieldRule turns both back once something is typed.
        SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
        EnableWindow(OkButton, FALSE);
        SetFocus(NewField);
    }
    return 0;
}

void OldFieldRule(HWND dlg) {
    char text[kBuffer];
    GetDlgItemText(dlg, kOldField, text, sizeof text);
    // Any text opens the new fields; whether it is the right password is decided only in Confirm.
    EnableNewFields(text[0] != 0);
    Wipe(text, sizeof text);
}

// Tracks whether the field lost characters since it was last empty.
BOOL TrackLostChars(HWND dlg, int16_t field, WORD code, BOOL& lost) {
    if (code == EN_CHARDROPPED) lost = TRUE;
    char text[kBuffer];
    GetDlgItemText(dlg, field, text, sizeof text);
    BOOL typed = text[0] != 0;
    Wipe(text, sizeof text);
    // A character dropped from an empty field leaves it empty, so that notification must not clear
    // the flag it has just set. Any other notification that finds the field empty does clear it.
    if (!typed && code != EN_CHARDROPPED) lost = FALSE;
    return typed;
}

void NewFieldRule(HWND dlg, WORD code) {
    bool typed = TrackLostChars(dlg, kNewField, code, NewLostChars);
    // When replacing a password, OK stays enabled even with an empty new field. Two empty texts
    // pass Confirm, scrambling leaves them empty, and the next dialog then finds no password
    // stored.
    if (StoredPassword[0]) {
        EnableWindow(OkButton, TRUE);
        return;
    }
    SendMessage(dlg, DM_SETDEFID, typed ? IDOK : IDCANCEL, 0);
    EnableWindow(OkButton, typed);
}

void QuitHelp(HWND dlg) {
    if (HelpStarted) WinHelp(dlg, SaverTexts.helpFile, HELP_QUIT, 0);
}

BOOL Confirm(HWND dlg) {
    char oldText[kBuffer], newText[kBuffer], retypeText[kBuffer];
    GetDlgItemText(dlg, kOldField, oldText, sizeof oldText);
    // Only the scrambled form is stored, so the typed text has to be scrambled before the two can
    // be compared.
    ScramblePassword(oldText);
    GetDlgItemText(dlg, kNewField, newText, sizeof newText);
    GetDlgItemText(dlg, kRetypeField, retypeText, sizeof retypeText);
    BOOL result = 0;
    // The old password is tested first, so a wrong one is reported before anything about the new
    // texts. With none stored the old field is ignored.
    if (StoredPassword[0] && lstrcmpi(oldText, StoredPassword) != 0) {
        MessageBox(dlg, SaverTexts.wrongOldPasswordText, SaverTexts.changePasswordCaption, MB_OK | MB_ICONHAND);
        SetDlgItemText(dlg, kNewField, "");
        SetDlgItemText(dlg, kRetypeField, "");
        SetDlgItemText(dlg, kOldField, "");
        SetFocus(OldField);
    } else if (NewLostChars || RetypeLostChars) {
        MessageBox(dlg, SaverTexts.unstorableText, SaverTexts.changePasswordCaption, MB_OK | MB_ICONHAND);
        SetDlgItemText(dlg, kNewField, "");
        SetDlgItemText(dlg, kRetypeField, "");
        NewLostChars = RetypeLostChars = FALSE;
        // The right old password stays in its field, so only the new one has to be typed again.
        SetFocus(NewField);
    } else if (lstrcmpi(newText, retypeText) != 0) {
        MessageBox(dlg, SaverTexts.mismatchText, SaverTexts.changePasswordCaption, MB_OK | MB_ICONHAND);
        SetDlgItemText(dlg, kNewField, "");
        SetDlgItemText(dlg, kRetypeField, "");
        SetFocus(NewField);
    } else {
        // EndDialog only marks the dialog as finished; it is destroyed after this procedure
        // returns, so dlg still serves QuitHelp below.
        EndDialog(dlg, 1);
        ScramblePassword(newText);
        WritePrivateProfileString(SaverTexts.sharedSection, SaverTexts.passwordKey, newText, SaverTexts.profileFile);
        QuitHelp(dlg);
        result = 1;
    }
    Wipe(oldText, sizeof oldText);
    Wipe(newText, sizeof newText);
    Wipe(retypeText, sizeof retypeText);
    return result;
}

void Help(HWND dlg) {
    HelpStarted = static_cast<WORD>(WinHelp(dlg, SaverTexts.helpFile, HELP_CONTEXT, kHelpContext) ? 1 : 0);
    if (!HelpStarted) MessageBox(dlg, SaverTexts.helpMemoryText, DisplayName, MB_OK);
}

}  // namespace

BOOL CALLBACK DLGCHANGEPASSWORD(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return Initialise(dlg);
    case WM_COMMAND:
        switch (static_cast<int16_t>(wParam)) {
        case kOldField: OldFieldRule(dlg); return 0;
        // In a 16-bit WM_COMMAND the high word of lParam is the notification code and the low word
        // the control's handle.
        case kNewField: NewFieldRule(dlg, HIWORD(lParam)); return 0;
        case kRetypeField: TrackLostChars(dlg, kRetypeField, HIWORD(lParam), RetypeLostChars); return 0;
        case IDOK: return Confirm(dlg);
        case IDCANCEL:
            EndDialog(dlg, 0);
            QuitHelp(dlg);
            return 0;
        case kHelpButton: Help(dlg); return 0;
        default: return 0;
        }
    case WM_DESTROY:
        // Confirm needs the stored text for as long as the dialog is open, so it is wiped only
        // here, whichever way the dialog ends.
        Wipe(StoredPassword, sizeof StoredPassword);
        return 0;
    default:
        // While HelpMessage is 0 it must match nothing, or a WM_NULL message, which is also 0,
        // would open help.
        if (HelpMessage && msg == HelpMessage) Help(dlg);
        return 0;
    }
}
