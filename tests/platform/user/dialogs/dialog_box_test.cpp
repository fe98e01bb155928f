// DialogBox: what makes it fail, the layout in dialog units, the first focus, and the modal
// loop with its hook, its owner, other windows' timers, quit and nesting.

#include <algorithm>
#include <string>

#include "platform/gdi/gdi_internal.h"
#include "shell/shell.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"
#include "tests/platform/user/dialogs/test_dialogs.h"

namespace dialog_test {
namespace {

// The tests run modal dialogs and look at them from inside: RecordingProc fills the record that
// g_recorded points at and calls its onInit and onMessage, while steps given to the driver's timer
// run one per tick in the modal loop. DialogBox returns only when the dialog has ended, so steps
// and callbacks are set up before it is called and leave what they saw in locals, which are
// checked afterwards. A test that nests dialogs points g_recorded at a second record for the inner
// one and puts the first back after it.
class DialogBoxTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        UseTestModule();
        // A dialog procedure is a plain callback that cannot reach the fixture, so its record is
        // found through this global, which has to be set before a dialog starts.
        g_recorded = &rec_;
    }
    void TearDown() override {
        // rec_ dies with the fixture, so the global must not go on pointing at it.
        g_recorded = nullptr;
        DialogTest::TearDown();
    }

    // Blocks until the dialog is over. The answer is the value given to EndDialog, -1 when the
    // dialog could not be made, or 0 when a quit ended the loop.
    int16_t Run(int16_t id, HWND owner = 0) { return DialogBox(kInstance, MAKEINTRESOURCE(id), owner, RecordingProc); }

    Recorded rec_;
};

TEST_F(DialogBoxTest, FailsWithMinusOneAndLeavesNothingBehind) {
    // The counts are compared after each row rather than once at the end, so a leaked window or
    // font is reported under the case that leaked it.
    size_t windows = plat::user::LiveWindowCount();
    size_t objects = plat::gdi::LiveObjectCount();
    struct Case {
        const char* what;
        LPCSTR name;
        HINSTANCE instance;
        HWND owner;
        plat::Fault fault;
    } cases[] = {
        {"no such template", MAKEINTRESOURCE(999), kInstance, 0, plat::Fault::None},
        {"no such template by text", "#999", kInstance, 0, plat::Fault::None},
        {"a foreign instance", MAKEINTRESOURCE(kFormDialog), 0x1234, 0, plat::Fault::None},
        {"a control of no known class", MAKEINTRESOURCE(kBrokenDialog), kInstance, 0, plat::Fault::None},
        {"an owner that is no window", MAKEINTRESOURCE(kFormDialog), kInstance, 0x0FFF, plat::Fault::None},
        {"DialogBox told to fail", MAKEINTRESOURCE(kFormDialog), kInstance, 0, plat::Fault::DialogBox},
        {"the window cannot be made", MAKEINTRESOURCE(kFormDialog), kInstance, 0, plat::Fault::CreateWindow},
    };
    for (const Case& c : cases) {
        // Rows with Fault::None fail through their arguments alone; the last two have good
        // arguments and fail only through the injected fault. It is cleared at the end of the pass
        // so that it cannot reach the next row.
        plat::InjectFault(c.fault, 1);
        EXPECT_EQ(DialogBox(c.instance, c.name, c.owner, RecordingProc), -1) << c.what;
        EXPECT_EQ(plat::user::LiveWindowCount(), windows) << c.what;
        EXPECT_EQ(plat::gdi::LiveObjectCount(), objects) << c.what;
        plat::ClearFaults();
    }
    // rec_ is not reset between the rows, so this one check covers them all.
    EXPECT_EQ(rec_.dlg, 0) << "no dialog procedure ran";
}

