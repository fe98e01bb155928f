// The configuration dialog: it shows and edits every setting, writes them on OK, opens the
// change-password dialog and the colour chooser, and answers F1 with a fixed message.

#include "config/configure.h"

#include "password/change_password.h"
#include "settings/settings.h"
#include "shared/shared.h"

namespace {

// These ids have to match the controls in the dialog template: they are used to look controls up
// and to tell which one sent a WM_COMMAND.
constexpr int16_t kRefreshField = 101;
constexpr int16_t kPasswordCheck = 108;
constexpr int16_t kSetPasswordButton = 109;
constexpr int16_t kHelpCommand = 110;
constexpr int16_t kCountBar = 300;
constexpr int16_t kSwatch = 302;
constexpr int16_t kChangeColorButton = 303;
constexpr char kHelpText[] = "Insert your call to WinHelp() here.";

// Initialise fills in the two button handles for the handlers below. The brush belongs to this
// file: SwatchColor makes it, and the next swatch paint or WM_DESTROY deletes it.
HWND SetPasswordButton;
HWND OkButton;
HBRUSH SwatchBrush;

}  // namespace

// A boot of a new platform makes every handle of the last one stale, the swatch brush's
// too: a swatch painted then would delete whatever object has its number now.
void ResetConfigureState() {
    SetPasswordButton = 0;
    OkButton = 0;
    SwatchBrush = 0;
}

namespace {

// The range goes in before the position, because SetScrollPos limits a position to the range the
// bar has at that moment.
void InitCountBar(HWND dlg) {
    HWND bar = GetDlgItem(dlg, kCountBar);
    SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
    SetScrollPos(bar, SB_CTL, SaverSettings.dancerCount, TRUE);
}

// While the dialog is open the bar alone holds the edited count, so scrolling and then cancelling
// leaves dancerCount untouched.
void SaveCountFromBar(HWND dlg) {
    SaverSettings.dancerCount = GetScrollPos(GetDlgItem(dlg, kCountBar), SB_CTL);
    WriteSettingInt(SaverTexts.sectionName, "Trelvos", static_cast<WORD>(SaverSettings.dancerCount));
}

// Settings are read afresh each time the dialog opens. The result 1 lets the dialog manager set
// the initial focus itself.
BOOL Initialise(HWND dlg) {
    LoadSaverTexts();
    ReadSaverSettings();
    SetDlgItemInt(dlg, kRefreshField, SaverSettings.refreshMs, TRUE);
    SendDlgItemMessage(dlg, kPasswordCheck, BM_SETCHECK, static_cast<WPARAM>(SaverSettings.passwordProtected), 0);
    SetPasswordButton = GetDlgItem(dlg, kSetPasswordButton);
    EnableWindow(SetPasswordButton, SaverSettings.passwordProtected != 0);
    OkButton = GetDlgItem(dlg, IDOK);
    InitCountBar(dlg);
    return 1;
}

BOOL SaveAndEnd(HWND dlg) {
    // The null pointer gives up the success flag, so text that is not a number reads as 0.
    SaverSettings.refreshMs = GetDlgItemInt(dlg, kRefreshField, nullptr, TRUE);
    SaverSettings.passwordProtected = static_cast<int16_t>(IsDlgButtonChecked(dlg, kPasswordCheck));
    WriteSettingInt(SaverTexts.sectionName, SaverTexts.passwordFlagKey, static_cast<WORD>(SaverSettings.passwordProtected));
    WriteSettingInt(SaverTexts.sectionName, "Refresh Speed", SaverSettings.refreshMs);
    char text[40];
    // A COLORREF keeps red in its low byte, so pure blue, 0x00FF0000, is written as 0xff0000.
    // Eight digits, the prefix and the terminator need 11 bytes at most.
    wsprintf(text, "0x%lx", static_cast<unsigned long>(SaverSettings.backgroundColor));
    WritePrivateProfileString(SaverTexts.sectionName, "Background color", text, SaverTexts.profileFile);
    SaveCountFromBar(dlg);
    EndDialog(dlg, 1);
    return 1;
}

// Flips the flag between 0 and 1, then sets the check box from it, which SaveAndEnd later reads
// back. The password button follows the flag.
void TogglePassword(HWND dlg) {
    SaverSettings.passwordProtected = static_cast<int16_t>(SaverSettings.passwordProtected ^ 1);
    CheckDlgButton(dlg, kPasswordCheck, static_cast<UINT>(SaverSettings.passwordProtected));
    EnableWindow(SetPasswordButton, SaverSettings.passwordProtected != 0);
}

// DialogBox returns only when the inner dialog has ended, so the procedure instance can be freed
// straight after it.
void SetPassword(HWND dlg) {
    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(DLGCHANGEPASSWORD), AppInstance);
    if (!proc) return;
    DialogBox(AppInstance, MAKEINTRESOURCE(2000), dlg, reinterpret_cast<DLGPROC>(proc));
    FreeProcInstance(proc);
    // With a nonzero last argument, WM_NEXTDLGCTL takes a window handle and moves the focus to it,
    // here to OK.
    SendMessage(dlg, WM_NEXTDLGCTL, OkButton, 1);
}

