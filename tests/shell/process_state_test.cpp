// The module's state across boots: a tool, a test or a fuzz target boots the platform again
// in one process, and nothing the last run kept may reach into the new run's handles.

#include "config/configure.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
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
// the next boot its handle number is free, and the new run's objects take it sooner or
// later (which of them does depends on the table's history, so the test makes new brushes
// until one has it). Painting the swatch then must make a brush of its own and leave that
// object alone.
TEST_F(ProcessState, ASecondBootForgetsTheLastRunsSwatchBrush) {
    const HBRUSH stale = PaintSwatch();
    ASSERT_NE(stale, 0);
    Boot(640, 480);
    const COLORREF otherColor = RGB(1, 2, 3);
    HBRUSH other = 0;
    for (int i = 0; i < 16000 && other != stale; ++i) other = CreateSolidBrush(otherColor);
    ASSERT_EQ(other, stale) << "no new object took the first run's brush handle";
    size_t objects = plat::gdi::LiveObjectCount();
    HBRUSH swatch = PaintSwatch();
    EXPECT_NE(swatch, 0);
    EXPECT_NE(swatch, stale) << "the swatch reuses the first run's handle";
    const auto* brush = plat::gdi::ObjectAs<plat::gdi::BrushObject>(other);
    ASSERT_NE(brush, nullptr) << "the object with the first run's handle was deleted as a stale swatch brush";
    EXPECT_EQ(brush->color, otherColor);
    EXPECT_EQ(plat::gdi::LiveObjectCount(), objects + 1);
}

}  // namespace