TEST_F(DialogBoxTest, TemplateNamedByNumberTextRunsAndReleasesItsFont) {
    size_t objects = plat::gdi::LiveObjectCount();
    Steps({[&] { Key(VK_ESCAPE); }});
    EXPECT_EQ(DialogBox(kInstance, "#100", 0, RecordingProc), kCancelResult);
    EXPECT_NE(rec_.dlg, 0);
    EXPECT_FALSE(IsWindow(rec_.dlg));
    EXPECT_EQ(plat::user::LiveWindowCount(), 0u);
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects);
}

TEST_F(DialogBoxTest, LaysOutInDialogUnitsOfTheDialogFont) {
    // Liberation Sans at 11 pixels has the classic base units, 6 by 13.
    DWORD units = GetDialogBaseUnits();
    // Every pixel number below follows from these units, so the test stops here if the font
    // differs. Across, pixels are units * 6 / 4; down, units * 13 / 8, with the fraction dropped:
    // 60 units down are 97.5, so 97, and 14 are 22.75, so 22.
    ASSERT_EQ(LOWORD(units), 6);
    ASSERT_EQ(HIWORD(units), 13);
    HWND owner = PlainWindow("owner", WS_POPUP | WS_VISIBLE, 50, 40, 500, 400);
    rec_.onInit = [&](HWND dlg) {
        RECT ok = WindowRectOf(GetDlgItem(dlg, IDOK));
        RECT client = ClientRectOnScreen(dlg);
        // 40 x 14 units at (4, 60): 60 x 22 pixels at (6, 97).
        EXPECT_EQ(ok.right - ok.left, 60);
        EXPECT_EQ(ok.bottom - ok.top, 22);
        EXPECT_EQ(ok.left - client.left, 6);
        EXPECT_EQ(ok.top - client.top, 97);
        // A client area of 160 x 80 units inside the frame and caption, placed at (10, 10)
        // units from the owner's client area.
        EXPECT_EQ(client.right - client.left, 240);
        EXPECT_EQ(client.bottom - client.top, 130);
        RECT win = WindowRectOf(dlg);
        // The owner is a popup without a border, so its client area starts at its own corner, (50,
        // 40). Ten units are 15 pixels across and 16.25, cut to 16, down.
        EXPECT_EQ(win.left, 50 + 15);
        EXPECT_EQ(win.top, 40 + 16);
        // The 8 extra pixels across are the frame on both sides; the 27 down are the frame and the
        // caption together.
        EXPECT_EQ(win.right - win.left, 240 + 8);
        EXPECT_EQ(win.bottom - win.top, 130 + 27);
        // The same rectangle as the OK button, but given by its edges. The bottom, 74 * 13 / 8,
        // comes to 120, so the mapped height is 23, where the button, whose height is converted by
        // itself, gets 22.
        RECT mapped{4, 60, 44, 74};
        MapDialogRect(dlg, &mapped);
        EXPECT_EQ(mapped.left, 6);
        EXPECT_EQ(mapped.top, 97);
        EXPECT_EQ(mapped.right, 66);
        EXPECT_EQ(mapped.bottom, 120);
        // Every control got the dialog's font, which is the dialog's own.
        HFONT font = static_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
        EXPECT_NE(font, 0);
        EXPECT_EQ(SendDlgItemMessage(dlg, 11, WM_GETFONT, 0, 0), font);
        // Ending the dialog here means that no step is needed to get out of the modal loop.
        EndDialog(dlg, 3);
    };
    EXPECT_EQ(Run(kFormDialog, owner), 3);
}

TEST_F(DialogBoxTest, KeepsTheDialogOnTheScreen) {
    // The form is 248 by 157 pixels and would start 15 and 16 pixels into this owner, at (515,
    // 416). That would put its right edge at 763 and its bottom at 573, both off the 640 by 480
    // screen.
    HWND owner = PlainWindow("owner", WS_POPUP | WS_VISIBLE, 500, 400, 140, 80);
    rec_.onInit = [&](HWND dlg) {
        RECT win = WindowRectOf(dlg);
        EXPECT_LE(win.right, 640);
        EXPECT_LE(win.bottom, 480);
        EXPECT_GE(win.left, 0);
        EndDialog(dlg, 1);
    };
    EXPECT_EQ(Run(kFormDialog, owner), 1);
}

