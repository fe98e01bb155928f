// Buttons: clicks by mouse and Space, check boxes, group boxes, owner-drawn buttons, the
// dialog codes, and the classic frame of push buttons on screen.
#include "tests/platform/user/controls/controls_fixture.h"

namespace controls_test {
namespace {

using ButtonTest = ControlsTest;

// The parent is a borderless popup at 0,0, so its client coordinates are also screen coordinates.
// The same numbers place a control, aim the mouse and read pixels. This button covers x 40 to 99
// and y 30 to 51.
constexpr int kX = 40, kY = 30, kW = 60, kH = 22;

// Press and Release each script a move and a button event and pump the message loop, so the
// parent's log is up to date when they return.
TEST_F(ButtonTest, ClickOnReleaseInsideSendsClickedWithIdAndHandle) {
    HWND b = Make("button", "OK", BS_PUSHBUTTON, kX, kY, kW, kH, 7);
    Press(kX + 10, kY + 10);
    EXPECT_TRUE(Notifications(b).empty()) << "nothing before the release";
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(GetFocus(), b) << "a press takes the focus";
    Release(kX + 12, kY + 12);
    // An assertion, because the next line reads the last logged message. That entry can be of any
    // kind, so the click must come after any WM_CTLCOLOR the repaint sends.
    ASSERT_EQ(Notifications(b), std::vector<WORD>{BN_CLICKED});
    EXPECT_EQ(Log().messages.back().wParam, 7);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ButtonTest, ReleaseOutsideCancelsAndComingBackInClicks) {
    HWND b = Make("button", "OK", BS_PUSHBUTTON, kX, kY, kW, kH, 7);
    Press(kX + 10, kY + 10);
    // The tested bit is set while the button is held down with the pointer over it, and clear when
    // it is drawn up.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004, 0x0004);
    // x is 120 here, past the right edge at 100. The button still hears of the move because the
    // press gave it the capture.
    MoveTo(kX + kW + 20, kY + 10);
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004, 0) << "drawn up while the pointer is outside";
    Release(kX + kW + 20, kY + 10);
    EXPECT_TRUE(Notifications(b).empty());

    // The log is not cleared between the two rounds, so the single BN_CLICKED at the end also
    // shows that the cancelled press sent nothing later.
    Press(kX + 10, kY + 10);
    MoveTo(kX + kW + 20, kY + 10);
    MoveTo(kX + 5, kY + 5);
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004, 0x0004);
    Release(kX + 5, kY + 5);
    EXPECT_EQ(Notifications(b), std::vector<WORD>{BN_CLICKED});
}

TEST_F(ButtonTest, SpaceClicksOnReleaseAndIgnoresAutoRepeat) {
    HWND b = Make("button", "OK", BS_PUSHBUTTON, kX, kY, kW, kH, 7);
    // Scripted keys go to the window with the focus, and creating the button does not give it
    // that.
    SetFocus(b);
    Key(VK_SPACE, true);
    // Built by hand because Key() has no way to mark an event as a repeat. The repeat must neither
    // click nor let the button up.
    plat::Event repeat;
    repeat.type = plat::EventType::KeyDown;
    repeat.vk = VK_SPACE;
    repeat.repeat = true;
    Script(repeat);
    EXPECT_TRUE(Notifications(b).empty());
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004, 0x0004);
    Key(VK_SPACE, false);
    EXPECT_EQ(Notifications(b), std::vector<WORD>{BN_CLICKED});
}

TEST_F(ButtonTest, CheckBoxesByStyle) {
    struct Case {
        DWORD style;
        // Expected BM_GETCHECK results, starting from an unchecked box. BS_AUTO3STATE steps from 0
        // to 1 to 2, while BS_CHECKBOX stays at 0.
        UINT afterOneClick, afterTwoClicks;
    } cases[] = {
        {BS_AUTOCHECKBOX, BST_CHECKED, BST_UNCHECKED},
        {BS_CHECKBOX, BST_UNCHECKED, BST_UNCHECKED},  // the parent decides
        {BS_AUTO3STATE, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Notifications() filters by handle, so old entries would be counted again if a new box
        // got the handle of a destroyed one.
        Log().Clear();
        HWND box = Make("button", "&Password Protected", c.style, kX, kY, 120, 16, 108);
        Click(kX + 5, kY + 8);
        EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), c.afterOneClick);
        Click(kX + 60, kY + 8);  // on the text counts too
        EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), c.afterTwoClicks);
        // BS_CHECKBOX sends its clicks too, although its mark never moves. They are the parent's
        // cue to set the check itself.
        EXPECT_EQ(Notifications(box), (std::vector<WORD>{BN_CLICKED, BN_CLICKED}));
        DestroyWindow(box);
    }
}

