// The message queue: priorities, timers on the virtual clock, input made from display
// events (double clicks, motion, keys with the key state of their moment), and the close
// request from the desktop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/boot/boot.h"
#include "platform/core/handle_ranges.h"
#include "platform/user/user.h"
#include "tests/event_script.h"

namespace {

// One message as a window procedure received it. shiftDown is sampled at delivery, because
// GetKeyState answers for the message in hand and would say something else once a later message
// had been taken.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool shiftDown;
};
// Shared by both window procedures, which have no pointer to the fixture, and filled in order of
// delivery. SetUp and MakeWindow empty it, so a test must make its windows before it causes the
// messages it wants to compare.
std::vector<Seen> g_seen;

// Records a fixed list of messages and passes the rest on unrecorded, so that activation, focus
// and similar traffic does not upset the exact sequences the tests compare. A test about another
// message has to add it here first.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
    case WM_PAINT:
    case WM_USER:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_SETCURSOR:
    case WM_SYSCOMMAND:
        // The high bit of the key state means down; the low bit is the toggle state and is masked
        // off.
        g_seen.push_back({hwnd, msg, wParam, lParam, (GetKeyState(VK_SHIFT) & 0x8000) != 0});
        break;
    default: break;
    }
    // Stopping here keeps SC_CLOSE from DefWindowProc, which would turn it into WM_CLOSE and so
    // destroy the window.
    if (msg == WM_SYSCOMMAND) return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        backend_ = &plat::BootHeadless(320, 200);
        backend_->SetWarpReportsMotion(false);
        g_seen.clear();
    }

    HWND MakeWindow(UINT classStyle = 0) {
        WNDCLASS wc{};
        wc.style = classStyle;
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = plat::ranges::kInstanceHandle;
        // A class name can be registered once, so a test that calls this twice, with different
        // styles, needs a new name each time.
        std::string name = "QueueTest" + std::to_string(classes_++);
        wc.lpszClassName = name.c_str();
        EXPECT_TRUE(RegisterClass(&wc));
        HWND hwnd = CreateWindow(name.c_str(), "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, 0, 0,
                                 plat::ranges::kInstanceHandle, nullptr);
        // Let the first paint go by.
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        // Drops what creation, showing and the first paint recorded, along with anything recorded
        // for earlier windows.
        g_seen.clear();
        return hwnd;
    }

    // Counts messages retrieved, not messages recorded: one retrieved message can cause others to
    // be sent straight to the window procedure. When nothing is due, GetMessage moves the virtual
    // clock on to the next event instead of really waiting. WM_QUIT ends the loop early.
    void Pump(int n) {
        MSG m;
        for (int i = 0; i < n && GetMessage(&m, 0, 0, 0); ++i) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }


    std::vector<UINT> Messages() const {
        std::vector<UINT> out;
        for (const Seen& s : g_seen) out.push_back(s.msg);
        return out;
    }

    plat::HeadlessBackend* backend_ = nullptr;
    int classes_ = 0;
};

TEST_F(Queue, PostedBeforeInputBeforePaintBeforeTimers) {
    HWND hwnd = MakeWindow();
    SetTimer(hwnd, 1, 1, nullptr);
    // Makes the 1 ms timer overdue before the other three exist. The posted message is made last
    // and still comes out first, so the expected order is one of priority and not of arrival.
    backend_->Advance(5);
    InvalidateRect(hwnd, nullptr, FALSE);
    events::ScriptAt(*backend_, events::KeyDown('K'), backend_->NowMs());
    PostMessage(hwnd, WM_USER, 0, 0);
    Pump(4);
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

TEST_F(Queue, TimersKeepTheirRhythmWithOnePendingAtATime) {
    HWND hwnd = MakeWindow();
    SetTimer(hwnd, 7, 10, nullptr);
    Pump(100);
    // The clock starts at 0, and 100 ticks of 10 ms bring it to 1000.
    EXPECT_EQ(backend_->NowMs(), 1000u);
    // A late loop gets one tick, not a burst.
    backend_->Advance(95);
    g_seen.clear();
    Pump(2);
    EXPECT_EQ(g_seen.size(), 2u);
    // The jump to 1095 passes nine due times, 1010 to 1090, but one tick is waiting. It is taken
    // at 1095 and the next comes a full interval later, at 1105.
    EXPECT_EQ(backend_->NowMs(), 1105u);
    // Setting the same timer again replaces it; killing it removes any tick it had made.
    SetTimer(hwnd, 7, 50, nullptr);
    EXPECT_EQ(plat::user::LiveTimerCount(), 1u);
    EXPECT_TRUE(KillTimer(hwnd, 7));
    EXPECT_EQ(plat::user::LiveTimerCount(), 0u);
}

TEST_F(Queue, TimerProceduresAreCalledByDispatch) {
    // The timer procedure is a plain function pointer, so the lambda cannot capture and counts in
    // a static. The reset below matters when the test is repeated in one process.
    static int calls = 0;
    calls = 0;
    HWND hwnd = MakeWindow();
    SetTimer(hwnd, 3, 20, [](HWND, UINT msg, UINT id, DWORD) { calls += (msg == WM_TIMER && id == 3); });
    Pump(5);
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(g_seen.empty());  // the window procedure saw none of them
}

TEST_F(Queue, MotionBecomesOneMessageEachUnlessThePointerStays) {
    HWND hwnd = MakeWindow();
    events::ScriptAt(*backend_, events::MouseMove(10, 10), 1);
    events::ScriptAt(*backend_, events::MouseMove(10, 10), 2);  // no travel: nothing
    events::ScriptAt(*backend_, events::MouseMove(11, 10), 3);
    events::ScriptAt(*backend_, events::MouseMove(12, 10), 4);
    // Supplies the fourth retrieved message, at 10 ms, after the moves at 1, 3 and 4. Seven are
    // recorded because each WM_SETCURSOR is sent directly and does not count against Pump.
    SetTimer(hwnd, 1, 10, nullptr);
    Pump(4);
    std::vector<UINT> want{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_MOUSEMOVE, WM_TIMER};
    EXPECT_EQ(Messages(), want);
}

TEST_F(Queue, DoubleClicksOnlyForClassesThatAskForThem) {
    for (UINT style : {UINT{0}, UINT{CS_DBLCLKS}}) {
        HWND hwnd = MakeWindow(style);
        uint64_t t = backend_->NowMs();
        // The second press follows the first by 99 ms, the third comes 900 ms after that, so just
        // the second is quick enough to be a double click.
        for (uint64_t at : {t + 1, t + 100, t + 1000}) {
            events::ScriptAt(*backend_, events::ButtonDown(50, 50), at);
            events::ScriptAt(*backend_, events::ButtonUp(50, 50), at + 10);
        }
        SetTimer(hwnd, 1, 2000, nullptr);
        Pump(8);
        std::vector<UINT> presses;
        for (UINT m : Messages())
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) presses.push_back(m);
        if (style)
            EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
        else
            EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
        DestroyWindow(hwnd);
        g_seen.clear();
    }
}

