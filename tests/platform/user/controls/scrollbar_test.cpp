// The scroll bar: arrow and page presses with their auto-repeat, thumb tracking, the keys,
// the message packing, and the position and range calls.
#include "tests/platform/user/controls/controls_fixture.h"

namespace controls_test {
namespace {

// The configuration dialog's count bar: 122 x 8 dialog units. With square 13-pixel arrows
// the thumb's frame starts at 12 and travels 146 pixels over the range.
constexpr int kX = 40, kY = 40, kW = 183, kH = 13;
constexpr int kThumbMin = 12, kTravel = 146;

using Codes = std::vector<std::pair<WORD, int16_t>>;

class ScrollBarTest : public ControlsTest {
protected:
    HWND Bar(DWORD style = SBS_HORZ | WS_TABSTOP) {
        HWND b = Make("scrollbar", "", style, kX, kY, kW, kH, 300);
        SetScrollRange(b, SB_CTL, 0, 100, FALSE);
        SetScrollPos(b, SB_CTL, 30, TRUE);
        Pump();
        return b;
    }
    static int ThumbAt(int pos) { return kThumbMin + (pos * kTravel + 50) / 100; }
    // The parent moves the bar as the configuration dialog does, a line or a page at a time.
    void FollowLikeTheDialog(HWND bar) {
        Log().onMessage = [bar](const Received& r) {
            if (r.msg != WM_HSCROLL) return;
            int pos = GetScrollPos(bar, SB_CTL);
            switch (r.wParam) {
            case SB_LINELEFT: pos -= 1; break;
            case SB_LINERIGHT: pos += 1; break;
            case SB_PAGELEFT: pos -= 10; break;
            case SB_PAGERIGHT: pos += 10; break;
            case SB_THUMBPOSITION: pos = static_cast<int16_t>(LOWORD(r.lParam)); break;
            default: return;
            }
            SetScrollPos(bar, SB_CTL, static_cast<int16_t>(pos), TRUE);
        };
    }
    static int Repeated(const Codes& codes, WORD code) {
        int n = 0;
        for (auto& c : codes) n += c.first == code ? 1 : 0;
        return n;
    }
};

TEST_F(ScrollBarTest, ArrowSendsAtOnceThenRepeatsAfterTheDelay) {
    struct Case {
        int x;
        WORD code;
    } cases[] = {{kX + 6, SB_LINELEFT}, {kX + kW - 6, SB_LINERIGHT}};
    HWND bar = Bar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Log().Clear();
        Press(c.x, kY + 6);
        EXPECT_EQ(Scrolls(bar), (Codes{{c.code, 0}}));
        Wait(390);
        EXPECT_EQ(Scrolls(bar).size(), 1u) << "nothing before 400 ms";
        Wait(10);
        EXPECT_EQ(Scrolls(bar).size(), 2u);
        Wait(300);
        EXPECT_EQ(Scrolls(bar).size(), 5u) << "then every 100 ms";
        // Off the arrow the repeats pause; back on, they go on.
        MoveTo(c.x, kY + 60);
        Wait(300);
        EXPECT_EQ(Scrolls(bar).size(), 5u);
        MoveTo(c.x, kY + 6);
        Wait(100);
        EXPECT_EQ(Scrolls(bar).size(), 6u);
        Release(c.x, kY + 6);
        Codes got = Scrolls(bar);
        EXPECT_EQ(got.back(), std::make_pair(WORD{SB_ENDSCROLL}, int16_t{0}));
        EXPECT_EQ(Repeated(got, c.code), 6);
        Wait(500);
        EXPECT_EQ(Scrolls(bar).size(), 7u) << "nothing after the release";
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 30) << "the bar never moves itself";
    }
}