TEST_F(DialogBoxTest, InitDialogFocusRule) {
    // WM_INITDIALOG names the first tab stop that can take the focus; a nonzero answer puts
    // the focus there, and a dialog left without focus gets it there when it is activated.
    struct Case {
        BOOL initResult;
        bool procSetsFocus;
        int16_t focusId;
    } cases[] = {
        {TRUE, false, 23},  // the disabled and the hidden tab stops are passed over
        {FALSE, false, 23},
        {FALSE, true, 22},  // the procedure's own choice stands
        {TRUE, true, 23},
    };
    for (const Case& c : cases) {
        // This also drops the callback of the previous row, which refers to locals that are gone,
        // so onInit has to be set after it.
        rec_ = {};
        rec_.initResult = c.initResult;
        HWND expectedNamed = 0;
        rec_.onInit = [&](HWND dlg) {
            expectedNamed = GetDlgItem(dlg, 23);
            // The item named in WM_INITDIALOG is chosen before this runs. With a TRUE answer the
            // focus still moves to that item afterwards, which is why the last row expects 23 and
            // not 22.
            if (c.procSetsFocus) SetFocus(GetDlgItem(dlg, 22));
        };
        int16_t focusId = -1;
        // The focus is read from a step, since it is settled only after WM_INITDIALOG has been
        // answered.
        Steps({[&] {
            focusId = GetDlgCtrlID(GetFocus());
            EndDialog(rec_.dlg, 1);
        }});
        EXPECT_EQ(Run(kSkipDialog), 1);
        EXPECT_EQ(rec_.initFocus, expectedNamed);
        EXPECT_EQ(focusId, c.focusId) << "initResult " << c.initResult << ", set by the procedure " << c.procSetsFocus;
    }
}

// The hook of the modal loop: every message passes it first with MSGF_DIALOGBOX; what it
// keeps never reaches the dialog.
std::vector<MSG> g_hooked;
// A nonzero answer keeps the message from the dialog. Only the character 'q' is kept, and it is
// recorded before that is decided, so the list holds the swallowed messages too.
LRESULT CALLBACK RecordingHook(int16_t code, WPARAM, LPARAM lParam) {
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    if (code != MSGF_DIALOGBOX) return 0;
    g_hooked.push_back(*m);
    return m->message == WM_CHAR && m->wParam == 'q';
}

TEST_F(DialogBoxTest, ModalLoopCallsTheMessageFilterHookFirst) {
    g_hooked.clear();
    SetWindowsHook(WH_MSGFILTER, RecordingHook);
    HWND name = 0;
    std::string typed;
    rec_.onInit = [&](HWND dlg) { name = GetDlgItem(dlg, 11); };
    // Typing only queues input, so the field is read one step later, when the loop has handled the
    // characters.
    Steps({[&] { Type("qxq"); }, [&] {
               char buf[16];
               GetDlgItemText(rec_.dlg, 11, buf, sizeof buf);
               typed = buf;
               Key(VK_ESCAPE);
           }});
    EXPECT_EQ(Run(kFormDialog), kCancelResult);
    UnhookWindowsHook(WH_MSGFILTER, RecordingHook);
    EXPECT_EQ(typed, "x");
    int chars = 0;
    bool sawEscape = false;
    for (const MSG& m : g_hooked) {
        if (m.message == WM_CHAR) {
            ++chars;
            EXPECT_EQ(m.hwnd, name) << "keys come with the focused control's window";
        }
        sawEscape |= m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE;
    }
    // Three characters passed the hook although the field received one: of "qxq" both q's were
    // recorded and then kept back.
    EXPECT_EQ(chars, 3);
    EXPECT_TRUE(sawEscape);
}

