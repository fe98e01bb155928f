// WinHelp and the help viewer, headless: which requests open a topic, the one viewer that
// later requests reuse, the ways it closes, where it opens, what it draws, what it leaves
// behind, and help asked for from the change-password dialog while its modal loop runs.

#include <functional>
#include <string>
#include <vector>

#include "password/change_password.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/help/help_viewer.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"
#include "tests/saver_fixture.h"

namespace {

using plat::help::ViewerWindow;

constexpr DWORD kTopic = 9000;

// Top-level windows of a class, counted from the window table.
size_t WindowsOfClass(const char* className) {
    size_t n = 0;
    // Child windows are skipped, so the button inside a viewer or dialog is not counted. The class
    // name must match exactly, case included.
    plat::user::State().windows.ForEach([&](HWND, const plat::user::Window& w) {
        if (w.cls && !(w.style & WS_CHILD) && w.cls->name == className) ++n;
    });
    return n;
}

// Runs the message loop for a while of virtual time, as a program's loop would between
// inputs; scripted input that comes later within that time is handled too.
void Settle(UINT ms = 100) {
    constexpr UINT kSettleTimer = 0x4E1;
    // The timer has no window, so its message arrives with hwnd 0 and this id in wParam, and the
    // loop below tells it from other timers by both.
    SetTimer(0, kSettleTimer, ms, nullptr);
    MSG msg;
    // GetMessage returns 0 for WM_QUIT, which ends the wait early.
    while (GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == WM_TIMER && msg.hwnd == 0 && msg.wParam == kSettleTimer) break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // A timer repeats until it is killed, and one left running would cut the next Settle short.
    KillTimer(0, kSettleTimer);
}

// The sums are ints, and braces do not allow narrowing without a cast. Odd sizes round down: edges
// 10 and 21 give 15.
POINT CentreOf(const RECT& r) {
    return {static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
}

class HelpTest : public dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Made before the counts are taken, so the owner is part of the baseline that TearDown
        // compares with.
        owner_ = PlainWindow("owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 30, 200, 120);
        windowsAtStart_ = plat::user::LiveWindowCount();
        objectsAtStart_ = plat::gdi::LiveObjectCount();
    }
    void TearDown() override {
        // However a test leaves the viewer, quitting help gives back all it took.
        EXPECT_EQ(WinHelp(owner_, "control.hlp", HELP_QUIT, 0), TRUE);
        // These checks run before the base class tears down, while the owner window still exists
        // and the counts can match those from SetUp. The DC count is compared with 0, not with a
        // baseline, so a DC that was taken and not released is caught.
        EXPECT_EQ(ViewerWindow(), 0);
        EXPECT_EQ(plat::user::LiveWindowCount(), windowsAtStart_);
        EXPECT_EQ(plat::gdi::LiveObjectCount(), objectsAtStart_);
        EXPECT_EQ(plat::gdi::LiveDCCount(), 0u);
        DialogTest::TearDown();
    }

    BOOL Open(const char* file = "control.hlp", DWORD context = kTopic) {
        return WinHelp(owner_, file, HELP_CONTEXT, context);
    }

    HWND owner_ = 0;
    size_t windowsAtStart_ = 0, objectsAtStart_ = 0;
};

TEST_F(HelpTest, KnownTopicOpensOneViewerThatLaterRequestsReuseAndBringForward) {
    ASSERT_EQ(Open(), TRUE);
    HWND viewer = ViewerWindow();
    ASSERT_NE(viewer, 0);
    char title[16];
    GetWindowText(viewer, title, sizeof title);
    EXPECT_STREQ(title, "Help");
    EXPECT_TRUE(IsWindowVisible(viewer));
    EXPECT_EQ(GetActiveWindow(), viewer);
    EXPECT_EQ(GetParent(viewer), 0) << "the viewer belongs to no window";
    // With the focus on the Close button, the keyboard can close the viewer straight away.
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), plat::help::kCloseButtonId);

    // Puts the owner in front first; otherwise the viewer would still be active and the second
    // request would prove nothing about bringing it forward.
    SetActiveWindow(owner_);
    ASSERT_EQ(GetActiveWindow(), owner_);
    ASSERT_EQ(WinHelp(owner_, "CONTROL.HLP", HELP_CONTEXT, kTopic), TRUE);
    // The same handle, and one window of the class, show that the second request made no new
    // viewer; the front of the z-order shows that it was raised as well as activated.
    EXPECT_EQ(ViewerWindow(), viewer);
    EXPECT_EQ(WindowsOfClass(plat::help::kViewerClass), 1u);
    EXPECT_EQ(GetActiveWindow(), viewer);
    EXPECT_EQ(plat::user::State().zorder.front(), viewer);
}

