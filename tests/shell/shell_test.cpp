// The saver shell: run modes, the saver window's message table and close gate, pointer
// travel and nudge, and the F1 hook's walk to the dialog.

#include <string>

#include "platform/core/faults.h"
#include "platform/user/user.h"
#include "tests/saver_fixture.h"

namespace {

// Most tests here hand one made-up message straight to DefaultSaverProc, then read the globals
// ClosePending and MouseAnchorSet and search the queue for WM_CLOSE. A close attempt thus shows up
// without the window going away. The other tests run the whole module or its message loop on
// scripted events, or call the help hook directly. Tables whose rows could leave a close pending
// boot again for each row, since input during a pending close does nothing and would spoil the
// next row.
class Shell : public SaverFixture {
protected:
    // The saver window with its anchor taken at (x, y).
    HWND SaverWithAnchorAt(int16_t x, int16_t y) {
        HWND hwnd = StartSaver();
        backend_->WarpPointer(x, y);
        // Clearing the flag makes the next move record an anchor instead of measuring travel. The
        // pointer must be warped first: the anchor comes from the pointer's position, not from the
        // message, whose lParam is 0 here.
        MouseAnchorSet = 0;
        DefaultSaverProc(hwnd, WM_MOUSEMOVE, 0, 0);
        EXPECT_EQ(MouseAnchorSet, 1);
        return hwnd;
    }

    // Takes the WM_CLOSE it finds out of the queue, so a second call answers only for a close
    // posted since.
    bool ClosePosted(HWND hwnd) {
        MSG msg;
        // A range filter does not keep WM_QUIT out of PeekMessage, so the message is checked and
        // others are dropped until a close turns up or the queue is empty.
        while (PeekMessage(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE))
            if (msg.message == WM_CLOSE) return true;
        return false;
    }
};

// Saver mode needs exactly the letter s, in either case, after at most one slash or dash. A blank
// before or after it, or any tail as in "/s:123", gives configuration, as the empty line does.
TEST_F(Shell, CommandLineChoosesTheMode) {
    // A previous instance makes saver mode end at once with 0; configuration mode shows its
    // dialog, which fails here, and ends with 1.
    struct Case {
        const char* cmd;
        bool saver;
    } cases[] = {
        {"/s", true}, {"-s", true}, {"s", true}, {"/S", true}, {"-S", true},
        {"/c", false}, {"-c", false}, {"c", false}, {"/C", false},
        {"", false}, {" /s", false}, {"/s ", false}, {"/s now", false}, {"/s:123", false}, {"/p", false},
    };
    for (const Case& c : cases) {
        Boot(640, 480);
        plat::InjectFault(plat::Fault::DialogBox);
        int16_t code = plat::RunModule(c.cmd, true);
        EXPECT_EQ(code, c.saver ? 0 : 1) << "'" << c.cmd << "'";
        // Zero in the saver rows too: the previous instance ends the run before a window is left
        // behind.
        EXPECT_EQ(SaverWindow, 0) << "'" << c.cmd << "'";
        // The hook and its procedure instance are undone whatever the mode.
        EXPECT_EQ(plat::user::LiveHookCount(), 0u);
        plat::ClearFaults();
    }
}

TEST_F(Shell, ConfigurationWithoutItsProcedureInstanceEndsWithZero) {
    // One request passes and the next one fails, which is the dialog's. The result is 0, unlike
    // the 1 of a dialog that has its instance but fails to open.
    plat::InjectFault(plat::Fault::ProcInstance, 1, 1);  // the hook's instance is made first
    EXPECT_EQ(plat::RunModule("/c", false), 0);
}

TEST_F(Shell, SaverModeRunsUntilInputAndEndsWithZero) {
    // Queued before the call, because RunModule runs the message loop itself and returns only when
    // it has ended.
    Script(events::KeyDown('Q'));
    backend_->SetIdleHandler([](plat::HeadlessBackend&) { return false; });
    EXPECT_EQ(plat::RunModule("/s", false), 0);
    EXPECT_EQ(plat::user::LiveWindowCount(), 0u);
    EXPECT_EQ(plat::user::LiveHookCount(), 0u);
}

TEST_F(Shell, CreationRefusals) {
    EXPECT_EQ(CreateSaverWindow(AppInstance, plat::ranges::kPreviousInstanceHandle), 0);
    // The previous instance is refused before the class is registered.
    EXPECT_EQ(plat::user::LiveClassCount(), 0u);
    plat::InjectFault(plat::Fault::RegisterClass, 1);
    EXPECT_EQ(CreateSaverWindow(AppInstance, 0), 0);
    // The registration fault was good for one failure and is used up, so this call gets as far as
    // creating the window.
    plat::InjectFault(plat::Fault::CreateWindow, 1);
    EXPECT_EQ(CreateSaverWindow(AppInstance, 0), 0);
    EXPECT_EQ(SaverWindow, 0);
    EXPECT_EQ(plat::user::LiveClassCount(), 1u);  // the class stays registered
}

TEST_F(Shell, WindowCoversTheScreenTopmost) {
    HWND hwnd = StartSaver();
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 640 && r.bottom == 480);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & (WS_POPUP | WS_VISIBLE), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    SendMessage(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(1, WM_MOUSEMOVE));
    EXPECT_FALSE(backend_->PointerVisible());
}