// Counts the F1 presses that reach the focused field.
int g_f1Keys = 0;
// The field's own procedure, saved when FieldSpy takes its place, so that the spy can count and
// still pass every message on.
WNDPROC g_fieldProc = nullptr;
LRESULT CALLBACK FieldSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && wParam == VK_F1) ++g_f1Keys;
    return g_fieldProc(hwnd, msg, wParam, lParam);
}

TEST_F(DialogBoxTest, F1BecomesTheHelpMessagePostedToTheDialog) {
    // The filter hook works with this global message number, so it is registered before the dialog
    // runs and set back to 0 at the end.
    HelpMessage = RegisterWindowMessage("ScreenSaver.Marivelle");
    ASSERT_NE(HelpMessage, 0);
    PreviousHelpHook = SetWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
    int helps = 0;
    g_f1Keys = 0;
    rec_.onMessage = [&](HWND dlg, UINT msg, WPARAM, LPARAM) {
        if (msg == HelpMessage) {
            EXPECT_EQ(dlg, rec_.dlg);
            ++helps;
        }
        return false;
    };
    // The field exists only once the dialog has been built, so this is the earliest point at which
    // its procedure can be swapped.
    rec_.onInit = [&](HWND dlg) {
        plat::user::Window* field = plat::user::Get(GetDlgItem(dlg, 11));
        g_fieldProc = field->proc;
        field->proc = FieldSpy;
    };
    // Escape waits for the next step, which leaves the loop time to deliver the posted help
    // message before the dialog closes.
    Steps({[&] { Key(VK_F1, plat::kModShift); }, [&] { Key(VK_ESCAPE); }});
    EXPECT_EQ(Run(kFormDialog), kCancelResult);
    UnhookWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
    HelpMessage = 0;
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(g_f1Keys, 0) << "the hook consumes the key";
}