// `opens` is both the value WinHelp must return and whether a viewer must exist afterwards.
struct Request {
    const char* file;
    UINT command;
    DWORD data;
    BOOL opens;
};

TEST_F(HelpTest, OnlyAKnownFileAndTopicOpenTheViewer) {
    // The file matches whatever its case or directory, but the name and extension must be whole:
    // "control" and "control.hlpx" are refused. The topic must be the known one, so 9001 and 0
    // fail.
    const Request requests[] = {
        {"control.hlp", HELP_CONTEXT, kTopic, TRUE},
        {"Control.Hlp", HELP_CONTEXT, kTopic, TRUE},
        {"C:\\WINDOWS\\CONTROL.HLP", HELP_CONTEXT, kTopic, TRUE},
        {"control.hlp", HELP_CONTEXT, kTopic + 1, FALSE},
        {"control.hlp", HELP_CONTEXT, 0, FALSE},
        {"other.hlp", HELP_CONTEXT, kTopic, FALSE},
        {"control", HELP_CONTEXT, kTopic, FALSE},
        {"control.hlpx", HELP_CONTEXT, kTopic, FALSE},
        {"", HELP_CONTEXT, kTopic, FALSE},
        {nullptr, HELP_CONTEXT, kTopic, FALSE},
        {"control.hlp", 0x0003, kTopic, FALSE},  // a command the viewer does not serve
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(std::string(r.file ? r.file : "(null)") + " " + std::to_string(r.command) + " " +
                     std::to_string(r.data));
        EXPECT_EQ(WinHelp(owner_, r.file, r.command, r.data), r.opens);
        EXPECT_EQ(ViewerWindow() != 0, r.opens != 0);
        EXPECT_EQ(plat::user::LiveWindowCount(), windowsAtStart_ + (r.opens ? 2 : 0));  // the viewer and its button
        // A refused request must leave the activation where it was, with the owner.
        EXPECT_EQ(GetActiveWindow(), r.opens ? ViewerWindow() : owner_);
        // Closes the viewer so that the next row starts without one. Quitting returns TRUE for the
        // refused files too, including the null one.
        EXPECT_EQ(WinHelp(owner_, r.file, HELP_QUIT, 0), TRUE);
        EXPECT_EQ(ViewerWindow(), 0);
        SetActiveWindow(owner_);
    }
}

TEST_F(HelpTest, QuitClosesTheViewerAndIsFineWithNoneOpen) {
    EXPECT_EQ(WinHelp(owner_, "control.hlp", HELP_QUIT, 0), TRUE);
    ASSERT_EQ(Open(), TRUE);
    // Kept because ViewerWindow() gives 0 after the quit, and the test still has to ask whether
    // this window is gone.
    HWND viewer = ViewerWindow();
    EXPECT_EQ(WinHelp(owner_, "control.hlp", HELP_QUIT, 0), TRUE);
    EXPECT_FALSE(IsWindow(viewer));
    EXPECT_EQ(GetActiveWindow(), owner_) << "the activation goes back to the window below";
    EXPECT_EQ(WinHelp(0, nullptr, HELP_QUIT, 0), TRUE);
}

TEST_F(HelpTest, InjectedFaultFailsTheRequestAndOpensNothing) {
    // The count of 1 limits the fault to the next request, which the successful Open() at the end
    // relies on.
    plat::InjectFault(plat::Fault::WinHelp, 1);
    EXPECT_EQ(Open(), FALSE);
    EXPECT_EQ(ViewerWindow(), 0);
    EXPECT_EQ(plat::user::LiveWindowCount(), windowsAtStart_);
    EXPECT_EQ(Open(), TRUE) << "only the one request fails";
}

TEST_F(HelpTest, AFailedWindowOpensNothing) {
    plat::InjectFault(plat::Fault::CreateWindow, 1, 1);  // the viewer is made, its button is not
    EXPECT_EQ(Open(), FALSE);
    // The half-made viewer must be destroyed and forgotten when its button fails, or the next
    // request would reuse a window without a button.
    EXPECT_EQ(ViewerWindow(), 0);
    EXPECT_EQ(plat::user::LiveWindowCount(), windowsAtStart_);
}