TEST_F(ButtonTest, CheckStateIsChangedBeforeTheParentHearsOfTheClick) {
    HWND box = Make("button", "x", BS_AUTOCHECKBOX, kX, kY, 100, 16, 5);
    // No check state is -1, so the test also fails if the callback never runs.
    LRESULT seen = -1;
    // Runs inside ParentProc, while the button is still waiting for its WM_COMMAND to return, so
    // it sees the state exactly as the parent would at that moment.
    Log().onMessage = [&](const Received& r) {
        if (r.msg == WM_COMMAND) seen = SendMessage(box, BM_GETCHECK, 0, 0);
    };
    Click(kX + 5, kY + 8);
    EXPECT_EQ(seen, BST_CHECKED);
    // The log is static and outlives this test body, while the callback holds references to its
    // locals.
    Log().onMessage = nullptr;
}

TEST_F(ButtonTest, SetCheckRedrawsTheMark) {
    // The handle is not needed, as the calls below find the box by its id, 5. The box is destroyed
    // with the parent in TearDown.
    Make("button", "Check", BS_AUTOCHECKBOX, kX, kY, 100, 16, 5);
    Pump();
    // The square is 12 pixels, centred on the control's height.
    const int boxTop = kY + (16 - 12) / 2;
    // boxTop is 30 + 2 = 32, so this counts x 41 to 50 and y 33 to 42, the inside of the square
    // without its border. The far bounds are exclusive.
    EXPECT_EQ(Count(kX + 1, boxTop + 1, kX + 11, boxTop + 11, kBlack), 0);
    CheckDlgButton(parent_, 5, BST_CHECKED);
    Pump();
    EXPECT_EQ(IsDlgButtonChecked(parent_, 5), BST_CHECKED);
    // The X: both diagonals of the 10x10 inside.
    EXPECT_EQ(Count(kX + 1, boxTop + 1, kX + 11, boxTop + 11, kBlack), 20);
    // Both ends of the top row are black and the pixel beside the first is white, so the strokes
    // are one pixel thick. On an even side of 10 the diagonals share no pixel, which gives the
    // full 20.
    EXPECT_EQ(Px(kX + 1, boxTop + 1), kBlack);
    EXPECT_EQ(Px(kX + 10, boxTop + 1), kBlack);
    EXPECT_EQ(Px(kX + 2, boxTop + 1), kWhite);
}

TEST_F(ButtonTest, DisabledButtonsIgnoreMouseAndKeysAndGreyTheirText) {
    HWND b = Make("button", "Cancel", BS_PUSHBUTTON, kX, kY, kW, kH, 2);
    HWND box = Make("button", "Check", BS_AUTOCHECKBOX, kX, kY + 40, 100, 16, 3);
    Pump();
    EXPECT_GT(CountIn(b, kBlack), 0);
    EXPECT_EQ(CountIn(b, kShadow) > 0, true);
    int blackBefore = CountIn(b, kBlack);

    EnableWindow(b, FALSE);
    EnableWindow(box, FALSE);
    Pump();
    // The caption turned grey: fewer black pixels, the frame alone.
    EXPECT_LT(CountIn(b, kBlack), blackBefore);
    Click(kX + 10, kY + 10);
    Click(kX + 5, kY + 48);
    // Sent straight to the button, since scripted keys would go to whichever window has the focus.
    SendMessage(b, WM_KEYDOWN, VK_SPACE, 1);
    SendMessage(b, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001u));
    EXPECT_TRUE(Notifications(b).empty());
    EXPECT_TRUE(Notifications(box).empty());
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_NE(GetFocus(), b);
}

