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

}  // namespace
