// The single-line edit: typing and notifications, password masking, the length and width
// limits, selection and deletion by keys and mouse, the caret and focus, disabled fields.
#include "tests/platform/user/controls/controls_fixture.h"

namespace controls_test {
namespace {

// Drives real edit windows through the fixture's keyboard and mouse helpers, then judges them from
// three sides: the text and selection they report, the notifications logged by the parent, and the
// pixels on screen. A test usually creates a field, gives it the focus, clears the log so that
// earlier notifications do not count, types, and compares. Pixel checks need a Pump first so that
// pending painting is done, and often move the focus to the parent so that no caret disturbs the
// picture. Beep counts and the log add up over a test until something resets them.
class EditTest : public ControlsTest {
protected:
    // The saver's password field: 80 x 14 dialog units with the dialog font.
    HWND PasswordField(int x = 20, int y = 20) {
        // The size follows from the 6 x 13 dialog font: 80 * 6 / 4 = 120 wide and 14 * 13 / 8 = 22
        // high, the fraction dropped.
        return Make("edit", "", ES_LEFT | ES_PASSWORD | WS_BORDER | WS_TABSTOP, x, y, 120, 22, 107);
    }
    static std::string Text(HWND e) {
        std::string buf(32767, '\0');  // the most a 16-bit size can ask for
        // GetWindowText returns the number of characters without the terminator, so the resize
        // cuts the buffer to the text itself and comparisons with literals work.
        buf.resize(static_cast<size_t>(GetWindowText(e, buf.data(), 32767)));
        return buf;
    }
    static std::pair<int, int> Sel(HWND e) {
        // The reply packs the start of the selection in the low word and its end in the high word;
        // equal values mean a bare caret.
        LRESULT r = SendMessage(e, EM_GETSEL, 0, 0);
        return {LOWORD(r), HIWORD(r)};
    }
    // Whether two controls of the same size look the same on screen.
    bool SameLook(HWND a, HWND b) const {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        // The size is taken from a alone, so b must be at least as large. The pixels come from the
        // screen, so both controls must be painted and uncovered.
        for (int y = 0; y < ra.bottom - ra.top; ++y)
            for (int x = 0; x < ra.right - ra.left; ++x)
                if (Px(ra.left + x, ra.top + y) != Px(rb.left + x, rb.top + y)) return false;
        return true;
    }
};

TEST_F(EditTest, TypingFillsTheBufferAndTellsTheParentOfEachChange) {
    HWND e = Make("edit", "", ES_LEFT | WS_BORDER | ES_AUTOHSCROLL, 20, 20, 120, 22, 101);
    SetFocus(e);
    // Taking the focus has already sent EN_SETFOCUS, which would otherwise head the list compared
    // below.
    Log().Clear();
    Type("ab\xC3\xA9");  // "abé": the é arrives as its Windows-1252 byte
    EXPECT_EQ(Text(e), "ab\xE9");
    EXPECT_EQ(GetWindowTextLength(e), 3);
    // One EN_UPDATE and EN_CHANGE pair per character: the two UTF-8 bytes of é count as a single
    // keystroke, so three pairs and not four.
    EXPECT_EQ(Notifications(e), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(Sel(e), std::make_pair(3, 3));

    Log().Clear();
    SetWindowText(e, "10");
    EXPECT_EQ(Text(e), "10");
    EXPECT_EQ(Notifications(e), (std::vector<WORD>{EN_UPDATE, EN_CHANGE})) << "setting the text is a change too";
}

TEST_F(EditTest, ControlCharactersAreLeftToTheDialog) {
    HWND e = Make("edit", "x", ES_LEFT | WS_BORDER, 20, 20, 120, 22, 101);
    SetFocus(e);
    Log().Clear();
    // Tab, return, escape, Ctrl+A and DEL as characters. Sent straight to the control, they test
    // its own filter and not the key translation.
    for (WPARAM c : {9, 13, 27, 1, 0x7F}) SendMessage(e, WM_CHAR, c, 1);
    Tap(VK_RETURN);
    Tap(VK_ESCAPE);
    EXPECT_EQ(Text(e), "x");
    EXPECT_TRUE(Notifications(e).empty());
    // Ignoring a control character is silent, unlike a character refused by a limit, which beeps.
    EXPECT_EQ(backend_->BeepCount(), 0);
}

TEST_F(EditTest, PasswordFieldShowsStarsAndKeepsTheRealText) {
    HWND a = PasswordField(20, 20);
    HWND b = PasswordField(20, 60);
    HWND plain = Make("edit", "", ES_LEFT | WS_BORDER, 20, 100, 120, 22, 109);
    SetFocus(a);
    Type("abcdef");
    SetFocus(b);
    Type("XYZ123");
    SetWindowText(plain, "abcdef");
    SetFocus(parent_);  // no caret in any of them
    Pump();
    EXPECT_EQ(Text(a), "abcdef");
    EXPECT_EQ(Text(b), "XYZ123");
    EXPECT_TRUE(SameLook(a, b)) << "six masked characters look alike whatever they are";
    EXPECT_FALSE(SameLook(a, plain));

    // A mask character of 0 turns masking off. The stored text was never altered, so the field
    // must now match the plain one pixel for pixel.
    SendMessage(a, EM_SETPASSWORDCHAR, 0, 0);
    Pump();
    EXPECT_TRUE(SameLook(a, plain)) << "without a mask character the text shows";
}

TEST_F(EditTest, TwentyStarsFitThePasswordField) {
    HWND e = PasswordField();
    // The limit is posted, not sent, so it waits in the queue and has to be handled before the
    // 21st character arrives.
    PostMessage(e, EM_LIMITTEXT, 20, 0);
    SetFocus(e);
    Type("abcdefghijklmnopqrstuvwxy");  // 25
    EXPECT_EQ(Text(e), "abcdefghijklmnopqrst");
    EXPECT_EQ(backend_->BeepCount(), 5) << "each refused character beeps";
    int maxText = 0;
    // Accepted characters log EN_UPDATE and EN_CHANGE as well, so the refusals are picked out by
    // code: 25 typed less 20 kept gives 5.
    for (WORD code : Notifications(e)) maxText += code == EN_MAXTEXT ? 1 : 0;
    EXPECT_EQ(maxText, 5);
    // Twenty stars, each a separate mark, all inside the field.
    SetFocus(parent_);
    Pump();
    RECT r;
    GetWindowRect(e, &r);
    int columnsWithInk = 0, lastInk = 0;
    // Scans one pixel column at a time, leaving out the outermost pixel on each side so that the
    // border is not taken for ink.
    for (int x = r.left + 1; x < r.right - 1; ++x)
        if (Count(x, r.top + 1, x + 1, r.bottom - 1, kBlack) > 0) {
            ++columnsWithInk;
            lastInk = x;
        }
    EXPECT_GT(columnsWithInk, 20);
    // The field spans 20 to 140, so the last star must end at column 135 or before.
    EXPECT_LT(lastInk, r.right - 4);
}

TEST_F(EditTest, LimitsOfLength) {
    HWND e = Make("edit", "", ES_LEFT | WS_BORDER | ES_AUTOHSCROLL, 20, 20, 120, 22, 101);
    SetWindowText(e, std::string(30000, 'a').c_str());
    // An empty selection at 30000 puts the caret behind the last character, so the next one would
    // be an insertion and not a replacement.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(30000, 30000));
    SendMessage(e, WM_CHAR, 'b', 1);
    EXPECT_EQ(GetWindowTextLength(e), 30000) << "the default limit";
    EXPECT_EQ(backend_->BeepCount(), 1);

    SendMessage(e, EM_LIMITTEXT, 0, 0);  // as long as the platform allows
    SendMessage(e, WM_CHAR, 'b', 1);
    EXPECT_EQ(GetWindowTextLength(e), 30001);

    SendMessage(e, EM_LIMITTEXT, 3, 0);
    SetWindowText(e, "longer than three");
    EXPECT_EQ(Text(e), "longer than three") << "the limit is for typing only";
    // A start of 0 with an end of -1 selects the whole text.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, -1));
    // The 17 characters already exceed the limit of 3, but the selection goes first: 17 - 17 + 1 =
    // 1, which is within it.
    SendMessage(e, WM_CHAR, 'z', 1);
    EXPECT_EQ(Text(e), "z") << "typing over a selection replaces it";
}

TEST_F(EditTest, WithoutAutoScrollTheTextStopsAtTheFieldsEdge) {
    // The refresh field: 17 x 12 dialog units.
    HWND narrow = Make("edit", "", ES_LEFT | WS_BORDER, 20, 20, 25, 19, 101);
    // Same size as the narrow field, which the comparison at the end relies on; ES_AUTOHSCROLL is
    // the one difference in style.
    HWND scrolling = Make("edit", "", ES_LEFT | WS_BORDER | ES_AUTOHSCROLL, 20, 60, 25, 19, 102);
    SetFocus(narrow);
    Type("1234567");
    EXPECT_EQ(Text(narrow), "123") << "three digits fit in 20 pixels";
    // Seven typed and three kept leaves four refusals. The count is cumulative, so the same 4
    // further down proves that the scrolling field refused nothing.
    EXPECT_EQ(backend_->BeepCount(), 4);
    SetFocus(scrolling);
    Type("1234567");
    EXPECT_EQ(Text(scrolling), "1234567");
    EXPECT_EQ(backend_->BeepCount(), 4);
    // Scrolled to keep the caret in view: the last digits show, the first do not.
    SetFocus(parent_);
    Pump();
    // Setting the text is not held to the width, so the narrow field can be given exactly the
    // digits the other should have scrolled to.
    SetWindowText(narrow, "567");
    Pump();
    EXPECT_TRUE(SameLook(narrow, scrolling));
}

TEST_F(EditTest, SelectionAndDeletionByKeys) {
    // Each case starts from "hello" with the given selection, taps the keys, then types. In the
    // first, two Shift+Left from 5 select 3 to 5, and X replaces "lo": "helX" with the caret at 4.
    struct Case {
        const char* name;
        int selFrom, selTo;
        std::vector<std::pair<uint16_t, uint16_t>> keys;  // vk, modifiers
        const char* typed;
        const char* text;
        // Reported as start and end in ascending order, whichever end moved: Shift+Home from 3
        // gives 0 and 3.
        std::pair<int, int> sel;
    } cases[] = {
        {"shift-left extends, typing replaces", 5, 5, {{VK_LEFT, plat::kModShift}, {VK_LEFT, plat::kModShift}}, "X",
         "helX", {4, 4}},
        {"home then shift-end selects all", 2, 2, {{VK_HOME, 0}, {VK_END, plat::kModShift}}, "", "hello", {0, 5}},
        {"delete removes the selection", 0, 5, {{VK_DELETE, 0}}, "", "", {0, 0}},
        {"backspace removes the selection", 1, 3, {{VK_BACK, 0}}, "", "hlo", {1, 1}},
        {"backspace removes the character before", 2, 2, {{VK_BACK, 0}}, "", "hllo", {1, 1}},
        {"delete removes the character after", 2, 2, {{VK_DELETE, 0}}, "", "helo", {2, 2}},
        {"left collapses to the start", 1, 4, {{VK_LEFT, 0}}, "", "hello", {1, 1}},
        {"right collapses to the end", 1, 4, {{VK_RIGHT, 0}}, "", "hello", {4, 4}},
        {"shift-home from the middle", 3, 3, {{VK_HOME, plat::kModShift}}, "", "hello", {0, 3}},
        {"left at the start stays", 0, 0, {{VK_LEFT, 0}, {VK_BACK, 0}}, "", "hello", {0, 0}},
        {"delete at the end does nothing", 5, 5, {{VK_DELETE, 0}}, "", "hello", {5, 5}},
        {"end then typing appends", 0, 0, {{VK_END, 0}}, "!", "hello!", {6, 6}},
    };
    HWND e = Make("edit", "", ES_LEFT | WS_BORDER | ES_AUTOHSCROLL, 20, 20, 120, 22, 101);
    SetFocus(e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowText(e, "hello");
        // Must come after the text is set, since the positions refer to the new text and whatever
        // the previous case left must not carry over.
        SendMessage(e, EM_SETSEL, 0, MAKELPARAM(c.selFrom, c.selTo));
        for (auto [vk, mods] : c.keys) Tap(vk, mods);
        Type(c.typed);
        EXPECT_EQ(Text(e), c.text);
        EXPECT_EQ(Sel(e), c.sel);
    }
}

TEST_F(EditTest, MouseSelectsByDraggingUnderCapture) {
    HWND e = Make("edit", "hello world", ES_LEFT | WS_BORDER | ES_AUTOHSCROLL, 20, 20, 120, 22, 101);
    POINT start = At(e, 1, 10);
    Press(start.x, start.y);
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(GetCapture(), e);
    EXPECT_EQ(Sel(e), std::make_pair(0, 0));
    // The pointer has left the window, so the move reaches the field through the capture alone.
    // Beyond the right edge the selection runs to the end of the 11 characters.
    MoveTo(start.x + 300, start.y + 40);  // far outside: still tracked
    EXPECT_EQ(Sel(e), std::make_pair(0, 11));
    Release(start.x + 300, start.y + 40);
    EXPECT_EQ(GetCapture(), 0);
    SendMessage(e, WM_CHAR, 'x', 1);
    EXPECT_EQ(Text(e), "x");

    // A click puts the caret at the nearest boundary; Shift+click extends from it.
    SetWindowText(e, "hello world");
    POINT pastTheEnd = At(e, 110, 10);
    Click(pastTheEnd.x, pastTheEnd.y);
    EXPECT_EQ(Sel(e), std::make_pair(11, 11));
    Key(VK_SHIFT, true, plat::kModShift);
    // The anchor stays at 11 from the previous click and the caret goes to 0, which is reported in
    // order as 0 and 11.
    Click(start.x, start.y);
    Key(VK_SHIFT, false);
    EXPECT_EQ(Sel(e), std::make_pair(0, 11));
}

TEST_F(EditTest, FocusNotifiesAndTheCaretBlinksOnlyWhileFocused) {
    HWND e = Make("edit", "", ES_LEFT | WS_BORDER, 20, 20, 120, 22, 101);
    HWND other = Make("button", "OK", BS_PUSHBUTTON, 20, 60, 60, 22, 1);
    Log().Clear();
    SetFocus(e);
    Pump();
    EXPECT_EQ(Notifications(e), std::vector<WORD>{EN_SETFOCUS});
    // The one live timer is the caret's; it must be gone again once the focus leaves, or it would
    // outlive its use.
    EXPECT_EQ(plat::user::LiveTimerCount(), 1u);
    // The caret: one pixel wide at the start of the text, the font's height, centred.
    POINT caret = At(e, 2, 10);
    EXPECT_EQ(Px(caret.x, caret.y), kBlack);
    EXPECT_EQ(Px(caret.x + 1, caret.y), kWhite);
    // The field is 22 high, less two border rows is 20; centring a 13-pixel font leaves (20 - 13)
    // / 2 = 3 rows above.
    const int top = (20 - 13) / 2;
    EXPECT_EQ(Count(caret.x, caret.y - 10, caret.x + 1, caret.y + 10, kBlack), 13);
    EXPECT_EQ(Px(caret.x, At(e, 2, top).y), kBlack);
    // One blink phase lasts 530 ms, so two waits bring the caret back to where it started.
    Wait(530);
    EXPECT_EQ(Px(caret.x, caret.y), kWhite) << "blinked off";
    Wait(530);
    EXPECT_EQ(Px(caret.x, caret.y), kBlack) << "and on again";

    Log().Clear();
    SetFocus(other);
    Pump();
    EXPECT_EQ(Notifications(e), std::vector<WORD>{EN_KILLFOCUS});
    EXPECT_EQ(plat::user::LiveTimerCount(), 0u);
    EXPECT_EQ(Px(caret.x, caret.y), kWhite);
}

TEST_F(EditTest, DisabledFieldIgnoresInputAndGreysItsText) {
    HWND e = Make("edit", "abc", ES_LEFT | WS_BORDER, 20, 20, 120, 22, 101);
    Pump();
    const int inkBefore = CountIn(e, kBlack);
    EnableWindow(e, FALSE);
    Pump();
    // A drop is enough here, because black that is not text, such as the border, may stay.
    EXPECT_LT(CountIn(e, kBlack), inkBefore);
    EXPECT_GT(CountIn(e, kShadow), 0) << "grey text";
    // Sent directly, these messages bypass the focus, so the control itself has to refuse them.
    SendMessage(e, WM_CHAR, 'x', 1);
    SendMessage(e, WM_KEYDOWN, VK_DELETE, 1);
    POINT p = At(e, 5, 10);
    Click(p.x, p.y);
    EXPECT_EQ(Text(e), "abc");
    EXPECT_NE(GetFocus(), e);
    EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(EditTest, BorderAndColoursComeFromTheStyleAndTheParent) {
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    AnswerColors(yellow);
    HWND e = Make("edit", "", ES_LEFT | WS_BORDER, 20, 20, 120, 22, 101);
    Pump();
    EXPECT_EQ(Px(20, 20), kBlack);
    EXPECT_EQ(Px(20 + 119, 20 + 21), kBlack);
    EXPECT_EQ(Px(21, 21), RGB(255, 255, 0));
    bool asked = false;
    // The low word of lParam holds the control and the high word the kind of control that asks for
    // its colours.
    for (const Received& r : Log().messages)
        asked |= r.msg == WM_CTLCOLOR && LOWORD(r.lParam) == e && HIWORD(r.lParam) == CTLCOLOR_EDIT;
    EXPECT_TRUE(asked);
    // The answer that hands out the brush is removed and the window destroyed before the brush is
    // deleted, so no repaint can use a dead handle.
    Log().colors = nullptr;
    DestroyWindow(e);
    DeleteObject(yellow);
}

}  // namespace
}  // namespace controls_test
