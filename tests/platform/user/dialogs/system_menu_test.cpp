// The system-menu popup: where it drops, choosing with the keys, greyed items passed over,
// the mouse, its hook code, and the command the window gets.

#include <algorithm>

#include "platform/user/menu.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"
#include "tests/platform/user/dialogs/test_dialogs.h"

namespace dialog_test {
namespace {

class SystemMenu : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        UseTestModule();
        g_recorded = &rec_;
        rec_.onMessage = [this](HWND, UINT msg, WPARAM wParam, LPARAM) {
            if (msg == WM_SYSCOMMAND) commands_.push_back(wParam & 0xFFF0);
            return false;
        };
    }
    void TearDown() override {
        g_recorded = nullptr;
        DialogTest::TearDown();
    }

    int16_t Run() { return DialogBox(kInstance, MAKEINTRESOURCE(kFormDialog), 0, RecordingProc); }

    // The topmost window when it is the popup, else 0.
    static HWND Popup() {
        auto& z = plat::user::State().zorder;
        if (z.empty()) return 0;
        plat::user::Window* w = plat::user::Get(z.front());
        return w && w->cls && w->cls->name == "#32768" ? z.front() : 0;
    }

    Recorded rec_;
    std::vector<WPARAM> commands_;
};

TEST_F(SystemMenu, AltSpaceDropsItUnderTheBoxAndTheKeysChoose) {
    RECT popup{}, dialog{};
    HWND activeWhileOpen = 0;
    Steps({
        [&] { Key(VK_SPACE, plat::kModAlt); },
        [&] {
            ASSERT_NE(Popup(), 0);
            popup = WindowRectOf(Popup());
            dialog = WindowRectOf(rec_.dlg);
            activeWhileOpen = GetActiveWindow();
            // Move is highlighted first; Down goes to Close, Enter chooses it.
            Key(VK_DOWN);
            Key(VK_RETURN);
        },
    });
    EXPECT_EQ(Run(), kCancelResult) << "Close cancels the dialog";
    EXPECT_EQ(popup.left, dialog.left + 4);
    EXPECT_EQ(popup.top, dialog.top + 23) << "just under the caption";
    EXPECT_GT(popup.bottom - popup.top, 3 * 8);
    EXPECT_EQ(activeWhileOpen, rec_.dlg) << "the menu takes no activation";
    EXPECT_EQ(commands_, (std::vector<WPARAM>{SC_KEYMENU, SC_CLOSE}));
    EXPECT_EQ(plat::user::LiveWindowCount(), 0u);
}

TEST_F(SystemMenu, GreyedItemsAreDrawnButNeverChosen) {
    rec_.onInit = [](HWND dlg) { EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED); };
    bool openAfterMnemonic = false, openAfterEscape = true;
    Steps({
        [&] { Key(VK_SPACE, plat::kModAlt); },
        [&] { Type("c"); },  // Close's mnemonic, but Close is greyed
        [&] {
            openAfterMnemonic = Popup() != 0;
            Key(VK_ESCAPE);
        },
        [&] {
            openAfterEscape = Popup() != 0;
            // Down from Move passes over greyed Close to Switch To.
            Key(VK_SPACE, plat::kModAlt);
        },
        [&] {
            Key(VK_DOWN);
            Key(VK_RETURN);
        },
        [&] { Key(VK_ESCAPE); },
    });
    EXPECT_EQ(Run(), kCancelResult);
    EXPECT_TRUE(openAfterMnemonic);
    EXPECT_FALSE(openAfterEscape);
    EXPECT_EQ(commands_, (std::vector<WPARAM>{SC_KEYMENU, SC_KEYMENU, SC_TASKLIST}));
}

TEST_F(SystemMenu, MnemonicChoosesAtOnce) {
    Steps({[&] { Key(VK_SPACE, plat::kModAlt); }, [&] { Type("W"); }, [&] { Key(VK_ESCAPE); }});
    EXPECT_EQ(Run(), kCancelResult);
    EXPECT_EQ(commands_, (std::vector<WPARAM>{SC_KEYMENU, SC_TASKLIST}));
}

std::vector<int16_t> g_codes;
LRESULT CALLBACK CodeHook(int16_t code, WPARAM, LPARAM) {
    g_codes.push_back(code);
    return 0;
}

TEST_F(SystemMenu, ClickOnTheBoxOpensItAndAClickChooses) {
    g_codes.clear();
    SetWindowsHook(WH_MSGFILTER, CodeHook);
    RECT dialog{}, popup{};
    bool openAfterRelease = false;
    Steps({
        [&] {
            dialog = WindowRectOf(rec_.dlg);
            Click(dialog.left + 10, dialog.top + 10);  // the system-menu box
        },
        [&] {
            openAfterRelease = Popup() != 0;  // the release of the opening press leaves it open
            if (!openAfterRelease) return;
            popup = WindowRectOf(Popup());
            // Items from the top: Move, then Close.
            int itemHeight = (popup.bottom - popup.top - 2 - 8) / 3;
            MoveTo(popup.left + 20, popup.top + 1 + itemHeight + itemHeight / 2);
            Click(popup.left + 20, popup.top + 1 + itemHeight + itemHeight / 2);
        },
    });
    EXPECT_EQ(Run(), kCancelResult);
    UnhookWindowsHook(WH_MSGFILTER, CodeHook);
    EXPECT_TRUE(openAfterRelease);
    EXPECT_EQ(commands_, (std::vector<WPARAM>{SC_MOUSEMENU, SC_CLOSE}));
    EXPECT_NE(std::find(g_codes.begin(), g_codes.end(), MSGF_MENU), g_codes.end());
}

TEST_F(SystemMenu, ClickOutsideClosesItWithNoCommand) {
    Steps({
        [&] { Key(VK_SPACE, plat::kModAlt); },
        [&] { Click(600, 450); },
        [&] {
            EXPECT_EQ(Popup(), 0);
            Key(VK_ESCAPE);
        },
    });
    EXPECT_EQ(Run(), kCancelResult);
    EXPECT_EQ(commands_, (std::vector<WPARAM>{SC_KEYMENU}));
}

}  // namespace
}  // namespace dialog_test
