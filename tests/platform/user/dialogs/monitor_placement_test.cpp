// On a desk of several monitors the wake-up prompt, which centres itself on the screen,
// shows centred on the monitor that holds the pointer, and its notice follows it there.

#include <cstring>

#include "password/wake_prompt.h"
#include "platform/backend/headless/headless_backend.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"
#include "tests/saver_fixture.h"

namespace {

class MonitorPlacement : public SaverFixture {
protected:
    // A wrong password typed into the prompt, and the notice dismissed; the prompt's and
    // the notice's rectangles as they showed.
    void RunPrompt(int pointerX, int pointerY, RECT& prompt, RECT& notice) {
        backend_->WarpPointer(pointerX, pointerY);
        WriteProfile("[ScreenSaver.Marivelle]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=X\r\n");
        StartSaver();
        driver_.Start({[&] {
                           prompt = dialog_test::WindowRectOf(GetActiveWindow());
                           Key(VK_RETURN);
                       },
                       [&] {
                           notice = dialog_test::WindowRectOf(GetActiveWindow());
                           Key(VK_RETURN);
                       }});
        ClosePending = 1;
        EXPECT_EQ(VerifyPasswordOnWake(SaverWindow), 0);
        ClosePending = 0;
        driver_.Stop();
        EXPECT_FALSE(driver_.TimedOut());
    }
    void Key(uint16_t vk) {
        Script(events::KeyDown(vk));
        Script(events::KeyUp(vk));
    }
    dialog_test::StepDriver driver_;
};

struct Desk {
    const char* name;
    int width, height;
    std::vector<plat::IRect> monitors;
    int pointerX, pointerY;
    plat::IRect expected;  // the monitor the prompt must be centred on
};

// Centred on a monitor smaller than itself, the prompt would stick out on every side, off
// the screen on two: it shows its top-left corner at that monitor's instead.
TEST_F(MonitorPlacement, APromptLargerThanThePointersMonitorShowsItsCornerThere) {
    Boot(1200, 600);
    backend_->SetMonitors({{0, 0, 200, 150}, {200, 0, 1200, 600}});
    RECT prompt{}, notice{};
    RunPrompt(100, 75, prompt, notice);
    EXPECT_GT(prompt.right - prompt.left, 200);
    EXPECT_EQ(prompt.left, 0);
    EXPECT_EQ(prompt.top, 0);
}

TEST_F(MonitorPlacement, ThePromptIsCentredOnThePointersMonitorAndTheNoticeFollows) {
    const Desk desks[] = {
        {"side by side, pointer right", 1600, 600, {{0, 0, 800, 600}, {800, 0, 1600, 600}}, 1200, 300,
         {800, 0, 1600, 600}},
        {"side by side, pointer left", 1600, 600, {{0, 0, 800, 600}, {800, 0, 1600, 600}}, 10, 10, {0, 0, 800, 600}},
        {"a small one below a big one", 1024, 1368, {{0, 0, 1024, 768}, {0, 768, 800, 1368}}, 400, 1000,
         {0, 768, 800, 1368}},
        {"one monitor", 640, 480, {}, 600, 400, {0, 0, 640, 480}},
    };
    for (const Desk& d : desks) {
        SCOPED_TRACE(d.name);
        Boot(d.width, d.height);
        backend_->SetMonitors(d.monitors);
        RECT prompt{}, notice{};
        RunPrompt(d.pointerX, d.pointerY, prompt, notice);
        int w = prompt.right - prompt.left, h = prompt.bottom - prompt.top;
        EXPECT_EQ(prompt.left, d.expected.left + d.expected.Width() / 2 - w / 2);
        EXPECT_EQ(prompt.top, d.expected.top + d.expected.Height() / 2 - h / 2);
        EXPECT_TRUE(d.expected.Contains(notice.left, notice.top) &&
                    d.expected.Contains(notice.right - 1, notice.bottom - 1))
            << "the notice at " << notice.left << "," << notice.top;
    }
}

// The screen shrinks while the prompt shows (an output takes a larger scale, the monitor
// that held the prompt goes): the prompt comes back whole onto what is left, not cut off
// at the screen's edge or left where nothing shows it.
TEST_F(MonitorPlacement, APromptTheScreenNoLongerHoldsComesBackOntoIt) {
    struct Change {
        const char* name;
        int width, height;
        std::vector<plat::IRect> before;
        int pointerX, pointerY;
        int newWidth, newHeight;
        std::vector<plat::IRect> after;
    };
    const std::vector<plat::IRect> two{{0, 0, 800, 600}, {800, 0, 1600, 600}}, right{{800, 0, 1600, 600}};
    const Change changes[] = {
        {"one monitor at half the size", 800, 600, {}, 400, 300, 400, 300, {}},
        {"the right monitor, which held it, goes", 1600, 600, two, 1200, 300, 800, 600, {}},
        {"the left one of two goes, the screen keeps its size", 1600, 600, two, 300, 300, 1600, 600, right},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Boot(c.width, c.height);
        backend_->SetMonitors(c.before);
        backend_->WarpPointer(c.pointerX, c.pointerY);
        WriteProfile("[ScreenSaver.Marivelle]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=X\r\n");
        StartSaver();
        RECT before{}, after{};
        driver_.Start({[&] {
                           before = dialog_test::WindowRectOf(GetActiveWindow());
                           backend_->SetMonitors(c.after);
                           backend_->ResizeScreen(c.newWidth, c.newHeight);
                       },
                       [&] {
                           after = dialog_test::WindowRectOf(GetActiveWindow());
                           Key(VK_ESCAPE);
                       }});
        ClosePending = 1;
        VerifyPasswordOnWake(SaverWindow);
        ClosePending = 0;
        driver_.Stop();
        EXPECT_FALSE(driver_.TimedOut());
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
        const std::vector<plat::IRect> shown =
            c.after.empty() ? std::vector<plat::IRect>{{0, 0, c.newWidth, c.newHeight}} : c.after;
        bool whole = false;
        for (const plat::IRect& m : shown)
            whole = whole || (m.Contains(after.left, after.top) && m.Contains(after.right - 1, after.bottom - 1));
        EXPECT_TRUE(whole) << "the prompt at " << after.left << "," << after.top << " to " << after.right << ","
                           << after.bottom;
    }
}

// Two changes before the program hears of the first (both outputs take a new scale): the
// saver's window covers the screen all the same, from its corner, on every monitor.
TEST_F(MonitorPlacement, TwoChangesInARowLeaveTheSaverCoveringTheScreen) {
    Boot(1600, 600);
    backend_->SetMonitors({{0, 0, 800, 600}, {800, 0, 1600, 600}});
    WriteProfile("[ScreenSaver.Marivelle]\r\nTrelvos=1\r\n");
    StartSaver();
    backend_->SetMonitors({{0, 0, 400, 300}, {400, 0, 1000, 450}});
    backend_->ResizeScreen(1200, 450);
    backend_->ResizeScreen(1000, 450);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    const RECT r = dialog_test::WindowRectOf(SaverWindow);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 450);
}

}  // namespace