TEST_F(DialogBoxTest, OwnerIsDisabledWhileOtherWindowsTimersRun) {
    // The timer callback is a lambda turned into a plain function pointer, so it can capture
    // nothing and counts in a static, which needs resetting by hand.
    static int ticks;
    ticks = 0;
    HWND owner = PlainWindow("owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    ASSERT_EQ(GetActiveWindow(), owner);
    SetTimer(owner, 9, 100, [](HWND, UINT, UINT, DWORD) { ++ticks; });
    BOOL enabledInside = TRUE;
    HWND activeInside = 0;
    uint64_t start = backend_->NowMs();
    // Empty steps let virtual time pass: 25 of them at 40 ms are 1000 ms, and the last step comes
    // at about 1040 ms, enough for ten ticks of the owner's 100 ms timer.
    std::vector<std::function<void()>> steps(25, [] {});
    steps.push_back([&] {
        enabledInside = IsWindowEnabled(owner);
        activeInside = GetActiveWindow();
        Key(VK_ESCAPE);
    });
    Steps(steps);
    EXPECT_EQ(Run(kFormDialog, owner), kCancelResult);
    uint64_t elapsed = backend_->NowMs() - start;
    EXPECT_FALSE(enabledInside);
    EXPECT_EQ(activeInside, rec_.dlg);
    // One tick of slack allows for where the start and the end fall within a timer period.
    EXPECT_NEAR(ticks, static_cast<int>(elapsed / 100), 1);
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(DialogBoxTest, QuitEndsTheDialogAndReachesTheOuterLoop) {
    Steps({[] { PostQuitMessage(7); }});
    // A quit ends the modal loop without EndDialog, so the result is 0. The quit is not used up by
    // that: the GetMessage below still finds it, with its exit code 7.
    EXPECT_EQ(Run(kFormDialog), 0);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7);
}

TEST_F(DialogBoxTest, EndDialogDuringInitDialogNeverShowsIt) {
    rec_.onInit = [](HWND dlg) { EndDialog(dlg, 5); };
    EXPECT_EQ(Run(kFormDialog), 5);
    // The result alone would not show that the window stayed hidden; the recorded messages do.
    EXPECT_EQ(std::count(rec_.messages.begin(), rec_.messages.end(), WM_SHOWWINDOW), 0);
    EXPECT_EQ(plat::user::LiveWindowCount(), 0u);
}

TEST_F(DialogBoxTest, NestedDialogHandsTheActivationBack) {
    Recorded inner;
    HWND outer = 0, outerHelp = 0, innerDlg = 0;
    BOOL outerEnabledDuringInner = TRUE;
    HWND activeAfterInner = 0, focusAfterInner = 0;
    rec_.onMessage = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
        // For a control's WM_COMMAND, wParam is the id and the high word of lParam the
        // notification. False leaves all other messages to the usual handling.
        if (msg != WM_COMMAND || wParam != 3 || HIWORD(lParam) != BN_CLICKED) return false;
        outer = dlg;
        outerHelp = GetDlgItem(dlg, 3);
        // The inner dialog runs inside this handler of the outer one. Without the swap it would
        // write over the outer dialog's record, and without the restore the outer one would go on
        // in the inner's.
        Recorded* saved = g_recorded;
        g_recorded = &inner;
        EXPECT_EQ(DialogBox(kInstance, MAKEINTRESOURCE(kSkipDialog), dlg, RecordingProc), kCancelResult);
        g_recorded = saved;
        // Read before the handler returns, so the values show what DialogBox itself handed back.
        activeAfterInner = GetActiveWindow();
        focusAfterInner = GetFocus();
        return true;
    };
    Steps({
        [&] {
            // With TRUE as the last argument, WM_NEXTDLGCTL takes a window handle. Enter then
            // presses the focused button 3, and the next step already runs in the inner dialog's
            // loop.
            SendMessage(rec_.dlg, WM_NEXTDLGCTL, GetDlgItem(rec_.dlg, 3), TRUE);
            Key(VK_RETURN);
        },
        [&] {
            innerDlg = GetActiveWindow();
            outerEnabledDuringInner = IsWindowEnabled(rec_.dlg);
            Key(VK_ESCAPE);  // ends the inner dialog
        },
        [&] { Key(VK_ESCAPE); },  // and then the outer one
    });
    EXPECT_EQ(Run(kFormDialog), kCancelResult);
    EXPECT_EQ(innerDlg, inner.dlg);
    EXPECT_NE(innerDlg, outer);
    EXPECT_FALSE(outerEnabledDuringInner);
    EXPECT_EQ(activeAfterInner, outer);
    EXPECT_EQ(focusAfterInner, outerHelp) << "the focus comes back where it was";
}