TEST_F(HelpTest, TheUsersWaysOfClosingItCloseIt) {
    // Holds a std::function because some of the actions capture the fixture to script input, while
    // others need just the viewer's handle.
    struct Closer {
        const char* name;
        std::function<void(HWND)> act;
    };
    const Closer closers[] = {
        {"Esc", [this](HWND) { Key(VK_ESCAPE); }},
        {"Enter", [this](HWND) { Key(VK_RETURN); }},
        {"Alt+C", [this](HWND) { Key('C', plat::kModAlt); }},
        {"Alt+F4", [this](HWND) { Key(VK_F4, plat::kModAlt); }},
        {"click on Close",
         [this](HWND v) {
             POINT p = CentreOf(dialog_test::WindowRectOf(GetDlgItem(v, plat::help::kCloseButtonId)));
             Click(p.x, p.y);
         }},
        {"system menu Close", [](HWND v) { PostMessage(v, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Closer& c : closers) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(), TRUE);
        HWND viewer = ViewerWindow();
        // Lets the opening finish before the input is given. The action merely queues keys, clicks
        // or a message; the second Settle is what delivers them.
        Settle();
        c.act(viewer);
        Settle();
        EXPECT_FALSE(IsWindow(viewer));
        EXPECT_EQ(ViewerWindow(), 0);
        EXPECT_EQ(GetActiveWindow(), owner_);
        EXPECT_EQ(plat::user::LiveWindowCount(), windowsAtStart_);
    }
}

TEST_F(HelpTest, OtherKeysLeaveItOpen) {
    ASSERT_EQ(Open(), TRUE);
    Settle();
    Key('X');
    Key(VK_TAB);
    // Alt with a letter other than the button's C must not act as its shortcut.
    Key('X', plat::kModAlt);
    Settle();
    EXPECT_NE(ViewerWindow(), 0);
}

TEST_F(HelpTest, OpensBesideTheRequesterAndOnTheScreen) {
    // Markers for places that depend on the viewer's own height or on the screen. Both are -1, but
    // they are told apart by column and by `byRequester`.
    constexpr int kCentred = -1, kOnTheBottomEdge = -1;
    struct Case {
        const char* name;
        int x, y;  // the requester's place, 200 by 120
        bool byRequester;
        int left, top;
    };
    // The viewer is 360 wide, on a screen of 640 by 480, with a gap of 8. At x = 10 it fits on the
    // right: 10 + 200 + 8 = 218. At x = 430 it does not, so it goes left, to 62. At x = 200
    // neither side has room, so it is offset by 16 both ways, to 216, 116.
    const Case cases[] = {
        {"room on the right", 10, 30, true, 218, 30},
        {"room only on the left", 430, 60, true, 430 - 8 - 360, 60},
        {"no room beside it", 200, 100, true, 216, 116},
        {"low on the screen", 10, 440, true, 218, kOnTheBottomEdge},
        {"no requester", 0, 0, false, kCentred, kCentred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveWindow(owner_, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 200, 120, TRUE);
        ASSERT_EQ(WinHelp(c.byRequester ? owner_ : HWND{0}, "control.hlp", HELP_CONTEXT, kTopic), TRUE);
        RECT r = dialog_test::WindowRectOf(ViewerWindow());
        int w = r.right - r.left, h = r.bottom - r.top;
        EXPECT_EQ(w, 360);
        EXPECT_GE(h, 260);
        EXPECT_LE(h, 300) << "the topic fits a window of about the usual size";
        // Without a requester the viewer is centred: (640 - 360) / 2 = 140.
        EXPECT_EQ(r.left, c.left == kCentred ? (640 - w) / 2 : c.left);
        if (!c.byRequester) EXPECT_EQ(r.top, (480 - h) / 2);
        else EXPECT_EQ(r.top, c.top == kOnTheBottomEdge ? 480 - h : c.top);
        // Without this the next row would find the open viewer reused instead of a new one being
        // placed.
        WinHelp(0, "control.hlp", HELP_QUIT, 0);
    }
}

TEST_F(HelpTest, DrawsTheTopicOnWhiteAboveAGreyBandWithTheButton) {
    ASSERT_EQ(Open(), TRUE);
    Settle();
    HWND viewer = ViewerWindow();
    RECT client = dialog_test::ClientRectOnScreen(viewer);
    RECT button = dialog_test::WindowRectOf(GetDlgItem(viewer, plat::help::kCloseButtonId));
    // Two pixels in from the corner is page background, clear of the text; the same column at the
    // button's top row must already be the grey band.
    EXPECT_EQ(ScreenPixel(client.left + 2, client.top + 2), 0xFFFFFFu);
    EXPECT_EQ(ScreenPixel(client.left + 2, button.top), 0xC0C0C0u);
    EXPECT_GT(button.top, client.top + (client.bottom - client.top) / 2);
    EXPECT_LT(button.bottom, client.bottom);

    // Dark text on each line of the title and in the body, and none in the margins.
    auto darkPixelsIn = [&](int top, int bottom, int left, int right) {
        // Counts pure black alone, so the white page and the grey band add nothing.
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += ScreenPixel(x, y) == 0;
        return n;
    };
    // Stops 8 pixels above the button, which keeps its own caption and border out of the counts.
    int textBottom = button.top - 8;
    // The thresholds ask for a body of text and not a few stray pixels. The margin checks below
    // cover nine columns at each side, where no black may appear.
    EXPECT_GT(darkPixelsIn(client.top + 10, client.top + 26, client.left + 10, client.right - 10), 100);
    EXPECT_GT(darkPixelsIn(client.top + 30, textBottom, client.left + 10, client.right - 10), 1000);
    EXPECT_EQ(darkPixelsIn(client.top, textBottom, client.left, client.left + 9), 0);
    EXPECT_EQ(darkPixelsIn(client.top, textBottom, client.right - 9, client.right), 0);
}

// Help from the change-password dialog: its Help button asks for topic 9000 while the
// dialog's modal loop runs; with help there the viewer comes up instead of the failure box,
// takes keys of its own, and gives the activation back to the dialog when it closes.
class HelpFromChangePassword : public SaverFixture, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        // Stops the steps before the base fixture goes, so that none can run during the teardown.
        driver_.Stop();
        EXPECT_FALSE(driver_.TimedOut()) << "a modal loop outlived its steps";
        // The failing case injects its fault without a count, so it is cleared here before another
        // test can meet it.
        plat::ClearFaults();
        SaverFixture::TearDown();
    }
    // The release is scripted one step of time after the press, so the key is seen going down and
    // coming up.
    void Key(uint16_t vk) {
        Script(events::KeyDown(vk));
        Script(events::KeyUp(vk), 1);
    }
    dialog_test::StepDriver driver_;
};

