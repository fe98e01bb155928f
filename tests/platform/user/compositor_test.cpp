// The compositor's direct window: a topmost window over the whole screen draws into the
// screen itself, gives that up for pixels of its own while a window stands above it, takes
// the screen back when that window goes, and repaints when the screen's buffer is replaced.

#include <gtest/gtest.h>

#include <memory>

#include "platform/backend/headless/headless_backend.h"
#include "platform/boot/boot.h"
#include "platform/core/handle_ranges.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"

namespace {

constexpr int kW = 64, kH = 48;
int g_erases = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) ++g_erases;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DirectWindow : public ::testing::Test {
protected:
    void SetUp() override {
        backend_ = &plat::BootHeadless(kW, kH);
        g_erases = 0;
        WNDCLASS wc{};
        wc.lpfnWndProc = CountingProc;
        wc.hInstance = plat::ranges::kInstanceHandle;
        wc.lpszClassName = "DirectTest";
        ASSERT_TRUE(RegisterClass(&wc));
    }

    HWND Popup(int x, int y, int w, int h, DWORD exStyle) {
        return CreateWindowEx(exStyle, "DirectTest", "", WS_POPUP | WS_VISIBLE, static_cast<int16_t>(x),
                              static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 0,
                              plat::ranges::kInstanceHandle, nullptr);
    }

    static void Paint(HWND hwnd, COLORREF color) {
        HDC dc = GetDC(hwnd);
        HBRUSH brush = CreateSolidBrush(color);
        RECT all{0, 0, 1000, 1000};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
    }

    static bool Borrowed(HWND hwnd) {
        const plat::user::Window* w = plat::user::Get(hwnd);
        return w && w->surface->Pixels() == plat::ActiveBackend()->Screen().Pixels();
    }

    uint32_t Screen(int x, int y) const { return backend_->Screen().At(x, y); }

    plat::HeadlessBackend* backend_ = nullptr;
};

TEST_F(DirectWindow, FullScreenTopmostWindowDrawsIntoTheScreenUntilAWindowOpensAboveIt) {
    HWND full = Popup(0, 0, kW, kH, WS_EX_TOPMOST);
    Paint(full, RGB(255, 0, 0));
    plat::user::FlushScreen();
    EXPECT_TRUE(Borrowed(full));
    EXPECT_EQ(Screen(0, 0), 0xFF0000u);

    HWND above = Popup(10, 10, 20, 20, WS_EX_TOPMOST);
    Paint(above, RGB(0, 255, 0));
    plat::user::FlushScreen();
    EXPECT_FALSE(Borrowed(full));
    Paint(full, RGB(0, 0, 255));  // drawn under the window above, into its own pixels
    plat::user::FlushScreen();
    EXPECT_EQ(Screen(15, 15), 0x00FF00u);
    EXPECT_EQ(Screen(5, 5), 0x0000FFu);

    DestroyWindow(above);
    plat::user::FlushScreen();
    EXPECT_TRUE(Borrowed(full));
    EXPECT_EQ(Screen(15, 15), 0x0000FFu);
    EXPECT_EQ(Screen(kW - 1, kH - 1), 0x0000FFu);

    // A window that no longer covers the screen draws into pixels of its own again.
    MoveWindow(full, 1, 0, kW, kH, TRUE);
    plat::user::FlushScreen();
    EXPECT_FALSE(Borrowed(full));
    EXPECT_EQ(Screen(0, 0), 0u);  // the bare desktop shows at the left
}

TEST_F(DirectWindow, AReplacedScreenBufferMakesTheWindowPaintAgain) {
    HWND full = Popup(0, 0, kW, kH, WS_EX_TOPMOST);
    plat::user::FlushScreen();
    ASSERT_TRUE(Borrowed(full));
    const int erasesBefore = g_erases;
    // The display now draws from a buffer of its own (as SDL does when its window resizes).
    auto replacement = std::make_unique<plat::HeadlessBackend>(kW, kH);
    plat::Event move;
    move.type = plat::EventType::MouseMove;
    replacement->Script(move);
    plat::SetActiveBackend(std::move(replacement));
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_FALSE(Borrowed(full));
    EXPECT_GT(g_erases, erasesBefore);
    Paint(full, RGB(1, 2, 3));
    plat::user::FlushScreen();
    EXPECT_TRUE(Borrowed(full));
}

}  // namespace
