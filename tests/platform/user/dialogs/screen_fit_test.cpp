// Dense displays: the presentation scale comes down, before anything shows, to the largest at
// which the first dialog (or, for the saver, its prompt and notice) fits the room its monitor
// leaves, and a dialog is kept wholly within the work area of the monitor it is mostly on.

#include <vector>

#include "config/configure.h"
#include "password/wake_prompt.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/user.h"
#include "tests/saver_dialog_fixture.h"

namespace {

using plat::IRect;

IRect RectOf(HWND h) {
    RECT r = dialog_test::WindowRectOf(h);
    return {r.left, r.top, r.right, r.bottom};
}

bool Within(const IRect& inner, const IRect& outer) { return inner.Intersect(outer) == inner; }

// In display pixels: where a window of the platform's pixels shows at `scale`.
IRect Shown(const IRect& r, int scale) { return {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale}; }

struct Display {
    const char* name;
    int width, height, asked;
    IRect workArea;  // display pixels; empty: the whole display
    int want;
};

class ScreenFit : public SaverDialogTest {};

TEST_F(ScreenFit, TheSettingsOpenAtTheLargestScaleThatFitsTheWorkArea) {
    const Display displays[] = {
        {"1024x768 asked 2", 1024, 768, 2, {}, 1},
        {"1366x768 asked 2", 1366, 768, 2, {}, 2},
        {"1366x768 asked 3", 1366, 768, 3, {}, 2},
        {"a panel leaves too little height for 2", 1366, 640, 2, {0, 40, 1366, 640}, 1},
        {"3840x2160 asked 3", 3840, 2160, 3, {}, 3},
        {"3840x2160 asked 8", 3840, 2160, 8, {}, 5},
        {"asked 1", 1024, 768, 1, {}, 1},
    };
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Boot(d.width, d.height);
        backend_->SetDisplayScale(d.asked, d.workArea);
        LoadSaverTexts();
        IRect dialog, workArea;
        driver_.Start({[&] {
            dialog = RectOf(GetActiveWindow());
            workArea = backend_->WorkAreas().front();
            Key(VK_ESCAPE);
        }});
        EXPECT_EQ(DialogBox(AppInstance, MAKEINTRESOURCE(2003), 0, SCREENSAVERCONFIGUREDIALOG), 0);
        driver_.Stop();
        EXPECT_EQ(backend_->DisplayScale(), d.want);
        EXPECT_TRUE(Within(dialog, workArea))
            << dialog.left << "," << dialog.top << " " << dialog.Width() << "x" << dialog.Height();
        const IRect room = d.workArea.Empty() ? IRect{0, 0, d.width, d.height} : d.workArea;
        EXPECT_TRUE(Within(Shown(dialog, d.want), room));
        // One more would not have fitted.
        if (d.want < d.asked) {
            EXPECT_TRUE(dialog.Width() * (d.want + 1) > room.Width() || dialog.Height() * (d.want + 1) > room.Height());
        }
    }
}

// The saver's window covers the screen from the start, so the scale is fitted to its prompt
// and notice before it opens; the prompt then lies wholly on the screen.
TEST_F(ScreenFit, TheSaverIsShownAtTheLargestScaleItsPromptFits) {
    const Display displays[] = {
        {"1024x768 asked 8", 1024, 768, 8, {}, 3},
        {"1366x768 asked 8", 1366, 768, 8, {}, 4},
        {"3840x2160 asked 8", 3840, 2160, 8, {}, 8},
        // The saver covers the panels: they do not limit it.
        {"a panel", 1024, 768, 8, {0, 300, 1024, 768}, 3},
    };
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        Boot(d.width, d.height);
        backend_->SetDisplayScale(d.asked, d.workArea);
        plat::user::FitScaleToDialogs(AppInstance, {2001, 2002});
        EXPECT_EQ(backend_->DisplayScale(), d.want);
        WriteProfile("[ScreenSaver.Marivelle]\r\nPWProtected=1\r\n[ScreenSaver]\r\nPassword=X\r\n");
        StartSaver();
        IRect prompt, screen;
        driver_.Start({[&] {
            prompt = RectOf(GetActiveWindow());
            screen = RectOf(SaverWindow);
            Key(VK_ESCAPE);
        }});
        ClosePending = 1;
        EXPECT_EQ(VerifyPasswordOnWake(SaverWindow), 0);
        ClosePending = 0;
        driver_.Stop();
        EXPECT_EQ(screen, (IRect{0, 0, d.width / d.want, d.height / d.want}));
        EXPECT_TRUE(Within(prompt, screen))
            << prompt.left << "," << prompt.top << " " << prompt.Width() << "x" << prompt.Height();
        if (d.want < d.asked) {
            EXPECT_TRUE(prompt.Width() * (d.want + 1) > d.width || prompt.Height() * (d.want + 1) > d.height);
        }
        DestroyWindow(SaverWindow);
    }
}

TEST_F(ScreenFit, ADialogIsMovedWhollyOntoTheWorkAreaItIsMostlyOn) {
    struct Case {
        const char* name;
        std::vector<IRect> areas;
        IRect asked, want;
    };
    const std::vector<IRect> one = {{0, 0, 640, 480}};
    const std::vector<IRect> panel = {{0, 30, 640, 480}};
    const std::vector<IRect> two = {{0, 0, 640, 480}, {640, 0, 1440, 600}};
    const Case cases[] = {
        {"inside stays", one, {100, 100, 300, 200}, {100, 100, 300, 200}},
        {"off the right and bottom", one, {500, 400, 700, 500}, {440, 380, 640, 480}},
        {"off the left and top", one, {-50, -20, 150, 80}, {0, 0, 200, 100}},
        {"under a panel", panel, {100, 10, 300, 110}, {100, 30, 300, 130}},
        {"larger than the area: its top-left corner shows", one, {-10, -10, 690, 530}, {0, 0, 700, 540}},
        {"mostly on the second monitor", two, {600, 500, 900, 700}, {640, 400, 940, 600}},
        {"mostly on the first", two, {500, 100, 700, 200}, {440, 100, 640, 200}},
        {"on none: the first", two, {2000, 2000, 2100, 2050}, {540, 430, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend_->SetWorkAreas(c.areas);
        EXPECT_EQ(plat::user::dialogs::KeepOnScreen(c.asked), c.want);
    }
}

}  // namespace