// The controls of a disabled owner are enabled themselves; clicks on them, or on the owner's
// caption, must not reach it. They beep and bring forward the dialog on top, through a
// stack of modal windows too.
TEST_F(DialogBoxTest, ClicksOnTheDisabledOwnerBringTheModalWindowForward) {
    Recorded inner;
    HWND innerDlg = 0;
    int16_t boxResult = 0;
    std::vector<HWND> activeAfter;
    std::vector<int> beepsAfter;
    LRESULT checkDuring = -1;
    auto centre = [](HWND h) {
        RECT r = WindowRectOf(h);
        return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    };
    // Called at the start of a step, it notes the outcome of the click or key of the step before;
    // only the first entry follows the refused activation directly.
    auto note = [&] {
        activeAfter.push_back(GetActiveWindow());
        beepsAfter.push_back(backend_->BeepCount());
    };
    // The third level of the stack: button 23 of the inner dialog opens a message box over it.
    inner.onMessage = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_COMMAND || wParam != 23 || HIWORD(lParam) != BN_CLICKED) return false;
        boxResult = MessageBox(dlg, "Stacked", "Box", MB_OK);
        return true;
    };
    rec_.onMessage = [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_COMMAND || wParam != 3 || HIWORD(lParam) != BN_CLICKED) return false;
        Recorded* saved = g_recorded;
        g_recorded = &inner;
        DialogBox(kInstance, MAKEINTRESOURCE(kSkipDialog), dlg, RecordingProc);
        g_recorded = saved;
        return true;
    };
    POINT ok{}, check{}, caption{};
    RECT placed{}, afterDrag{};
    Steps({
        [&] {
            ok = centre(GetDlgItem(rec_.dlg, IDOK));
            check = centre(GetDlgItem(rec_.dlg, 14));
            RECT r = WindowRectOf(rec_.dlg);
            placed = r;
            // Eight pixels down is well inside the 27 that the frame and caption take up.
            caption = {static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>(r.top + 8)};
            SendMessage(rec_.dlg, WM_NEXTDLGCTL, GetDlgItem(rec_.dlg, 3), TRUE);
            Key(VK_RETURN);
        },
        [&] {
            innerDlg = GetActiveWindow();
            RECT r = WindowRectOf(innerDlg);
            // Moved aside so that it does not cover the points on the outer dialog and take the
            // clicks itself.
            MoveWindow(innerDlg, 400, 300, static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top), TRUE);
            SetActiveWindow(rec_.dlg);  // refused: the owner is disabled
            note();
            Click(ok.x, ok.y);
        },
        [&] {
            note();
            Click(check.x, check.y);
        },
        [&] {
            note();
            // Read while the outer dialog is still disabled; once it has ended, its check box is
            // gone.
            checkDuring = SendDlgItemMessage(rec_.dlg, 14, BM_GETCHECK, 0, 0);
            Press(caption.x, caption.y);
            // If the press had started a drag, this would move the dialog by 40 pixels each way,
            // and its rectangle would no longer match the one saved in the first step.
            MoveTo(caption.x + 40, caption.y + 40);
            Release(caption.x + 40, caption.y + 40, 1);
        },
        [&] {
            note();
            afterDrag = WindowRectOf(rec_.dlg);
            SendMessage(innerDlg, WM_NEXTDLGCTL, GetDlgItem(innerDlg, 23), TRUE);
            Key(VK_RETURN);  // the message box, over the inner dialog
        },
        [&] {
            note();
            Click(ok.x, ok.y);
        },
        [&] {
            note();
            Key(VK_RETURN);  // ends the box
        },
        [&] { Key(VK_ESCAPE); },
        [&] { Key(VK_ESCAPE); },
    });
    EXPECT_EQ(Run(kFormDialog), kCancelResult);
    // Entry 4 is read next, so the number of entries has to be right first.
    ASSERT_EQ(activeAfter.size(), 6u);
    HWND box = activeAfter[4];
    EXPECT_NE(box, innerDlg);
    EXPECT_EQ(activeAfter, (std::vector<HWND>{innerDlg, innerDlg, innerDlg, innerDlg, box, box}));
    // Each click is measured against the note before it. Entries 3 and 4 are not compared, because
    // what happens between them is the opening of the box and not a click.
    EXPECT_EQ(beepsAfter[1], beepsAfter[0] + 1);
    EXPECT_EQ(beepsAfter[2], beepsAfter[1] + 1);
    EXPECT_EQ(beepsAfter[3], beepsAfter[2] + 1) << "a press on the caption beeps and drags nothing";
    EXPECT_EQ(beepsAfter[5], beepsAfter[4] + 1);
    EXPECT_EQ(checkDuring, 0);
    EXPECT_TRUE(EqualRect(&placed, &afterDrag));
    EXPECT_EQ(rec_.clicks, (std::vector<WPARAM>{IDCANCEL})) << "no click reached the disabled dialog";
    EXPECT_EQ(boxResult, IDOK);
}

}  // namespace
}  // namespace dialog_test
