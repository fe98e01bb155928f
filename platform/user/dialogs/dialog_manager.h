// The dialog manager's inside: the state each dialog window keeps, dialogs built from a
// layout in pixels (templates and message boxes both become one), the modal loop, and the
// focus and default-button helpers that the keyboard interface and DefDlgProc share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/win16.h"

namespace plat {
struct DialogTemplate;
}

namespace plat::user::dialogs {

// The class names of dialog windows and of the system-menu popup.
inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kMenuPopupClass = "#32768";
// Window words a dialog class reserves, DWL_MSGRESULT first.
inline constexpr int16_t kDialogWindowExtra = 30;
// DM_GETDEFID's high word when a default button is set.
inline constexpr WORD kHasDefId = 0x534B;

struct DialogState {
    DLGPROC proc = nullptr;
    HFONT font = 0;
    bool ownsFont = false;
    int baseX = 6, baseY = 13;  // the base units of the dialog's font
    WORD defId = 0;             // DM_SETDEFID's button; 0 when none was named
    HWND savedFocus = 0;        // the control that had the focus when the dialog lost activation
    HWND shownDefault = 0;      // the push button now drawn with the default border
    bool ended = false;
    int16_t result = 0;
};

// The state of a dialog window, or null for any other window. The modal loop holds on to
// it so that the result survives the window.
std::shared_ptr<DialogState> StateOf(HWND dlg);

struct ItemLayout {
    std::string className;
    DWORD style = 0;
    IRect rect;  // in the dialog's client area, pixels
    WORD id = 0;
    std::string text;
};

struct DialogLayout {
    DWORD style = 0;
    IRect rect;  // window rectangle on the screen
    std::string caption;
    HFONT font = 0;  // sent to the dialog and each control
    bool ownsFont = false;
    int baseX = 6, baseY = 13;
    std::vector<ItemLayout> items;
};

// A template laid out in pixels with its font's base units, placed relative to the owner's
// client area (or the screen with DS_ABSALIGN) and kept on the screen.
DialogLayout LayoutFromTemplate(const DialogTemplate& t, HWND owner);

// Creates the dialog window with its controls and sends WM_INITDIALOG (with `initParam`);
// 0 when the dialog or one of its controls cannot be made. The dialog stays hidden unless
// its procedure shows it.
// A dialog that centred itself on the screen (the screen's half size plus half its own
// negative size) moves, by the same arithmetic, to the centre of the monitor that holds the
// pointer: the screen is every monitor at once, and its centre may lie on none, or on a
// seam between two.
void CentreOnPointerMonitor(HWND dlg);

HWND CreateDialogFromLayout(HINSTANCE instance, DialogLayout layout, HWND owner, DLGPROC proc,
                            LPARAM initParam);
// Runs the modal loop of a dialog made by CreateDialogFromLayout, with `filterCode` for the
// message-filter hook, and destroys the dialog at its end; returns EndDialog's result.
int16_t RunModalLoop(HWND dlg, int16_t filterCode);

// Window-rectangle size for a client area of this size under this style.
IRect WindowRectForClient(DWORD style, int x, int y, int clientWidth, int clientHeight);
// Moves a rectangle the least distance that puts it within the work area of the monitor that
// holds the most of it (its top-left corner first, where it is larger than that).
IRect KeepOnScreen(const IRect& r);
// Lowers the presentation scale, while nothing is shown yet, so that a window of this size
// fits its monitor (see Backend::FitScale); windows that covered the screen follow its size.
void FitScaleTo(int width, int height, bool overPanels);

bool IsDescendant(HWND ancestor, HWND hwnd);
// The control's WM_GETDLGCODE answer; `msg` is the message being looked at, if any.
UINT DialogCode(HWND ctl, const MSG* msg = nullptr);
bool IsPushButton(HWND ctl);
// Moves the focus the way the dialog manager does: edits get their text selected, and the
// default border follows the focus onto and off push buttons.
void SetDialogFocus(HWND dlg, HWND ctl);
// Draws the default border on the push button that should have it now: the focused push
// button, or else the DM_SETDEFID one.
void SyncDefaultButton(HWND dlg);
// Presses a button the way a click would: check boxes and radio buttons change their check,
// and the parent gets WM_COMMAND BN_CLICKED.
void ClickButton(HWND dlg, HWND button);

// The menu popup class, registered with the dialog class.
void RegisterMenuPopupClass();

}  // namespace plat::user::dialogs