TEST_F(ScrollBarTest, PagePressRepeatsUntilTheThumbReachesThePointer) {
    HWND bar = Bar();
    SetScrollPos(bar, SB_CTL, 100, TRUE);
    FollowLikeTheDialog(bar);
    Press(kX + 30, kY + 6);
    Wait(2000);
    Release(kX + 30, kY + 6);
    Codes got = Scrolls(bar);
    // From 100 down to 10, where the thumb (27..39) lies under the pointer at 30.
    EXPECT_EQ(Repeated(got, SB_PAGELEFT), 9);
    EXPECT_EQ(got.back().first, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
    Log().onMessage = nullptr;
}

TEST_F(ScrollBarTest, ThumbDragTracksThenDropsThePosition) {
    HWND bar = Bar();
    const int grab = kX + ThumbAt(30) + 6;
    Press(grab, kY + 6);
    EXPECT_TRUE(Scrolls(bar).empty()) << "a press on the thumb says nothing yet";
    MoveTo(grab + 73, kY + 6);  // half the travel
    MoveTo(grab + 400, kY + 30);
    Codes got = Scrolls(bar);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, SB_THUMBTRACK);
    EXPECT_EQ(got[0].second, 80);
    EXPECT_EQ(got[1], std::make_pair(WORD{SB_THUMBTRACK}, int16_t{100})) << "clamped at the end";
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 30) << "tracking moves no position";
    // The thumb is drawn where it is being dragged: its frame line at the far end.
    EXPECT_EQ(Count(kX + kThumbMin + kTravel, kY + 1, kX + kThumbMin + kTravel + 1, kY + kH - 1, kBlack), kH - 2);

    MoveTo(kX - 300, kY + 6);
    Release(kX - 300, kY + 6);
    got = Scrolls(bar);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[2], std::make_pair(WORD{SB_THUMBTRACK}, int16_t{0}));
    EXPECT_EQ(got[3], std::make_pair(WORD{SB_THUMBPOSITION}, int16_t{0})) << "dropped at the left end";
    EXPECT_EQ(got[4], std::make_pair(WORD{SB_ENDSCROLL}, int16_t{0}));
    EXPECT_EQ(GetCapture(), 0);
    // Nobody set the position, so the thumb is back where it was.
    EXPECT_EQ(Count(kX + ThumbAt(30), kY + 1, kX + ThumbAt(30) + 1, kY + kH - 1, kBlack), kH - 2);
}

TEST_F(ScrollBarTest, MessagesCarryTheBarInTheHighWord) {
    HWND bar = Bar();
    FollowLikeTheDialog(bar);
    Press(kX + ThumbAt(30) + 3, kY + 6);
    MoveTo(kX + ThumbAt(30) + 3 + 15, kY + 6);
    Release(kX + ThumbAt(30) + 3 + 15, kY + 6);
    for (const Received& r : Log().messages) {
        if (r.msg != WM_HSCROLL) continue;
        EXPECT_EQ(HIWORD(r.lParam), bar);
        EXPECT_EQ(r.wParam == SB_THUMBTRACK || r.wParam == SB_THUMBPOSITION, LOWORD(r.lParam) != 0) << r.wParam;
    }
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40) << "the parent set the dropped position";
    Log().onMessage = nullptr;
}

