// The classic non-client look, read back as screen pixels, its hit testing, and moving a
// window by dragging its caption.

#include "tests/platform/user/dialogs/dialog_fixture.h"

namespace dialog_test {
namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kDarkBlue = 0x000080, kGrey = 0xC0C0C0;
constexpr DWORD kFramed = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr LRESULT kHtNowhere = 0, kHtClient = 1, kHtCaption = 2, kHtSysMenu = 3, kHtBorder = 18;

class NonClient : public DialogTest {
protected:
    // Pumps what is due now; a drag runs its own loop inside, on the virtual clock.
    void PumpDue() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
};

TEST_F(NonClient, FrameAndCaptionFollowTheActivation) {
    HWND left = PlainWindow("Left", kFramed, 40, 100, 240, 120);
    HWND right = PlainWindow("Right", kFramed, 340, 100, 240, 120);
    ASSERT_EQ(GetActiveWindow(), right);
    PumpDue();
    struct Probe {
        const char* what;
        int dx, dy;
        uint32_t active, inactive;
    } probes[] = {
        {"outer line", 0, 60, kBlack, kBlack},
        {"frame band", 1, 60, kDarkBlue, kWhite},
        {"frame band", 2, 60, kDarkBlue, kWhite},
        {"inner line", 3, 60, kBlack, kBlack},
        {"caption", 230, 10, kDarkBlue, kWhite},
        {"line under the caption", 120, 22, kBlack, kBlack},
        {"system-menu box", 5, 5, kGrey, kGrey},
        {"right edge of the box", 22, 10, kBlack, kBlack},
        {"client area", 120, 60, kBlack, kBlack},
    };
    for (HWND activate : {right, left}) {
        SetActiveWindow(activate);
        PumpDue();
        for (HWND w : {left, right}) {
            RECT r = WindowRectOf(w);
            for (const Probe& p : probes)
                EXPECT_EQ(ScreenPixel(r.left + p.dx, r.top + p.dy), w == activate ? p.active : p.inactive)
                    << p.what << (w == activate ? " (active)" : " (inactive)");
        }
    }
    // The title is drawn centred in the caption: white on the active one.
    RECT r = WindowRectOf(left);
    int white = 0;
    for (int x = r.left + 90; x < r.left + 150; ++x)
        for (int y = r.top + 6; y < r.top + 20; ++y) white += ScreenPixel(x, y) == kWhite;
    EXPECT_GT(white, 20);
}

TEST_F(NonClient, HitTestKnowsTheParts) {
    HWND w = PlainWindow("Hit", kFramed, 100, 100, 200, 100);
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {110, 110, kHtSysMenu}, {121, 110, kHtSysMenu}, {123, 110, kHtCaption}, {295, 110, kHtCaption},
        {150, 150, kHtClient},  {101, 150, kHtBorder},  {150, 198, kHtBorder},  {100, 100, kHtBorder},
        {99, 150, kHtNowhere},  {300, 150, kHtNowhere},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST_F(NonClient, DraggingTheCaptionMovesTheWindow) {
    HWND w = PlainWindow("Drag", kFramed, 100, 100, 200, 100);
    PumpDue();
    Press(200, 110);
    MoveTo(215, 115);
    Send(events::MouseMove(230, 130), 1);
    Release(230, 130, 2);
    PumpDue();
    RECT r = WindowRectOf(w);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(GetCapture(), 0);
    // Esc during a drag puts the window back.
    auto dragThenEscape = [&] {
        Press(200, 130);
        Send(events::MouseMove(260, 200), 1);
        Send(events::KeyDown(VK_ESCAPE), 2);
        PumpDue();
        r = WindowRectOf(w);
        EXPECT_EQ(r.left, 130);
        EXPECT_EQ(r.top, 120);
    };
    dragThenEscape();
    // The same with no focus anywhere, where Esc comes as a system key.
    SetFocus(0);
    dragThenEscape();
    EXPECT_EQ(GetCapture(), 0);
    // The screen shows it where it went: the caption colour at the new place.
    EXPECT_EQ(ScreenPixel(130 + 190, 120 + 10), kDarkBlue);
    EXPECT_EQ(ScreenPixel(100 + 10, 100 + 40), kBlack) << "uncovered desktop";
}

}  // namespace
}  // namespace dialog_test