// The sixteen custom colours start white at each call and are not kept afterwards. Cancelling the
// chooser leaves the background colour as it was.
void ChangeColor(HWND dlg) {
    COLORREF custom[16];
    for (COLORREF& c : custom) c = 0x00FFFFFF;
    CHOOSECOLOR cc{};
    cc.lStructSize = 32;
    cc.hwndOwner = dlg;
    cc.rgbResult = SaverSettings.backgroundColor;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (ChooseColor(&cc)) {
        SaverSettings.backgroundColor = cc.rgbResult;
        HWND swatch = GetDlgItem(dlg, kSwatch);
        // UpdateWindow repaints at once, and the WM_CTLCOLOR this causes makes SwatchColor build a
        // brush in the new colour.
        InvalidateRect(swatch, nullptr, TRUE);
        UpdateWindow(swatch);
    }
}

// Moves the bar by one for an arrow and by a tenth of the range for a page, which is 10 for 0 to
// 100. Nothing is saved until OK.
BOOL CountBar(WPARAM code, LPARAM lParam) {
    HWND bar = static_cast<HWND>(HIWORD(lParam));
    int16_t minPos = 0, maxPos = 100;
    GetScrollRange(bar, SB_CTL, &minPos, &maxPos);
    int16_t page = static_cast<int16_t>((maxPos - minPos) / 10);
    // Only a dropped thumb brings its own position, in the low word; other codes start from where
    // the bar stands.
    int16_t start = code == SB_THUMBPOSITION ? static_cast<int16_t>(LOWORD(lParam)) : GetScrollPos(bar, SB_CTL);
    int16_t pos = start;
    switch (code) {
    case SB_LINELEFT: pos = static_cast<int16_t>(start - 1); break;
    case SB_LINERIGHT: pos = static_cast<int16_t>(start + 1); break;
    case SB_PAGELEFT: pos = static_cast<int16_t>(start - page); break;
    case SB_PAGERIGHT: pos = static_cast<int16_t>(start + page); break;
    case SB_THUMBPOSITION: pos = start; break;
    case SB_THUMBTRACK:
    case SB_ENDSCROLL: return 1;
    case SB_LEFT: pos = minPos; break;
    case SB_RIGHT: pos = maxPos; break;
    default: pos = start; break;
    }
    // No limit check is needed above: a page right from 95 asks for 105, and SetScrollPos holds it
    // at 100.
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    return 0;
}

// Deletes the previous brush before making the next, so repeated painting holds one brush at most.
HBRUSH SwatchColor() {
    if (SwatchBrush) DeleteObject(SwatchBrush);
    SwatchBrush = CreateSolidBrush(SaverSettings.backgroundColor);
    return SwatchBrush;
}

}  // namespace

BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return Initialise(dlg);
    case WM_COMMAND:
        switch (static_cast<int16_t>(wParam)) {
        case IDOK: return SaveAndEnd(dlg);
        case IDCANCEL: EndDialog(dlg, 0); return 1;
        case kPasswordCheck: TogglePassword(dlg); return 0;
        case kSetPasswordButton: SetPassword(dlg); return 0;
        case kHelpCommand: MessageBox(dlg, kHelpText, DisplayName, MB_OK); return 0;
        case kChangeColorButton: ChangeColor(dlg); return 1;
        default: return 0;
        }
    case WM_HSCROLL: return CountBar(wParam, lParam);
    case WM_CTLCOLOR:
        // For WM_CTLCOLOR the dialog procedure's result is the brush handle itself, not a yes or
        // no.
        if (static_cast<HWND>(LOWORD(lParam)) == GetDlgItem(dlg, kSwatch)) return static_cast<BOOL>(SwatchColor());
        return 0;
    case WM_DESTROY:
        // The last swatch brush goes with the dialog, so that an ended dialog holds nothing.
        if (SwatchBrush) DeleteObject(SwatchBrush);
        // Zeroed so that the next dialog's first swatch paint does not delete a stale handle.
        SwatchBrush = 0;
        return 0;
    default:
        // A HelpMessage of zero matches nothing; without the first test, message number 0 would
        // open the help box.
        if (HelpMessage && msg == HelpMessage) MessageBox(dlg, kHelpText, DisplayName, MB_OK);
        return 0;
    }
}
