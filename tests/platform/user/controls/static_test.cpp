// Statics: aligned and wrapped text with '&' underlines, icons named by their text,
// rectangles and frames, colours from the parent, and the pointer passing through.
#include "platform/core/handle_ranges.h"
#include "tests/platform/user/controls/controls_fixture.h"

namespace controls_test {
namespace {

// Checks statics mostly by where their ink falls. SetUp makes the parent answer colour requests
// with white, so anything that is not white counts as drawn, and InkOf reduces a control to a
// bounding box and a pixel count. Tests create a few variants, pump so that they are painted, and
// compare the boxes instead of fixed pictures. Where a test changes the background or the text, it
// measures again after another Pump.
class StaticTest : public ControlsTest {
protected:
    // The starting values are inside out, so the first pixel found sets all four edges. A blank
    // control keeps right and bottom at -1 and pixels at 0.
    struct Ink {
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, pixels = 0;
    };
    // Where a control's pixels differ from `background`, in the control's coordinates.
    Ink InkOf(HWND ctl, COLORREF background = kWhite) const {
        RECT r;
        GetWindowRect(ctl, &r);
        Ink ink;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                if (Px(x, y) == background) continue;
                ++ink.pixels;
                ink.left = std::min(ink.left, x - r.left);
                // Right and bottom are exclusive, hence the + 1: ink in columns 3 to 7 gives left
                // 3 and right 8, a width of 5.
                ink.right = std::max(ink.right, x - r.left + 1);
                ink.top = std::min(ink.top, y - r.top);
                ink.bottom = std::max(ink.bottom, y - r.top + 1);
            }
        return ink;
    }
    void SetUp() override {
        ControlsTest::SetUp();
        // The base set-up has to run first. The white answer then matches the default background
        // of InkOf.
        AnswerColors(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
};

TEST_F(StaticTest, TextIsAlignedByStyle) {
    HWND left = Make("static", "none", SS_LEFT, 20, 20, 100, 13, -1);
    HWND centre = Make("static", "none", SS_CENTER, 20, 40, 100, 13, -1);
    HWND right = Make("static", "none", SS_RIGHT, 20, 60, 100, 13, -1);
    Pump();
    Ink l = InkOf(left), c = InkOf(centre), r = InkOf(right);
    EXPECT_LE(l.left, 1);
    EXPECT_GE(r.right, 98);
    // 100 - c.right is the margin on the right. Two pixels of difference allow for rounding and
    // for blank columns within the letters.
    EXPECT_NEAR(c.left, 100 - c.right, 2);
    // Equal pixel counts show that alignment moves the text without clipping or changing it.
    EXPECT_EQ(l.pixels, c.pixels);
    EXPECT_EQ(l.pixels, r.pixels);
}

TEST_F(StaticTest, TextWrapsAtWordsAndBreaksAtNewlines) {
    HWND wrapped = Make("static", "one two three four", SS_LEFT, 20, 20, 35, 80, -1);
    HWND broken = Make("static", "Incorrect password;\n\nCheck", SS_LEFT, 100, 20, 200, 80, -1);
    HWND single = Make("static", "one two three four", SS_LEFT, 320, 20, 200, 80, -1);
    Pump();
    // A line is 13 pixels high, so ink below 26 has to belong to a third line.
    EXPECT_GT(InkOf(wrapped).bottom, 2 * 13) << "three lines or more";
    EXPECT_LE(InkOf(wrapped).right, 35);
    // "Check" is the third line. If the empty one collapsed, it would be the second and its ink
    // would end by 26.
    EXPECT_GT(InkOf(broken).bottom, 2 * 13) << "the empty line keeps its height";
    EXPECT_LE(InkOf(single).bottom, 13);
}

TEST_F(StaticTest, AmpersandUnderlinesUnlessNoPrefix) {
    HWND bare = Make("static", "Old", SS_LEFT, 20, 20, 80, 14, -1);
    HWND marked = Make("static", "&Old", SS_LEFT, 20, 40, 80, 14, -1);
    // With SS_NOPREFIX the '&' is drawn like any other character, which pushes the right edge out.
    HWND literal = Make("static", "&Old", SS_LEFT | SS_NOPREFIX, 20, 60, 80, 14, -1);
    Pump();
    Ink b = InkOf(bare), m = InkOf(marked), l = InkOf(literal);
    EXPECT_GT(m.pixels, b.pixels);
    EXPECT_GT(m.bottom, b.bottom) << "the underline runs below the letters";
    EXPECT_EQ(m.right, b.right) << "the '&' itself takes no room";
    EXPECT_GT(l.right, b.right + 4) << "shown as a character";
}

TEST_F(StaticTest, IconStaticLoadsItsIconAndTakesItsSize) {
    // Created with no size at all, so the 32 x 32 measured below can come only from the icon.
    HWND icon = CreateWindow("static", "#100", WS_CHILD | WS_VISIBLE | SS_ICON, 20, 20, 0, 0, parent_,
                             static_cast<HMENU>(-1), plat::ranges::kInstanceHandle, nullptr);
    ASSERT_NE(icon, 0);
    RECT r;
    GetClientRect(icon, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 32);
    HICON loaded = static_cast<HICON>(SendMessage(icon, STM_GETICON, 0, 0));
    EXPECT_NE(loaded, 0);
    Pump();
    EXPECT_GT(InkOf(icon).pixels, 100);

    // The prompt's icon static starts empty at 48 x 52 and gets the system's icon later.
    HWND empty = Make("static", "", SS_ICON, 100, 20, 48, 52, 108);
    EXPECT_EQ(SendMessage(empty, STM_GETICON, 0, 0), 0);
    HICON exclamation = LoadIcon(0, IDI_EXCLAMATION);
    // STM_SETICON returns the icon it replaces: 0 for the empty static, then the exclamation icon
    // on the second call.
    EXPECT_EQ(SendMessage(empty, STM_SETICON, exclamation, 0), 0);
    EXPECT_EQ(static_cast<HICON>(SendMessage(empty, STM_SETICON, loaded, 0)), exclamation) << "the old icon back";
    GetClientRect(empty, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 32);
}

TEST_F(StaticTest, RectanglesAndFrames) {
    HWND frame = Make("static", "", SS_BLACKFRAME, 20, 20, 46, 21, -1);
    HWND rect = Make("static", "", SS_BLACKRECT, 100, 20, 10, 10, -1);
    Pump();
    // The top and bottom rows have 46 pixels each and the sides 21 - 2 = 19, so the corners are
    // not counted twice: 130 in all.
    EXPECT_EQ(InkOf(frame).pixels, 2 * 46 + 2 * 19) << "one pixel of frame; the inside left to the parent";
    EXPECT_EQ(Px(20, 20), kBlack);
    EXPECT_EQ(Px(20 + 45, 20 + 20), kBlack);
    EXPECT_EQ(CountIn(rect, kBlack), 100);
}

TEST_F(StaticTest, ColoursComeFromTheParentAndDisabledTextIsGrey) {
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    // Replaces the white answer from SetUp, so the background is now grey.
    AnswerColors(grey);
    HWND s = Make("static", "Password:", SS_LEFT, 20, 20, 80, 14, 103);
    Pump();
    // The control's last pixel, at the bottom right, lies away from the text and so shows the bare
    // background.
    EXPECT_EQ(Px(20 + 79, 20 + 13), kFace) << "filled with the parent's brush";
    EXPECT_GT(CountIn(s, kBlack), 20);
    bool asked = false;
    for (const Received& r : Log().messages)
        asked |= r.msg == WM_CTLCOLOR && LOWORD(r.lParam) == s && HIWORD(r.lParam) == CTLCOLOR_STATIC;
    EXPECT_TRUE(asked);
    EnableWindow(s, FALSE);
    Pump();
    // A static without a frame has no black but its text, so the count must fall to zero.
    EXPECT_EQ(CountIn(s, kBlack), 0);
    EXPECT_GT(CountIn(s, kShadow), 20);
    DestroyWindow(s);
    // The window is gone and the answer withdrawn before the brush they used is deleted.
    Log().colors = nullptr;
    DeleteObject(grey);
}

TEST_F(StaticTest, TakesNoInputAndLetsThePointerThrough) {
    HWND button = Make("button", "OK", BS_PUSHBUTTON, 20, 20, 60, 22, 1);
    HWND label = Make("static", "over the button", SS_LEFT, 10, 10, 100, 40, -1);
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // The point (40, 30) lies inside both: the button spans 20 to 80 by 20 to 42, the label 10 to
    // 110 by 10 to 50. The click must still reach the button.
    Click(40, 30);
    EXPECT_EQ(Notifications(button), std::vector<WORD>{BN_CLICKED});
    POINT p{40, 30};
    EXPECT_EQ(WindowFromPoint(p), button);
}

TEST_F(StaticTest, SetTextRepaints) {
    HWND s = Make("static", "10", SS_LEFT, 20, 20, 80, 14, -1);
    Pump();
    Ink before = InkOf(s);
    SetWindowText(s, "1000");
    Pump();
    // The text is left-aligned, so two more digits show as ink further to the right. Without a
    // repaint the edge would stay where it was.
    EXPECT_GT(InkOf(s).right, before.right + 6);
}

}  // namespace
}  // namespace controls_test