TEST_P(HelpFromChangePassword, HelpButtonShowsTheViewerUnlessHelpFails) {
    const bool helpFails = GetParam();
    LoadSaverTexts();
    // A global that the password code sets, so a value left by an earlier test must not count.
    HelpStarted = 0;
    if (helpFails) plat::InjectFault(plat::Fault::WinHelp);
    size_t windowsAtStart = plat::user::LiveWindowCount();
    // DialogBox does not return until the dialog closes, so the steps run inside its modal loop
    // and note what they see here; the checks follow once it has returned.
    HWND dlg = 0, activeAfterHelp = 0;
    size_t dialogsAfterHelp = 0;
    HWND viewerAfterHelp = 0;
    // Starts as true so that the check fails if the step that should clear it never runs.
    bool viewerAfterClose = true;
    HWND activeAfterClose = 0;
    driver_.Start({
        [&] {
            // The first step finds the dialog active, and its handle serves later to check that
            // the activation came back to it.
            dlg = GetActiveWindow();
            POINT p = CentreOf(dialog_test::WindowRectOf(GetDlgItem(dlg, 109)));
            Script(events::ButtonDown(p.x, p.y));
            Script(events::ButtonUp(p.x, p.y), 1);
        },
        [&] {
            activeAfterHelp = GetActiveWindow();
            dialogsAfterHelp = WindowsOfClass("#32770");
            viewerAfterHelp = ViewerWindow();
            // One key either way, so both cases reach the last step with just the dialog left.
            Key(helpFails ? VK_RETURN : VK_ESCAPE);  // ends the failure box, or closes the viewer
        },
        [&] {
            viewerAfterClose = ViewerWindow() != 0;
            activeAfterClose = GetActiveWindow();
            Key(VK_ESCAPE);  // cancels the dialog
        },
    });
    // Blocks here while the three steps run. The last one presses Esc, and the cancelled dialog
    // returns 0.
    int16_t result = DialogBox(AppInstance, MAKEINTRESOURCE(2000), 0, DLGCHANGEPASSWORD);
    // The steps refer to the locals of this test, so they must be stopped before it ends.
    driver_.Stop();

    EXPECT_EQ(result, 0);
    ASSERT_NE(dlg, 0);
    // Set to 1 when help came up and left at 0 when the request failed.
    EXPECT_EQ(HelpStarted, helpFails ? 0 : 1);
    EXPECT_EQ(viewerAfterHelp != 0, !helpFails);
    // The failure box is a second dialog; with help there, the dialog is the only one.
    EXPECT_EQ(dialogsAfterHelp, helpFails ? 2u : 1u);
    if (!helpFails) {
        EXPECT_EQ(activeAfterHelp, viewerAfterHelp) << "the viewer comes up over the dialog";
    }
    EXPECT_FALSE(viewerAfterClose);
    EXPECT_EQ(activeAfterClose, dlg);
    EXPECT_EQ(ViewerWindow(), 0);
    EXPECT_EQ(plat::user::LiveWindowCount(), windowsAtStart);
}

// Runs the test once with help working and once with it failing.
INSTANTIATE_TEST_SUITE_P(HelpAvailability, HelpFromChangePassword, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // Google Test allows just letters, digits and underscores in these
                             // names, so the two cases get words instead of a printed value.
                             return param.param ? std::string("HelpFails") : std::string("HelpAvailable");
                         });

}  // namespace
