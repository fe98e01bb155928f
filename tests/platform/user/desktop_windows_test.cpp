// Top-level windows on a desktop that gives each a native window: what each tells the
// desktop about itself, activations the desktop made taken without asking back, and moves
// the desktop made followed.

#include "tests/platform/user/dialogs/dialog_fixture.h"

namespace dialog_test {
namespace {

constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr LRESULT kHtCaption = 2;

class DesktopWindows : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        backend_->SetOwnWindows(true);
    }
    int NativeOf(HWND hwnd) { return plat::user::Get(hwnd)->native; }
    const plat::WindowRole& RoleOf(HWND hwnd) { return backend_->Native(NativeOf(hwnd))->role; }
    void FromDesktop(plat::EventType type, HWND hwnd, int x = 0, int y = 0) {
        plat::Event ev = events::Pointer(type, x, y);
        ev.window = NativeOf(hwnd);
        Send(ev);
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    bool AskedToActivate() {
        for (const auto& [id, focus] : backend_->Raises())
            if (focus) return true;
        return false;
    }
};

TEST_F(DesktopWindows, EachWindowTellsItsTitleOwnerModalStateIconAndCaption) {
    HWND owner = PlainWindow("Marivelle", kFramed | WS_VISIBLE, 40, 40, 400, 200);
    HWND dialog = PlainWindow("Change Password", kFramed, 100, 80, 240, 120, owner);
    EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOWNORMAL);
    ASSERT_TRUE(NativeOf(owner) && NativeOf(dialog));

    EXPECT_EQ(RoleOf(owner).title, "Marivelle");
    EXPECT_EQ(RoleOf(owner).owner, 0);
    EXPECT_EQ(RoleOf(dialog).title, "Change Password");
    EXPECT_EQ(RoleOf(dialog).owner, NativeOf(owner));
    EXPECT_TRUE(RoleOf(dialog).modal);
    for (HWND h : {owner, dialog}) {
        ASSERT_NE(RoleOf(h).icon, nullptr);
        EXPECT_EQ(RoleOf(h).icon->Width(), 32);
        EXPECT_EQ(RoleOf(h).icon->Height(), 32);
    }
    // The area the desktop drags by is where the platform's own hit test finds the caption.
    const plat::IRect c = RoleOf(dialog).caption;
    ASSERT_FALSE(c.Empty());
    RECT r = WindowRectOf(dialog);
    for (auto [x, y] : {std::pair{c.left, c.top}, {c.right - 1, c.bottom - 1}})
        EXPECT_EQ(plat::user::NonClientHitTest(dialog, r.left + x, r.top + y), kHtCaption) << x << "," << y;
    EXPECT_NE(plat::user::NonClientHitTest(dialog, r.left + c.left - 1, r.top + c.top), kHtCaption);
    EXPECT_NE(plat::user::NonClientHitTest(dialog, r.left + c.left, r.top + c.bottom), kHtCaption);

    // A new caption in the code page reaches the desktop as UTF-8; an enabled owner is no
    // longer blocked.
    SetWindowText(dialog, "Caf\xE9");
    EXPECT_EQ(RoleOf(dialog).title, "Caf\xC3\xA9");
    EnableWindow(owner, TRUE);
    EXPECT_FALSE(RoleOf(dialog).modal);
}

TEST_F(DesktopWindows, ActivationByTheDesktopIsNotAskedBack) {
    HWND left = PlainWindow("Left", kFramed | WS_VISIBLE, 20, 40, 200, 120);
    HWND right = PlainWindow("Right", kFramed | WS_VISIBLE, 300, 40, 200, 120);
    ASSERT_EQ(GetActiveWindow(), right);
    backend_->ResetRaises();
    FromDesktop(plat::EventType::FocusLost, right);
    FromDesktop(plat::EventType::FocusGained, left);
    EXPECT_EQ(GetActiveWindow(), left);
    EXPECT_FALSE(AskedToActivate()) << "an activation by the desktop was answered with another request";

    // The desktop focusing a disabled owner is not the platform's choice: its dialog is
    // raised and asked for.
    HWND dialog = PlainWindow("Dialog", kFramed, 60, 60, 160, 80, left);
    EnableWindow(left, FALSE);
    ShowWindow(dialog, SW_SHOWNORMAL);
    FromDesktop(plat::EventType::FocusGained, right);
    backend_->ResetRaises();
    FromDesktop(plat::EventType::FocusGained, left);
    EXPECT_EQ(GetActiveWindow(), dialog);
    ASSERT_FALSE(backend_->Raises().empty());
    EXPECT_EQ(backend_->Raises().back(), std::make_pair(NativeOf(dialog), true));
}

TEST_F(DesktopWindows, MovesByTheDesktopBecomeTheWindowsRectangle) {
    HWND window = PlainWindow("Moved", kFramed | WS_VISIBLE, 40, 40, 240, 120);
    FromDesktop(plat::EventType::Moved, window, 300, 250);
    RECT r = WindowRectOf(window);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 250);
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, 120);
    EXPECT_EQ(backend_->Native(NativeOf(window))->rect, (plat::IRect{300, 250, 540, 370}));
}

}  // namespace
}  // namespace dialog_test
