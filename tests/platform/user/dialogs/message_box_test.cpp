// MessageBox: sized to its text and centred, its buttons and what each way of ending it
// returns, its icon, and its own code for the message-filter hook.

#include <string>

#include "tests/platform/user/dialogs/dialog_fixture.h"

namespace dialog_test {
namespace {

// Runs MessageBox from start to finish with scripted input and checks how the box looks and what
// it returns. The call blocks until the box ends, so Show queues two steps first: one measures the
// open box into a Seen, the next ends it. The tests then compare the returned button and the Seen
// against a 640 by 480 screen or an owner window.
constexpr int16_t kTextId = -1;
constexpr int16_t kIconId = 20;

class MessageBoxTest : public DialogTest {
protected:
    // The defaults make a skipped measuring step show up: ownerEnabled starts TRUE, so expecting
    // it FALSE holds only if the owner was really looked at while the box was open.
    struct Seen {
        RECT window{}, text{}, ok{};
        HWND box = 0;
        HICON icon = 0;
        bool hasIcon = false;
        BOOL ownerEnabled = TRUE;
    };

    // Shows a box, notes how it looks, then presses `keys` (or clicks a button).
    int16_t Show(HWND owner, const char* text, UINT type, Seen& seen, std::function<void()> finish) {
        // Measuring and finishing are separate steps so that finish can already rely on seen.ok.
        // The lambdas capture by reference, which holds because MessageBox runs them before Show
        // returns.
        Steps({[&] {
                   seen.box = GetActiveWindow();
                   seen.window = WindowRectOf(seen.box);
                   seen.text = WindowRectOf(GetDlgItem(seen.box, kTextId));
                   seen.ok = WindowRectOf(GetDlgItem(seen.box, IDOK));
                   HWND icon = GetDlgItem(seen.box, kIconId);
                   seen.hasIcon = icon != 0;
                   // A box without an icon has no such control, so the handle then stays 0.
                   if (icon) seen.icon = static_cast<HICON>(SendMessage(icon, STM_GETICON, 0, 0));
                   if (owner) seen.ownerEnabled = IsWindowEnabled(owner);
               },
               [&] { finish(); }});
        return MessageBox(owner, text, "Caption", type);
    }
};

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

TEST_F(MessageBoxTest, SizedToItsTextAndCentredOnTheScreen) {
    std::string paragraph;
    // 40 times 11 characters gives 440, far too many for one line.
    for (int i = 0; i < 40; ++i) paragraph += "many words ";
    Seen shortBox, longBox, linesBox;
    EXPECT_EQ(Show(0, "Hi", MB_OK, shortBox, [&] { Key(VK_RETURN); }), IDOK);
    EXPECT_EQ(Show(0, paragraph.c_str(), MB_OK, longBox, [&] { Key(VK_RETURN); }), IDOK);
    EXPECT_EQ(Show(0, "one\ntwo\n\nfour", MB_OK, linesBox, [&] { Key(VK_RETURN); }), IDOK);

    // "Hi" takes a single line, so the height of its text serves as the unit for the other two
    // boxes.
    int lineHeight = Height(shortBox.text);
    EXPECT_GT(lineHeight, 8);
    // A long paragraph wraps at about two thirds of the screen's width.
    EXPECT_LE(Width(longBox.window), 640 * 2 / 3 + 8);
    // With the check above, widths from 321 to 434 pass: 640 * 2 / 3 is 426 in integers, plus 8.
    EXPECT_GT(Width(longBox.window), 640 / 2);
    EXPECT_GE(Height(longBox.text), 4 * lineHeight);
    EXPECT_EQ(Height(linesBox.text), 4 * lineHeight) << "line breaks and the empty line";
    // Subtracting 1 lets the two widths be equal.
    EXPECT_GT(Width(linesBox.window), Width(shortBox.window) - 1);
    for (const Seen* s : {&shortBox, &longBox, &linesBox}) {
        // The tolerance of 1 absorbs the halving of an odd width or height.
        EXPECT_NEAR((s->window.left + s->window.right) / 2, 320, 1);
        EXPECT_NEAR((s->window.top + s->window.bottom) / 2, 240, 1);
        // The text sits above the OK button, which is centred.
        EXPECT_LE(s->text.bottom, s->ok.top);
        EXPECT_NEAR((s->ok.left + s->ok.right) / 2, (s->window.left + s->window.right) / 2, 1);
        EXPECT_FALSE(s->hasIcon);
    }
    EXPECT_EQ(plat::user::LiveWindowCount(), 0u);
}

TEST_F(MessageBoxTest, CentredOverItsOwnerWhichWaitsDisabled) {
    HWND owner = PlainWindow("owner", WS_POPUP | WS_VISIBLE, 20, 30, 300, 200);
    Seen seen;
    EXPECT_EQ(Show(owner, "Over the owner", MB_OK | MB_ICONHAND, seen, [&] { Key(VK_RETURN); }), IDOK);
    // The owner's centre is 20 + 300 / 2 = 170 across and 30 + 200 / 2 = 130 down.
    EXPECT_NEAR((seen.window.left + seen.window.right) / 2, 170, 1);
    EXPECT_NEAR((seen.window.top + seen.window.bottom) / 2, 130, 1);
    EXPECT_FALSE(seen.ownerEnabled);
    // Read after the box has gone, unlike seen.ownerEnabled, which was taken while it was up.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_EQ(seen.icon, LoadIcon(0, IDI_HAND));
}

// A box wider than the room beside a small owner near an edge of the screen wraps its text
// more narrowly, so that it still sits centred over the owner instead of against the edge.
TEST_F(MessageBoxTest, StaysCentredOverASmallOwnerNearAnEdge) {
    const char* text = "The values for New Password and Retype New Password do not match.\n\nTry again.";
    // The left edges are 16 and 355, leaving 16 pixels on the near side. Centred on 16 + 134 =
    // 150, a box wider than about 300 would cross the screen's edge.
    for (int left : {16, 640 - 16 - 269}) {
        HWND owner = PlainWindow("owner", WS_POPUP | WS_VISIBLE, left, 60, 269, 155);
        Seen seen;
        EXPECT_EQ(Show(owner, text, MB_OK | MB_ICONHAND, seen, [&] { Key(VK_RETURN); }), IDOK);
        EXPECT_NEAR((seen.window.left + seen.window.right) / 2, left + 269 / 2, 1) << left;
        EXPECT_NEAR((seen.window.top + seen.window.bottom) / 2, 60 + 155 / 2, 1) << left;
        EXPECT_GE(seen.window.left, 0);
        EXPECT_LE(seen.window.right, 640);
        EXPECT_LE(seen.text.right, seen.window.right);
        DestroyWindow(owner);
    }
}

TEST_F(MessageBoxTest, EachWayOfEndingItReturnsItsButton) {
    // Esc gives IDOK when OK is the only button, but IDCANCEL once there is a Cancel.
    struct Case {
        const char* what;
        UINT type;
        std::function<void(const RECT& ok)> finish;
        int16_t result;
    } cases[] = {
        {"Enter in OK", MB_OK, [&](const RECT&) { Key(VK_RETURN); }, IDOK},
        {"Esc in OK", MB_OK, [&](const RECT&) { Key(VK_ESCAPE); }, IDOK},
        {"Enter in OK/Cancel", MB_OKCANCEL, [&](const RECT&) { Key(VK_RETURN); }, IDOK},
        {"Esc in OK/Cancel", MB_OKCANCEL, [&](const RECT&) { Key(VK_ESCAPE); }, IDCANCEL},
        {"Tab to Cancel, Enter", MB_OKCANCEL | MB_ICONQUESTION,
         [&](const RECT&) {
             Key(VK_TAB);
             Key(VK_RETURN);
         },
         IDCANCEL},
        {"Close from the system menu", MB_OKCANCEL,
         [&](const RECT&) { PostMessage(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"a click on OK", MB_OKCANCEL | MB_ICONEXCLAMATION,
         [&](const RECT& ok) { Click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2); }, IDOK},
    };
    for (const Case& c : cases) {
        Seen seen;
        // seen.ok is read when the second step runs; before that it is still empty.
        EXPECT_EQ(Show(0, "Which one?", c.type, seen, [&] { c.finish(seen.ok); }), c.result) << c.what;
    }
}

std::vector<int16_t> g_codes;
// Returning 0 lets the message through; a nonzero value would swallow the Enter that ends the box.
LRESULT CALLBACK CodeHook(int16_t code, WPARAM, LPARAM) {
    g_codes.push_back(code);
    return 0;
}

TEST_F(MessageBoxTest, HookSeesTheMessageBoxCodeAndItBeeps) {
    g_codes.clear();
    SetWindowsHook(WH_MSGFILTER, CodeHook);
    int beeps = backend_->BeepCount();
    Seen seen;
    EXPECT_EQ(Show(0, "Careful", MB_OK | MB_ICONASTERISK, seen, [&] { Key(VK_RETURN); }), IDOK);
    // Unhooked before the ASSERT, which leaves the test at once on failure and would otherwise
    // keep the hook installed.
    UnhookWindowsHook(WH_MSGFILTER, CodeHook);
    // With no codes recorded, the loop below would pass without checking anything.
    ASSERT_FALSE(g_codes.empty());
    for (int16_t code : g_codes) EXPECT_EQ(code, MSGF_MESSAGEBOX);
    EXPECT_EQ(backend_->BeepCount(), beeps + 1);
    EXPECT_EQ(seen.icon, LoadIcon(0, IDI_ASTERISK));
}

}  // namespace
}  // namespace dialog_test
