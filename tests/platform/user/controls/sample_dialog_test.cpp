// Sample dialogs made of every control, laid out as the saver's dialogs are, on a parent
// that answers colour requests as the dialog manager does (white, with the swatch in its
// own colour). They must come out with the classic look at 1x; with MARIVELLE_TEST_SHOTS
// set the screens are also saved as PNG, to be looked at.
#include "platform/core/handle_ranges.h"
#include "tests/platform/user/controls/controls_fixture.h"

namespace controls_test {
namespace {

// Builds whole dialogs from tables of controls and checks the painted result. A test hides the
// fixture's parent, constructs a SampleDialog from a table, sets the state of some controls, takes
// a shot and then counts pixels. The colour answer lives in the shared log, so one SampleDialog
// should exist at a time: a second would replace the first one's answer, and whichever is
// destroyed first clears it.
class SampleDialogTest : public ControlsTest {
protected:
    // Each control put something of its own on the white dialog: text, a frame, a face.
    void ExpectEveryControlPainted(HWND dlg) const {
        const plat::user::Window* w = plat::user::Get(dlg);
        ASSERT_NE(w, nullptr);
        // The children are read from the window structure itself, so controls that share the id -1
        // are checked too.
        for (HWND ctl : w->children) {
            RECT r;
            GetWindowRect(ctl, &r);
            int area = (r.right - r.left) * (r.bottom - r.top);
            // One pixel that is not white is enough. The 25 x 19 refresh field passes with 474
            // white pixels or fewer out of 475.
            EXPECT_LT(CountIn(ctl, kWhite), area) << "control " << GetDlgCtrlID(ctl) << " at " << r.left << ","
                                                  << r.top;
        }
    }
};

// Pixels, as the dialog units of the saver's templates map with the dialog font (6 x 13).
struct Item {
    // The class name picks the control, and the meaning of the low style bits depends on it.
    const char* cls;
    const char* text;
    DWORD style;
    // Pixels relative to the dialog's client area. An id of -1 marks controls that are not looked
    // up, and several share it.
    int x, y, w, h, id;
};

constexpr COLORREF kSwatch = RGB(255, 0, 0);

// Owns the dialog window and the swatch brush for the length of a test, and installs the colour
// answer that its controls use when they paint.
class SampleDialog {
public:
    SampleDialog(const char* caption, int x, int y, int w, int h, const Item* items, size_t count) {
        swatch_ = CreateSolidBrush(kSwatch);
        // The lambda captures this local copy of the handle, so it does not depend on the object's
        // address.
        HBRUSH swatch = swatch_;
        // Installed before any window is created, so the first painting already gets the right
        // colours.
        Log().colors = [swatch](HDC hdc, HWND ctl, int type) -> HBRUSH {
            if (type == CTLCOLOR_SCROLLBAR) return 0;
            // The swatch is recognised by its control id and returns before the text colours are
            // set, which matter to the other controls only.
            if (GetDlgCtrlID(ctl) == 302) return swatch;
            SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
            return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        };
        const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dlg_ = CreateWindow("ControlsTestParent", caption, style, static_cast<int16_t>(x), static_cast<int16_t>(y),
                            static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0, 0, nullptr);
        for (size_t i = 0; i < count; ++i) {
            const Item& it = items[i];
            // The instance handle is passed because an icon static named "#100" loads its icon
            // from that instance's resources.
            HWND c = CreateWindow(it.cls, it.text, WS_CHILD | WS_VISIBLE | it.style, static_cast<int16_t>(it.x),
                                  static_cast<int16_t>(it.y), static_cast<int16_t>(it.w), static_cast<int16_t>(it.h),
                                  dlg_, static_cast<HMENU>(it.id), plat::ranges::kInstanceHandle, nullptr);
            EXPECT_NE(c, 0) << it.cls << " " << it.text;
        }
    }
    ~SampleDialog() {
        // The order matters: the window goes first, then the answer that holds the brush, and the
        // brush last, when nothing can paint with it.
        DestroyWindow(dlg_);
        Log().colors = nullptr;
        DeleteObject(swatch_);
    }
    HWND hwnd() const { return dlg_; }
    HWND Control(int id) const { return GetDlgItem(dlg_, static_cast<int16_t>(id)); }

private:
    HWND dlg_ = 0;
    HBRUSH swatch_ = 0;
};

// The black frame covers columns 445 to 513 and the swatch 447 to 513, so they share the last
// column. The test expects the swatch on top there.
const Item kConfigure[] = {
    {"edit", "10", ES_LEFT | WS_BORDER | WS_TABSTOP, 430, 11, 25, 19, 101},
    {"scrollbar", "", SBS_HORZ | WS_TABSTOP, 405, 71, 183, 13, 300},
    {"button", "Change color", BS_PUSHBUTTON | WS_TABSTOP, 537, 128, 100, 26, 303},
    {"button", "&Password Protected", BS_AUTOCHECKBOX | WS_TABSTOP, 366, 190, 117, 16, 108},
    {"button", "&Set Password...", BS_PUSHBUTTON | WS_TABSTOP, 537, 182, 99, 26, 109},
    {"button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 372, 234, 100, 26, 1},
    {"button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 525, 232, 100, 26, 2},
    {"static", "&Refresh rate", SS_LEFT, 355, 16, 66, 13, -1},
    {"static", "ms", SS_LEFT, 460, 11, 18, 16, -1},
    {"button", "Marivelles", BS_GROUPBOX, 354, 35, 289, 69, -1},
    {"button", "Count", BS_GROUPBOX, 363, 53, 268, 40, -1},
    {"static", "none", SS_RIGHT | WS_GROUP, 366, 71, 34, 13, -1},
    {"static", "whoa", SS_LEFT | WS_GROUP, 597, 71, 27, 13, -1},
    {"button", "Background Color", BS_GROUPBOX, 354, 112, 289, 50, -1},
    {"static", "Current color:", SS_LEFT | WS_GROUP, 364, 133, 67, 14, -1},
    {"static", "", SS_BLACKFRAME, 445, 130, 69, 21, -1},
    {"button", "", BS_OWNERDRAW, 447, 131, 67, 17, 302},
    {"button", "Password Options", BS_GROUPBOX, 354, 167, 289, 50, -1},
    {"static", "#100", SS_ICON, 21, 13, 27, 32, -1},
    {"static", "Marivelle", SS_CENTER, 60, 22, 225, 16, -1},
    {"static", "Rows of dancing figures drift across your screen while you are away.", SS_CENTER, 18, 65, 309, 32,
     -1},
    {"static", "Version 1.0", SS_CENTER, 18, 234, 309, 16, -1},
};

// The password field has the same style, size and id as the one in the edit tests. The icon static
// starts without an icon; the test supplies it.
const Item kPrompt[] = {
    {"static",
     "The screen saver you are using is password protected.  You must type in the screen saver password to turn "
     "off the screen saver.",
     SS_LEFT | WS_GROUP, 46, 4, 210, 65, -1},
    {"static", "Password:", SS_LEFT | WS_GROUP, 46, 73, 60, 22, 103},
    {"edit", "", ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, 106, 73, 120, 22, 107},
    {"button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 46, 107, 60, 22, 1},
    {"button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 166, 107, 60, 22, 2},
    {"static", "", SS_ICON, 4, 4, 48, 52, 108},
};

TEST_F(SampleDialogTest, ConfigurationDialog) {
    ShowWindow(parent_, SW_HIDE);
    SampleDialog d("Marivelle", 4, 4, 666, 300, kConfigure, std::size(kConfigure));
    // The range comes before the position, because a position is clamped to the range in force.
    // The redraw is left to the second call.
    SetScrollRange(d.Control(300), SB_CTL, 0, 100, FALSE);
    SetScrollPos(d.Control(300), SB_CTL, 30, TRUE);
    CheckDlgButton(d.hwnd(), 108, BST_CHECKED);
    SetFocus(d.Control(101));
    SendMessage(d.Control(101), EM_SETSEL, 0, MAKELPARAM(0, -1));
    Pump();
    Shot("configuration");
    ExpectEveryControlPainted(d.hwnd());
    // 67 * 17 = 1139 is the swatch's full area, so neither the frame nor anything else may cover a
    // pixel of it.
    EXPECT_EQ(CountIn(d.Control(302), kSwatch), 67 * 17) << "the swatch in its own colour";
    EXPECT_GT(CountIn(d.Control(101), GetSysColor(COLOR_HIGHLIGHT)), 20) << "the focused field's text selected";
}

TEST_F(SampleDialogTest, PasswordPrompt) {
    ShowWindow(parent_, SW_HIDE);
    SampleDialog d("Marivelle", 100, 60, 270, 160, kPrompt, std::size(kPrompt));
    // The static shrinks from 48 x 52 to the icon's 32 x 32, so it ends at 36, clear of the text
    // that starts at 46.
    SendMessage(d.Control(108), STM_SETICON, LoadIcon(0, IDI_EXCLAMATION), 0);
    SetFocus(d.Control(107));
    Type("secret");
    Shot("prompt");
    ExpectEveryControlPainted(d.hwnd());
    // Room for 20 characters and the terminator. The screen shows stars, but the text read back is
    // the real one.
    char typed[21];
    GetDlgItemText(d.hwnd(), 107, typed, sizeof typed);
    EXPECT_STREQ(typed, "secret");
}

}  // namespace
}  // namespace controls_test