TEST_F(Queue, KeyStateIsThatOfTheMessageInHand) {
    HWND hwnd = MakeWindow();
    SetFocus(hwnd);
    // Shift is released before the loop gets to the Tab: the Tab still saw it down.
    uint64_t t = backend_->NowMs() + 1;
    events::ScriptAt(*backend_, events::KeyDown(VK_SHIFT, plat::kModShift), t);
    events::ScriptAt(*backend_, events::KeyDown(VK_TAB, plat::kModShift), t);
    events::ScriptAt(*backend_, events::KeyUp(VK_TAB, plat::kModShift), t);
    events::ScriptAt(*backend_, events::KeyUp(VK_SHIFT), t);
    events::ScriptAt(*backend_, events::KeyDown('A'), t);
    // Passes t, so all five key events have happened before the first is retrieved. By then Shift
    // is physically up, and the Tab can see it down just through the state kept with its message.
    backend_->Advance(2);
    Pump(6);
    std::vector<bool> shift;
    std::vector<WPARAM> keys;
    for (const Seen& s : g_seen)
        if (s.msg == WM_KEYDOWN) {
            keys.push_back(s.wParam);
            shift.push_back(s.shiftDown);
        }
    EXPECT_EQ(keys, (std::vector<WPARAM>{VK_SHIFT, VK_TAB, 'A'}));
    EXPECT_EQ(shift, (std::vector<bool>{true, true, false}));
}

// Takes the capture while the press is being handled, which is the moment the test is about. It
// does not give it back; the test calls ReleaseCapture itself.
LRESULT CALLBACK CapturingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN) SetCapture(hwnd);
    if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN) g_seen.push_back({hwnd, msg, wParam, lParam, false});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(Queue, MouseInputGoesWhereCaptureIsWhenItIsTaken) {
    MakeWindow();
    WNDCLASS wc{};
    wc.lpfnWndProc = CapturingProc;
    wc.hInstance = plat::ranges::kInstanceHandle;
    wc.lpszClassName = "QueueCapture";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND left = CreateWindow("QueueCapture", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, plat::ranges::kInstanceHandle, nullptr);
    HWND right = CreateWindow("QueueCapture", "", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, 0, 0, plat::ranges::kInstanceHandle, nullptr);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    g_seen.clear();
    // The press and the drag arrive together; the drag still belongs to the pressed window.
    uint64_t t = backend_->NowMs() + 1;
    events::ScriptAt(*backend_, events::ButtonDown(50, 50), t);
    // This point lies over the right window, which spans x 200 to 299. If the target were chosen
    // when the event arrived, before the press was dispatched, the move would go there.
    events::ScriptAt(*backend_, events::MouseMove(250, 50), t);
    backend_->Advance(2);
    Pump(2);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].hwnd, left);
    EXPECT_EQ(g_seen[1].msg, static_cast<UINT>(WM_MOUSEMOVE));
    // The left window starts at the screen origin, so its client x equals the screen x, 250,
    // though the window is 100 wide. Coordinates under capture can be negative, hence the signed
    // cast.
    EXPECT_EQ(static_cast<int16_t>(LOWORD(g_seen[1].lParam)), 250);
    EXPECT_EQ(g_seen[1].wParam & MK_LBUTTON, MK_LBUTTON);
    ReleaseCapture();
    DestroyWindow(left);
    DestroyWindow(right);
}

TEST_F(Queue, TheDesktopsCloseRequestIsASystemCommand) {
    HWND hwnd = MakeWindow();
    events::ScriptAt(*backend_, events::Of(plat::EventType::CloseRequest), backend_->NowMs() + 1);
    Pump(1);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msg, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(g_seen[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_TRUE(IsWindow(hwnd));  // refused here: nothing destroys it behind its back
}

TEST_F(Queue, QuitEndsGetMessageWithItsCode) {
    MakeWindow();
    PostQuitMessage(3);
    MSG m;
    // GetMessage returns FALSE for WM_QUIT but still fills in the message, and the exit code
    // travels in wParam.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3);
}

}  // namespace
