// The system-menu popup: where it drops, choosing with the keys, greyed items passed over,
// the mouse, its hook code, and the command the window gets.

#include <algorithm>

#include "platform/user/menu.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"
#include "tests/platform/user/dialogs/test_dialogs.h"

namespace dialog_test {
namespace {

// A colour reference as the screen's pixels hold it.
uint32_t RgbOf(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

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

// A dialog's menu offers Move, Size, Close and Switch To; only Move and Close are done
// here, so Size and Switch To show greyed, like an item the program greys, and nothing
// (mnemonic, arrows, Enter, a click) chooses them.
TEST_F(SystemMenu, GreyedItemsAreDrawnGreyButNeverChosen) {
    rec_.onInit = [](HWND dlg) { EnableMenuItem(GetSystemMenu(dlg, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED); };
    struct Row {
        int grey = 0, text = 0, lit = 0;
    };
    std::vector<Row> rows;
    bool openAfterMnemonics = false, openAfterClick = false;
    Steps({
        [&] { Key(VK_SPACE, plat::kModAlt); },
        [&] {
            // Rows from the top: Move, Size, Close, a separator, Switch To.
            RECT r = WindowRectOf(Popup());
            const int itemHeight = (r.bottom - r.top - 2 - 8) / 4;
            const int tops[] = {0, itemHeight, 2 * itemHeight, 3 * itemHeight + 8};
            const uint32_t grey = RgbOf(GetSysColor(COLOR_GRAYTEXT)), text = RgbOf(GetSysColor(COLOR_MENUTEXT));
            const uint32_t lit = RgbOf(GetSysColor(COLOR_HIGHLIGHTTEXT));
            for (int top : tops) {
                Row row;
                for (int y = r.top + 1 + top; y < r.top + 1 + top + itemHeight; ++y)
                    for (int x = r.left + 16; x < r.right - 2; ++x) {
                        const uint32_t p = ScreenPixel(x, y);
                        row.grey += p == grey;
                        row.text += p == text;
                        row.lit += p == lit;
                    }
                rows.push_back(row);
            }
            Type("scw");  // the greyed items' mnemonics
        },
        [&] {
            openAfterMnemonics = Popup() != 0;
            RECT r = WindowRectOf(Popup());
            Click(r.left + 20, r.bottom - 6);  // Switch To
        },
        [&] {
            openAfterClick = Popup() != 0;
            // Down from Move passes over every greyed item back to Move.
            Key(VK_DOWN);
            Key(VK_DOWN);
            Key(VK_RETURN);
        },
        [&] { Key(VK_ESCAPE); },  // ends the move
        [&] { Key(VK_ESCAPE); },  // cancels the dialog
    });
    EXPECT_EQ(Run(), kCancelResult);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].grey, 0) << "Move is not greyed";
    EXPECT_GT(rows[0].lit, 10) << "Move, highlighted, shows its text";
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i].grey, 10) << "row " << i;
        EXPECT_EQ(rows[i].text, 0) << "row " << i;
    }
    EXPECT_TRUE(openAfterMnemonics);
    EXPECT_TRUE(openAfterClick);
    EXPECT_EQ(commands_, (std::vector<WPARAM>{SC_KEYMENU, SC_MOVE}));
}

// Move by the keyboard: each arrow moves the dialog by a step, Enter keeps the place and
// Esc puts it back; keys meanwhile reach no control.
TEST_F(SystemMenu, MoveTakesTheArrowsUntilEnterKeepsOrEscPutsBack) {
    RECT start{}, moving{}, kept{}, putBack{};
    char field[16] = "?";
    Steps({
        [&] {
            start = WindowRectOf(rec_.dlg);
            Key(VK_SPACE, plat::kModAlt);
        },
        [&] { Type("m"); },
        [&] {
            Key(VK_RIGHT);
            Key(VK_RIGHT);
            Key(VK_DOWN);
            Type("x");
        },
        [&] {
            moving = WindowRectOf(rec_.dlg);
            Key(VK_RETURN);
        },
        [&] {
            kept = WindowRectOf(rec_.dlg);
            Key(VK_SPACE, plat::kModAlt);
        },
        [&] { Type("m"); },
        [&] {
            Key(VK_LEFT);
            Key(VK_UP);
            Key(VK_UP);
            Key(VK_ESCAPE);
        },
        [&] {
            putBack = WindowRectOf(rec_.dlg);
            GetWindowText(GetFocus(), field, sizeof field);
            Key(VK_ESCAPE);
        },
    });
    EXPECT_EQ(Run(), kCancelResult);
    EXPECT_EQ(moving.left - start.left, 16);
    EXPECT_EQ(moving.top - start.top, 8);
    EXPECT_EQ(moving.right - moving.left, start.right - start.left);
    EXPECT_EQ(kept.left, moving.left);
    EXPECT_EQ(kept.top, moving.top);
    EXPECT_EQ(putBack.left, kept.left);
    EXPECT_EQ(putBack.top, kept.top);
    EXPECT_EQ(commands_, (std::vector<WPARAM>{SC_KEYMENU, SC_MOVE, SC_KEYMENU, SC_MOVE}));
    EXPECT_STREQ(field, "") << "a key of the move reached the focused field";
}

// The pointer may take over a keyboard move: the dialog follows it, and a press ends the move
// where it is.
TEST_F(SystemMenu, ThePointerMayFinishAKeyboardMove) {
    RECT start{}, end{};
    Steps({
        [&] {
            start = WindowRectOf(rec_.dlg);
            MoveTo(300, 300);
            Key(VK_SPACE, plat::kModAlt);
        },
        [&] { Type("m"); },
        [&] {
            Key(VK_RIGHT);
            MoveTo(300, 300);
            MoveTo(330, 290);
            Press(330, 290);
            Release(330, 290, 1);
        },
        [&] {
            end = WindowRectOf(rec_.dlg);
            Key(VK_ESCAPE);
        },
    });
    EXPECT_EQ(Run(), kCancelResult);
    EXPECT_EQ(end.left - start.left, 8 + 30);
    EXPECT_EQ(end.top - start.top, -10);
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
            // Items from the top: Move, Size, then Close.
            int itemHeight = (popup.bottom - popup.top - 2 - 8) / 4;
            MoveTo(popup.left + 20, popup.top + 1 + 2 * itemHeight + itemHeight / 2);
            Click(popup.left + 20, popup.top + 1 + 2 * itemHeight + itemHeight / 2);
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