TEST_F(ScrollBarTest, KeysSendTheirCodeThenEndScrollOnRelease) {
    struct Case {
        uint16_t vk;
        WORD code;
    } cases[] = {
        {VK_LEFT, SB_LINELEFT}, {VK_UP, SB_LINELEFT},   {VK_RIGHT, SB_LINERIGHT}, {VK_DOWN, SB_LINERIGHT},
        {VK_PRIOR, SB_PAGELEFT}, {VK_NEXT, SB_PAGERIGHT}, {VK_HOME, SB_TOP},       {VK_END, SB_BOTTOM},
    };
    HWND bar = Bar();
    SetFocus(bar);
    EXPECT_EQ(SendMessage(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    for (const Case& c : cases) {
        Log().Clear();
        Key(c.vk, true);
        EXPECT_EQ(Scrolls(bar), (Codes{{c.code, 0}})) << c.vk;
        Key(c.vk, false);
        EXPECT_EQ(Scrolls(bar), (Codes{{c.code, 0}, {SB_ENDSCROLL, 0}})) << c.vk;
    }
}

TEST_F(ScrollBarTest, PositionStaysWithinTheRange) {
    HWND bar = Bar();
    struct Step {
        int16_t setMin, setMax;  // a range to set first, when setMax >= setMin
        int16_t setPos;
        int16_t returned, pos;
    } steps[] = {
        {0, -1, 150, 30, 100},  // past the end: at the end; the old position comes back
        {0, -1, -5, 100, 0},
        {0, -1, 55, 0, 55},
        {0, 10, 55, 10, 10},  // a new range pulls the position in
        {20, 40, 25, 20, 25},
    };
    for (const Step& s : steps) {
        if (s.setMax >= s.setMin) SetScrollRange(bar, SB_CTL, s.setMin, s.setMax, TRUE);
        EXPECT_EQ(SetScrollPos(bar, SB_CTL, s.setPos, TRUE), s.returned);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), s.pos);
    }
    int16_t lo = -1, hi = -1;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 40);
    // Windows carry no scroll bars of their own, and other controls have no range.
    HWND button = Make("button", "x", BS_PUSHBUTTON, 10, 100, 40, 20, 1);
    for (HWND h : {parent_, button}) {
        EXPECT_EQ(SetScrollPos(h, SB_CTL, 5, FALSE), 0);
        EXPECT_EQ(GetScrollPos(h, SB_CTL), 0);
        GetScrollRange(h, SB_CTL, &lo, &hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 0);
    }
    EXPECT_EQ(SetScrollPos(bar, SB_HORZ, 5, FALSE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 25);
}

TEST_F(ScrollBarTest, ClickTakesTheFocusAndShowsItOnTheThumb) {
    HWND bar = Bar();
    const int thumbInside = kX + ThumbAt(30) + 1;
    auto dots = [&] { return Count(thumbInside + 1, kY + 2, thumbInside + 10, kY + kH - 2, kBlack); };
    EXPECT_EQ(dots(), 0);
    Click(kX + 6, kY + 6);
    EXPECT_EQ(GetFocus(), bar);
    EXPECT_GT(dots(), 4);

    HWND plain = Make("scrollbar", "", SBS_HORZ, kX, kY + 40, kW, kH, 301);
    Click(kX + 6, kY + 46);
    EXPECT_NE(GetFocus(), plain) << "without WS_TABSTOP the bar leaves the focus alone";
}

TEST_F(ScrollBarTest, DisabledBarIgnoresInputAndHidesItsThumb) {
    HWND bar = Bar();
    const int thumbLine = kX + ThumbAt(30);
    EXPECT_EQ(Count(thumbLine, kY + 1, thumbLine + 1, kY + kH - 1, kBlack), kH - 2);
    EnableWindow(bar, FALSE);
    Pump();
    EXPECT_EQ(Count(thumbLine, kY + 1, thumbLine + 1, kY + kH - 1, kBlack), 0);
    Click(kX + 6, kY + 6);
    SendMessage(bar, WM_KEYDOWN, VK_RIGHT, 1);
    Wait(600);
    EXPECT_TRUE(Scrolls(bar).empty());
}

TEST_F(ScrollBarTest, VerticalBarScrollsWithItsOwnMessage) {
    HWND bar = Make("scrollbar", "", SBS_VERT, 300, 40, 13, 120, 310);
    SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
    Pump();
    Click(306, 40 + 6);       // the up arrow
    Click(306, 40 + 120 - 6);  // the down arrow
    Click(306, 40 + 100);      // the page below the thumb
    std::vector<WPARAM> codes;
    for (const Received& r : Log().messages)
        if (r.msg == WM_VSCROLL && HIWORD(r.lParam) == bar) codes.push_back(r.wParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN,
                                          SB_ENDSCROLL}));
    EXPECT_TRUE(Scrolls(bar).size() == codes.size());
}

}  // namespace
}  // namespace controls_test