TEST_F(ButtonTest, DialogCodesAndSetStyle) {
    struct Case {
        DWORD style;
        LRESULT code;
    } cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON}, {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
        {BS_CHECKBOX, DLGC_BUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
        {BS_OWNERDRAW, DLGC_BUTTON},
    };
    for (const Case& c : cases) {
        HWND b = Make("button", "x", c.style, kX, kY, kW, kH, 1);
        EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code) << c.style;
        DestroyWindow(b);
    }
    HWND b = Make("button", "OK", BS_PUSHBUTTON, kX, kY, kW, kH, 1);
    // Only the button style is passed, so the handler has to merge it into the window's style.
    // Overwriting the whole style would lose WS_CHILD and WS_VISIBLE.
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE) << "other bits kept";
}

// The push-button frame, pixel by pixel at the top-left and bottom-right corners.
TEST_F(ButtonTest, PushButtonFrames) {
    // Green appears in no part of the frame or the parent's white background, so a green corner
    // can only come from the brush the parent returned.
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    AnswerColors(green);
    struct Case {
        const char* name;
        DWORD style;
        bool pushed;
        COLORREF at11, at22, inner1, inner2;  // (1,1), (2,2); (w-2,h-2), (w-3,h-3)
    } cases[] = {
        {"plain", BS_PUSHBUTTON, false, kWhite, kFace, kShadow, kShadow},
        {"default", BS_DEFPUSHBUTTON, false, kBlack, kWhite, kBlack, kShadow},
        {"pushed", BS_PUSHBUTTON, true, kShadow, kFace, kFace, kFace},
    };
    // The default frame is the plain one with an extra black ring: the white edge moves from (1,1)
    // to (2,2), and shadow is left only at (w-3,h-3). Pushed, the top-left edge turns to shadow
    // and the bottom-right edge disappears.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = Make("button", "", c.style, kX, kY, kW, kH, 1);
        // Pushes the button by message, so no capture, focus or click is involved.
        if (c.pushed) SendMessage(b, BM_SETSTATE, TRUE, 0);
        Pump();
        // Rounded off: the corner pixels show the parent's brush, the frame starts next to them.
        EXPECT_EQ(Px(kX, kY), RGB(0, 128, 0));
        EXPECT_EQ(Px(kX + kW - 1, kY + kH - 1), RGB(0, 128, 0));
        EXPECT_EQ(Px(kX + 1, kY), kBlack);
        EXPECT_EQ(Px(kX, kY + 1), kBlack);
        EXPECT_EQ(Px(kX + 1, kY + 1), c.at11);
        EXPECT_EQ(Px(kX + 2, kY + 2), c.at22);
        EXPECT_EQ(Px(kX + kW - 2, kY + kH - 2), c.inner1);
        EXPECT_EQ(Px(kX + kW - 3, kY + kH - 3), c.inner2);
        DestroyWindow(b);
        Pump();
    }
    // The answer must go before the brush does, or a later WM_CTLCOLOR would return a deleted
    // handle. TearDown compares the count of live GDI objects, so the brush cannot be left behind
    // either.
    Log().colors = nullptr;
    DeleteObject(green);
}

TEST_F(ButtonTest, FocusShowsADottedRectangleAroundTheCaption) {
    HWND a = Make("button", "OK", BS_PUSHBUTTON, kX, kY, kW, kH, 1);
    Pump();
    const int unfocused = CountIn(a, kBlack);
    SetFocus(a);
    Pump();
    // Every other pixel of a rectangle a pixel or two around the 13-pixel-high caption.
    const int dots = CountIn(a, kBlack) - unfocused;
    // A range, because the number of dots depends on how wide the font draws the caption.
    EXPECT_GE(dots, 20);
    EXPECT_LE(dots, 40);
    SetFocus(parent_);
    Pump();
    // An exact match: losing the focus must not leave a single dot behind.
    EXPECT_EQ(CountIn(a, kBlack), unfocused);
}

TEST_F(ButtonTest, MnemonicIsUnderlined) {
    HWND plain = Make("button", "Help", BS_PUSHBUTTON, kX, kY, kW, kH, 1);
    HWND marked = Make("button", "&Help", BS_PUSHBUTTON, kX, kY + 40, kW, kH, 2);
    Pump();
    // Same caption, so the only difference in black pixels is the underline under the H.
    int extra = CountIn(marked, kBlack) - CountIn(plain, kBlack);
    EXPECT_GE(extra, 4);
    EXPECT_LE(extra, 10);
}