TEST_F(Shell, MessagesThatAreNotInput) {
    HWND hwnd = SaverWithAnchorAt(50, 50);
    // None of these is needed to notice a user: a release, a character or a double click follows a
    // press that has already counted.
    for (UINT msg : {WM_KEYUP, WM_CHAR, WM_SYSKEYUP, WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK,
                     WM_MBUTTONUP})
        DefaultSaverProc(hwnd, msg, 'A', 0);
    EXPECT_EQ(ClosePending, 0);
    EXPECT_FALSE(ClosePosted(hwnd));
    // The saver window refuses to give up the activation while no attempt runs.
    EXPECT_EQ(DefaultSaverProc(hwnd, WM_NCACTIVATE, 0, 0), 0);
    EXPECT_NE(DefaultSaverProc(hwnd, WM_NCACTIVATE, 1, 0), 0);
    // Commands that would start another saver or close it directly are swallowed.
    EXPECT_EQ(DefaultSaverProc(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    // Default handling would turn SC_CLOSE into a WM_CLOSE, past the close gate.
    EXPECT_EQ(DefaultSaverProc(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(ClosePosted(hwnd));
}

TEST_F(Shell, EachInputStartsOneCloseAttempt) {
    struct Case {
        UINT msg;
        WPARAM wParam;
    } cases[] = {{WM_KEYDOWN, 'A'}, {WM_SYSKEYDOWN, VK_F4}, {WM_LBUTTONDOWN, 0}, {WM_RBUTTONDOWN, 0}, {WM_MBUTTONDOWN, 0}};
    for (const Case& c : cases) {
        Boot(640, 480);
        HWND hwnd = SaverWithAnchorAt(100, 100);
        DefaultSaverProc(hwnd, c.msg, c.wParam, 0);
        EXPECT_EQ(ClosePending, 1) << c.msg;
        // The close is removed but never dispatched, so the window lives on with its attempt
        // pending for the checks below.
        EXPECT_TRUE(ClosePosted(hwnd)) << c.msg;
        // Closing: later input starts nothing and returns 0.
        EXPECT_EQ(DefaultSaverProc(hwnd, WM_KEYDOWN, 'B', 0), 0);
        EXPECT_FALSE(ClosePosted(hwnd));
        // With an attempt under way the prompt may take the activation.
        EXPECT_NE(DefaultSaverProc(hwnd, WM_NCACTIVATE, 0, 0), 0);
    }
}

// Travel is |dx| + |dy| from the anchor, and 4 closes. (102,99) gives 2 + 1 = 3 and stays;
// (102,102) gives 2 + 2 = 4 and closes. Small moves do not shift the anchor: going to 102, back to
// 100 and to 102 again covers 6 pixels but ends 2 away, while three short steps to (103,101) add
// up to 4.
TEST_F(Shell, PointerTravelIsMeasuredFromTheAnchor) {
    struct Case {
        std::vector<POINT> moves;
        bool closes;
    } cases[] = {
        {{{103, 100}}, false},
        {{{102, 99}}, false},
        {{{104, 100}}, true},
        {{{102, 102}}, true},
        {{{101, 100}, {102, 100}, {103, 100}}, false},
        {{{102, 100}, {100, 100}, {102, 100}}, false},
        {{{101, 100}, {102, 101}, {103, 101}}, true},
        {{{97, 100}}, false},
        {{{96, 100}}, true},
    };
    for (const Case& c : cases) {
        Boot(640, 480);
        HWND hwnd = SaverWithAnchorAt(100, 100);
        for (POINT p : c.moves) {
            backend_->WarpPointer(p.x, p.y);
            DefaultSaverProc(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
        }
        EXPECT_EQ(ClosePosted(hwnd), c.closes) << c.moves.back().x << "," << c.moves.back().y;
    }
}

TEST_F(Shell, DeactivationChecksTravelOrTakesTheAnchor) {
    HWND hwnd = StartSaver();
    backend_->WarpPointer(10, 10);
    MouseAnchorSet = 0;
    DefaultSaverProc(hwnd, WM_ACTIVATEAPP, 0, 0);  // only records the anchor
    EXPECT_EQ(MouseAnchorSet, 1);
    EXPECT_FALSE(ClosePosted(hwnd));
    // The pointer still stands on the anchor, so travel is 0.
    DefaultSaverProc(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(ClosePosted(hwnd));
    backend_->WarpPointer(20, 10);
    // Now 10 pixels away, which closes although no mouse move was ever delivered.
    DefaultSaverProc(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(ClosePosted(hwnd));
}

// The nudge is one pixel right and one up, and a coordinate that would leave the screen stays:
// (0,0) becomes (1,0), (639,100) becomes (639,99). The bottom right corner goes left instead, to
// (638,478).
TEST_F(Shell, ClickNudgesThePointer) {
    struct Case {
        int16_t x, y, wantX, wantY;
    } cases[] = {{300, 200, 301, 199}, {639, 479, 638, 478}, {0, 0, 1, 0}, {639, 100, 639, 99}};
    for (const Case& c : cases) {
        Boot(640, 480);
        HWND hwnd = SaverWithAnchorAt(c.x, c.y);
        DefaultSaverProc(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.wantY) << c.x << "," << c.y;
    }
}

TEST_F(Shell, RefusedAttemptFromAMoveTakesANewAnchor) {
    // With protection on and no way to show the prompt, the gate refuses.
    WriteProfile("[ScreenSaver.Marivelle]\nPWProtected=1\n");
    HWND hwnd = SaverWithAnchorAt(100, 100);
    // Left on until ClearFaults, since both the move and the later key press must be refused.
    plat::InjectFault(plat::Fault::ProcInstance);
    backend_->WarpPointer(110, 100);
    DefaultSaverProc(hwnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(ClosePending, 0);
    // Without dropping the anchor, every further move of a pointer still 10 pixels away would
    // start another attempt.
    EXPECT_EQ(MouseAnchorSet, 0);
    EXPECT_EQ(GetFocus(), hwnd);
    // A refused key press keeps the anchor; a later move far from it tries again at once.
    DefaultSaverProc(hwnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(MouseAnchorSet, 1);
    DefaultSaverProc(hwnd, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(MouseAnchorSet, 1);
    EXPECT_EQ(MouseAnchor.x, 110);
    plat::ClearFaults();
    WriteProfile("[ScreenSaver.Marivelle]\nPWProtected=0\n");
    backend_->WarpPointer(115, 100);
    // 115 is 5 from the kept anchor at 110, so one move is enough. Had the key press dropped the
    // anchor, this move would only have recorded a new one.
    DefaultSaverProc(hwnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_TRUE(ClosePosted(hwnd));
}

TEST_F(Shell, RealInputEndsTheLoop) {
    plat::Event key = events::KeyDown('X');
    key.x = 320;
    key.y = 240;
    for (const plat::Event& input : {key, events::ButtonDown(320, 240)}) {
        Boot(640, 480);
        StartSaver();
        // Shows that the loop keeps going without input, so the end below is the input's doing.
        ASSERT_TRUE(RunTicks(20));
        Script(input);
        EXPECT_EQ(RunUntilQuit(1000), 0);
    }
}

TEST_F(Shell, SmallMovesDoNotEndTheLoopButLargerOnesDo) {
    StartSaver();
    Script(events::MouseMove(200, 200));
    ASSERT_TRUE(RunTicks(5));
    Script(events::MouseMove(203, 200));
    ASSERT_TRUE(RunTicks(5));
    // One pixel from the last position but 4 from the anchor at 200, which the first move set.
    Script(events::MouseMove(204, 200));
    EXPECT_EQ(RunUntilQuit(1000), 0);
}

// A window class whose windows keep whatever is posted to them.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(Shell, HelpHookWalksToTheNearestTopLevelWindow) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = AppInstance;
    wc.lpszClassName = "HookTestClass";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND top = CreateWindow("HookTestClass", "", WS_POPUP, 0, 0, 100, 100, 0, 0, AppInstance, nullptr);
    HWND child = CreateWindow("HookTestClass", "", WS_CHILD, 0, 0, 10, 10, top, 0, AppInstance, nullptr);
    HWND grandchild = CreateWindow("HookTestClass", "", WS_CHILD, 0, 0, 5, 5, child, 0, AppInstance, nullptr);
    HelpMessage = RegisterWindowMessage("ScreenSaver.Marivelle");
    // Zero would also turn the PeekMessage range below into no filter at all.
    ASSERT_NE(HelpMessage, 0);
    struct Case {
        int16_t code;
        HWND hwnd;
        UINT msg;
        WPARAM vk;
        LRESULT result;
        HWND posted;
    } cases[] = {
        {MSGF_DIALOGBOX, grandchild, WM_KEYDOWN, VK_F1, 1, top},
        {MSGF_DIALOGBOX, top, WM_KEYDOWN, VK_F1, 1, top},
        {MSGF_DIALOGBOX, child, WM_SYSKEYDOWN, VK_F1, 0, 0},
        {MSGF_DIALOGBOX, child, WM_KEYUP, VK_F1, 0, 0},
        {MSGF_DIALOGBOX, child, WM_KEYDOWN, VK_F2, 0, 0},
        {MSGF_MENU, child, WM_KEYDOWN, VK_F1, 0, 0},
        {MSGF_DIALOGBOX, 0, WM_KEYDOWN, VK_F1, 0, 0},
    };
    PreviousHelpHook = nullptr;
    for (const Case& c : cases) {
        MSG m{c.hwnd, c.msg, c.vk, 0, 0, {}};
        EXPECT_EQ(HELPMESSAGEFILTERHOOKFUNCTION(c.code, 0, reinterpret_cast<LPARAM>(&m)), c.result);
        MSG got;
        // Looks at all windows, so a message posted to the wrong one is found and caught by the
        // hwnd check. Removing it keeps it from counting for the next row.
        bool posted = PeekMessage(&got, 0, HelpMessage, HelpMessage, PM_REMOVE);
        EXPECT_EQ(posted, c.posted != 0);
        if (posted) {
            EXPECT_EQ(got.hwnd, c.posted);
        }
    }
    // Destroys the child and grandchild as well.
    DestroyWindow(top);
}

}  // namespace
