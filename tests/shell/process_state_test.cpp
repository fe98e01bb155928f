// The module's state across boots: a tool, a test or a fuzz target boots the platform again
// in one process, and nothing the last run kept may reach into the new run's handles.

#include "config/configure.h"
#include "platform/gdi/gdi.h"
#include "tests/saver_fixture.h"

namespace {

constexpr int16_t kSwatch = 302;  // the configuration dialog's colour swatch

class ProcessState : public SaverFixture {
protected:
    // Asks the configuration dialog's procedure for the swatch's brush, as painting the
    // swatch does, in a window with a swatch child.
    HBRUSH PaintSwatch() {
        HWND dlg = CreateWindow("static", "", WS_POPUP, 0, 0, 200, 100, 0, 0, AppInstance, nullptr);
        HWND swatch = CreateWindow("static", "", WS_CHILD, 10, 10, 40, 20, dlg, kSwatch, AppInstance, nullptr);
        return static_cast<HBRUSH>(SCREENSAVERCONFIGUREDIALOG(dlg, WM_CTLCOLOR, 0, MAKELPARAM(swatch, CTLCOLOR_STATIC)));
    }
};

// The first run ends with the dialog's swatch brush held (it never saw WM_DESTROY). After
// the next boot, the same handle number belongs to another object; painting the swatch must
// not delete it.
TEST_F(ProcessState, ASecondBootForgetsTheLastRunsSwatchBrush) {
    HBRUSH first = PaintSwatch();
    ASSERT_NE(first, 0);
    Boot(640, 480);
    HBRUSH other = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_EQ(other, first) << "the fixture relies on the new GDI handing out the same number";
    size_t objects = plat::gdi::LiveObjectCount();
    HBRUSH swatch = PaintSwatch();
    EXPECT_NE(swatch, other);
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects + 1) << "the other object was deleted as a stale swatch brush";
}

}  // namespace