TEST_F(ButtonTest, GroupBoxFramesWithoutTakingClicksOrFocus) {
    HWND inner = Make("button", "Inside", BS_PUSHBUTTON, 60, 60, kW, kH, 9);
    // Made after the button, so it lies over it; the pointer must still reach the button.
    HWND group = Make("button", "Count", BS_GROUPBOX, 40, 40, 200, 80, 10);
    Pump();
    // This point lies in both windows: the button covers 60 to 119 by 60 to 81, the group box 40
    // to 239 by 40 to 119.
    Click(70, 70);
    EXPECT_EQ(Notifications(inner), std::vector<WORD>{BN_CLICKED});
    Click(45, 100);  // on the group box alone
    EXPECT_TRUE(Notifications(group).empty());
    EXPECT_NE(GetFocus(), group);
    // The frame: left edge black below the caption line, caption text on the top edge.
    EXPECT_EQ(Px(40, 100), kBlack);
    EXPECT_EQ(Px(40 + 199, 100), kBlack);
    EXPECT_EQ(Px(100, 40 + 79), kBlack);
    EXPECT_GT(Count(40 + 8, 40, 40 + 40, 40 + 13, kBlack), 10) << "caption";
    // The interior is the parent's: nothing painted over the button inside.
    EXPECT_EQ(Px(61, 61), kWhite);
}

TEST_F(ButtonTest, OwnerDrawnButtonFillsWithTheParentsBrushThenAsksTheParentToDraw) {
    HBRUSH swatch = CreateSolidBrush(RGB(200, 0, 100));
    AnswerColors(swatch);
    HWND b = Make("button", "", BS_OWNERDRAW, kX, kY, 45, 17, 302);
    Pump();
    // ParentProc only records WM_DRAWITEM and draws nothing, so the button's own fill stays
    // visible on all 765 pixels.
    EXPECT_EQ(CountIn(b, RGB(200, 0, 100)), 45 * 17);
    ASSERT_FALSE(Log().drawItems.empty());
    // Refers into the log's vector, which may move when another item is added. It is read only
    // before the press below causes a redraw.
    const DRAWITEMSTRUCT& d = Log().drawItems.back();
    EXPECT_EQ(d.CtlType, ODT_BUTTON);
    EXPECT_EQ(d.CtlID, 302);
    EXPECT_EQ(d.hwndItem, b);
    EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(d.rcItem.right, 45);
    EXPECT_EQ(d.rcItem.bottom, 17);
    bool askedForButtonColours = false;
    for (const Received& r : Log().messages)
        if (r.msg == WM_CTLCOLOR && LOWORD(r.lParam) == b) askedForButtonColours |= HIWORD(r.lParam) == CTLCOLOR_BTN;
    EXPECT_TRUE(askedForButtonColours);

    // Press and release each make the button ask for drawing again, so the newest item carries the
    // current state.
    Press(kX + 5, kY + 5);
    EXPECT_TRUE(Log().drawItems.back().itemState & ODS_SELECTED);
    Release(kX + 5, kY + 5);
    EXPECT_FALSE(Log().drawItems.back().itemState & ODS_SELECTED);
    EXPECT_EQ(Notifications(b), std::vector<WORD>{BN_CLICKED});
    Log().colors = nullptr;
    DestroyWindow(b);
    DeleteObject(swatch);
}

TEST_F(ButtonTest, FontComesFromSetFont) {
    HWND b = Make("button", "OK", BS_PUSHBUTTON, kX, kY, kW, kH, 1);
    // Until WM_SETFONT arrives the button reports 0, not the handle of a default font.
    EXPECT_EQ(SendMessage(b, WM_GETFONT, 0, 0), 0);
    HFONT big = CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
    ASSERT_NE(big, 0);
    Pump();
    int before = CountIn(b, kBlack);
    SendMessage(b, WM_SETFONT, big, TRUE);
    Pump();
    EXPECT_EQ(static_cast<HFONT>(SendMessage(b, WM_GETFONT, 0, 0)), big);
    EXPECT_GT(CountIn(b, kBlack), before + 20) << "the bigger, bold caption";
    // The button goes first because it still holds the font's handle.
    DestroyWindow(b);
    DeleteObject(big);
}

}  // namespace
}  // namespace controls_test
