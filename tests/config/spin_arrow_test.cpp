// The spin-arrow control in a dialog, on the virtual clock: its picture at two sizes, the
// codes each gesture sends and when, the inverted half that follows the cursor, presses
// that end without their release, and the helpers MakeSpinWidthOdd and StepSpinValue.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/spin_arrow.h"
#include "platform/kernel/proc_instances.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"
#include "tool/spin_dialog.h"

namespace {

using dialog_test::WindowRectOf;

// One notification as the tests compare it. The defaulted equality lets a whole recorded list be
// checked against a literal one, times included.
struct Code {
    WORD code;
    uint64_t atMs;  // after the press
    bool operator==(const Code&) const = default;
};

// Lets a failed comparison print its lists readably, as in {8 @330} for code 8 at 330 ms.
std::ostream& operator<<(std::ostream& os, const Code& c) { return os << "{" << c.code << " @" << c.atMs << "}"; }

// Records what the control tells its parent dialog. The hooks of spin_dialog fill codes_, ids_ and
// dlg_ while the dialog runs; a test schedules mouse events in its steps and compares the records
// afterwards.
class SpinArrow : public dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        spin_dialog::Use();
        // Both lists grow together, but the tests clear codes_ alone between gestures, so ids_
        // keeps the first notification of the whole run at its front. The time is counted from
        // pressedAt_, which PressAt has to set before a code arrives.
        spin_dialog::OnNotify = [this](HWND, WORD code, WORD id, HWND control) {
            codes_.push_back({code, backend_->NowMs() - pressedAt_});
            ids_.push_back({id, control});
        };
        // Until this runs dlg_ is 0, so Control and At are of use only inside the steps.
        spin_dialog::OnInit = [this](HWND dlg) { dlg_ = dlg; };
    }
    // The hooks hold this fixture's address, so they are emptied before the base class takes the
    // rest down.
    void TearDown() override {
        spin_dialog::OnNotify = nullptr;
        spin_dialog::OnInit = nullptr;
        DialogTest::TearDown();
    }

    HWND Control(int16_t id) const { return GetDlgItem(dlg_, id); }
    // A point of the control on the screen, by its client coordinates.
    POINT At(int16_t id, int x, int y) const {
        // The client point is added to the window's corner, which holds as long as the control has
        // no border around its client area.
        RECT r = WindowRectOf(Control(id));
        return {static_cast<int16_t>(r.left + x), static_cast<int16_t>(r.top + y)};
    }
    uint32_t PixelOf(int16_t id, int x, int y) {
        POINT p = At(id, x, y);
        return ScreenPixel(p.x, p.y);
    }
    // The start time is that of the event's arrival, not of this call, so a delayed press still
    // has its first code at 0. It is stored before the event is sent, because the notification
    // reads it.
    void PressAt(POINT p, uint8_t button = plat::kButtonLeft, uint64_t delayMs = 0) {
        pressedAt_ = backend_->NowMs() + delayMs;
        MoveTo(p.x, p.y);
        Send(events::ButtonDown(p.x, p.y, button), delayMs);
    }
    // The delay counts from this call, as it does in MoveAt. Called in the same step as an
    // undelayed press, a delay of 330 puts the release 330 ms after the press.
    void ReleaseAt(POINT p, uint64_t delayMs, uint8_t button = plat::kButtonLeft) {
        Send(events::ButtonUp(p.x, p.y, button), delayMs);
    }
    void MoveAt(POINT p, uint64_t delayMs) { Send(events::MouseMove(p.x, p.y), delayMs); }
    // Runs the dialog through `steps`, each 40 ms after the last, then ends it.
    void Run(std::vector<std::function<void()>> steps) {
        // Escape comes as one more step after the last, so a test has to add enough waiting for
        // its latest event to arrive while the dialog is still open.
        steps.push_back([this] { Key(VK_ESCAPE); });
        Steps(std::move(steps));
        EXPECT_EQ(spin_dialog::Run(), IDCANCEL);
    }
    // Empty steps: 40 ms of virtual time each.
    static std::vector<std::function<void()>> Wait(int steps) { return std::vector<std::function<void()>>(steps, [] {}); }

    HWND dlg_ = 0;
    uint64_t pressedAt_ = 0;
    std::vector<Code> codes_;
    std::vector<std::pair<WORD, HWND>> ids_;
};

// The left list is taken by value and extended, so neither operand changes and a timeline can be
// written as steps + Wait(n) + steps.
std::vector<std::function<void()>> operator+(std::vector<std::function<void()>> a, const std::vector<std::function<void()>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr uint32_t kBlack = 0x000000;
// A colour reference as the screen's pixels hold it.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The whole control, '#' for black and '.' for the button face, 'x' for anything else.
std::vector<std::string> SpinPicture(const std::function<uint32_t(int, int)>& pixel, int w, int h, uint32_t face) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            // Any third colour becomes 'x', so a stray pen or brush shows in the picture instead
            // of passing for the face.
            row += p == kBlack ? '#' : p == face ? '.' : 'x';
        }
        rows.push_back(row);
    }
    return rows;
}

// Every pixel of both sizes: the middle line, and each triangle's outline with its fill
// reaching it exactly, no gap inside an edge and nothing beyond one.
TEST_F(SpinArrow, DrawsAnUpAndADownArrowOverAMiddleLineAtEachSize) {
    // The pictures are taken inside the dialog, while the controls exist, and compared after it
    // has closed.
    std::vector<std::string> small, large;
    Run({[&] {
        // The face comes from the system colours, so the expected pictures hold whatever that
        // colour is, as long as it is not black.
        const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
        small = SpinPicture([&](int x, int y) { return PixelOf(spin_dialog::kSmallSpin, x, y); },
                            spin_dialog::kSmallSize, spin_dialog::kSmallSize, face);
        large = SpinPicture([&](int x, int y) { return PixelOf(spin_dialog::kLargeSpin, x, y); },
                            spin_dialog::kLargeWidth, spin_dialog::kLargeHeight, face);
    }});
    // With 15 rows the line falls on row 7 and leaves seven rows on either side, so the two
    // triangles are mirror images of five rows each.
    const std::vector<std::string> expectSmall = {
        "...............",
        ".......#.......",
        "......###......",
        ".....#####.....",
        "....#######....",
        "...#########...",
        "...............",
        "###############",
        "...............",
        "...#########...",
        "....#######....",
        ".....#####.....",
        "......###......",
        ".......#.......",
        "...............",
    };
    EXPECT_EQ(small, expectSmall);
    // 40 rows have no middle one: the line falls on row 19, with 19 rows above and 20 below. The
    // triangles therefore differ, 11 rows high above and 12 below. The even width of 24 has no
    // middle column either, so the tips stand in column 11, with 11 columns to their left and 12
    // to their right.
    const std::vector<std::string> expectLarge = {
        "........................",
        "........................",
        "........................",
        "...........#............",
        "..........###...........",
        "..........###...........",
        ".........#####..........",
        ".........######.........",
        "........#######.........",
        ".......#########........",
        ".......##########.......",
        "......############......",
        "......############......",
        ".....##############.....",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "########################",
        "........................",
        "........................",
        "........................",
        "........................",
        ".....##############.....",
        "......############......",
        "......############......",
        ".......##########.......",
        ".......#########........",
        "........########........",
        "........#######.........",
        ".........######.........",
        ".........#####..........",
        "..........###...........",
        "..........###...........",
        "...........#............",
        "........................",
        "........................",
        "........................",
        "........................",
    };
    EXPECT_EQ(large, expectLarge);
}

// Where the halves are, by client coordinates of the 15 by 15 control: row 7 is neither.
constexpr int kUpperRow = 3, kMiddleRow = 7, kLowerRow = 11, kColumn = 7;

TEST_F(SpinArrow, GesturesSendTheirCodesOnTheVirtualClock) {
    struct Case {
        const char* what;
        uint8_t button;
        bool shift;
        int row;
        uint64_t holdMs;
        std::vector<Code> codes;
    };
    // A held press repeats first after 200 ms and then every 50. Held for 330 ms it repeats at
    // 200, 250 and 300, and the release comes before the tick due at 350; held for 120 ms it does
    // not repeat. With Shift the code and the closing 8 both come at 0, and the release adds
    // nothing. On the middle row the ticks send nothing, so a hold of 260 ms gives the 8 alone.
    const Case cases[] = {
        {"left, upper half, held", plat::kButtonLeft, false, kUpperRow, 330, {{0, 0}, {0, 200}, {0, 250}, {0, 300}, {8, 330}}},
        {"right, lower half, held", plat::kButtonRight, false, kLowerRow, 280, {{3, 0}, {3, 200}, {3, 250}, {8, 280}}},
        {"left, lower half, let go early", plat::kButtonLeft, false, kLowerRow, 120, {{1, 0}, {8, 120}}},
        {"Shift, left, upper half", plat::kButtonLeft, true, kUpperRow, 330, {{6, 0}, {8, 0}}},
        {"Shift, left, lower half", plat::kButtonLeft, true, kLowerRow, 100, {{7, 0}, {8, 0}}},
        {"Shift, right, upper half", plat::kButtonRight, true, kUpperRow, 100, {{4, 0}, {8, 0}}},
        {"Shift, right, lower half", plat::kButtonRight, true, kLowerRow, 100, {{5, 0}, {8, 0}}},
        {"right, middle row", plat::kButtonRight, false, kMiddleRow, 260, {{8, 260}}},
        {"Shift, left, middle row", plat::kButtonLeft, true, kMiddleRow, 100, {{8, 0}}},
    };
    std::vector<std::vector<Code>> seen;
    HWND small = 0;
    // Taken before the dialog runs and compared after it has closed, so an instance left over from
    // any of the presses shows as a difference.
    size_t instancesBefore = plat::kernel::ProcInstances().LiveCount();
    std::vector<std::function<void()>> steps;
    for (const Case& c : cases) {
        // The case is captured by value because the step runs long after the loop has moved on;
        // the locals captured by reference live until Run returns.
        steps.push_back([&, c] {
            small = Control(spin_dialog::kSmallSpin);
            codes_.clear();
            POINT p = At(spin_dialog::kSmallSpin, kColumn, c.row);
            // Shift goes down before the press, so that the press already sees it, and comes up 1
            // ms after the release, so that it covers the whole gesture.
            if (c.shift) Send(events::KeyDown(VK_SHIFT, plat::kModShift));
            PressAt(p, c.button);
            ReleaseAt(p, c.holdMs, c.button);
            if (c.shift) Send(events::KeyUp(VK_SHIFT), c.holdMs + 1);
        });
        // The steps are 40 ms apart. For 330 ms this gives 330 / 40 + 3 = 11 empty steps, or 440
        // ms, so the release and anything wrongly sent after it arrive before the codes are copied
        // and the next case clears them.
        steps = steps + Wait(static_cast<int>(c.holdMs / 40) + 3);
        steps.push_back([&] { seen.push_back(codes_); });
    }
    Run(steps);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].codes) << cases[i].what;
    // Stops the test before the first entry is read from an empty list.
    ASSERT_FALSE(ids_.empty());
    EXPECT_EQ(ids_[0].first, spin_dialog::kSmallSpin) << "the control's id in the low word";
    EXPECT_EQ(ids_[0].second, small) << "and its handle in the high word";
    // The record is shared by the controls of the class. A message left in it would make a later
    // test start as if a button were still down.
    EXPECT_EQ(SpinTracking.downMessage, 0);
    EXPECT_EQ(plat::kernel::ProcInstances().LiveCount(), instancesBefore) << "each repeat timer's instance was freed";
}

// The code and the inverted half follow the held cursor: from the upper half to the lower
// one, out of the control (nothing is sent, but the timer runs on), back in, and a release
// outside.
TEST_F(SpinArrow, TheCodeAndTheInvertedHalfFollowTheCursor) {
    const int16_t id = spin_dialog::kSmallSpin;
    uint32_t face = 0, inverted = 0;
    std::vector<std::pair<uint32_t, uint32_t>> halves;  // (upper, lower) pixels at each look
    // Column 1 on rows 1 and 13 lies in the two halves but outside their triangles, so each pixel
    // shows the plain face or its inverse and never the black of an arrow.
    auto look = [&] { halves.push_back({PixelOf(id, 1, 1), PixelOf(id, 1, 13)}); };
    Run(std::vector<std::function<void()>>{
            [&] {
                face = Rgb(GetSysColor(COLOR_BTNFACE));
                // Inverting flips each of the 24 colour bits, which the exclusive or with white
                // reproduces.
                inverted = face ^ 0xFFFFFF;
                look();
                POINT upper = At(id, kColumn, kUpperRow), lower = At(id, kColumn, kLowerRow);
                POINT outside = At(id, 60, 40);
                // The events are all scheduled now, against ticks at 200, 250, 300 and 350. The
                // move at 100 comes before the first tick, so code 1 is sent at 200. At 250 and
                // 300 the cursor is outside and nothing goes out. It is back from 310, so 350
                // sends 1 again, and the release at 370 sends 8 although it falls outside.
                PressAt(upper);
                MoveAt(lower, 100);
                MoveAt(outside, 220);
                MoveAt(lower, 310);
                ReleaseAt(outside, 370);
            },
            look,  // 40: the upper half is pressed
            [] {}, look,  // 120: the lower one
            [] {}, [] {}, look,  // 240: outside, neither
            [] {}, look,  // 320: the lower one again
            [] {}, look,  // 400: released outside
        } + Wait(3));
    EXPECT_EQ(codes_, (std::vector<Code>{{0, 0}, {1, 200}, {1, 350}, {8, 370}}));
    using P = std::pair<uint32_t, uint32_t>;
    // The pictures change with the moves and not with the ticks: at 120 the lower half is already
    // inverted, 80 ms before its first code, and at 320 again, 30 ms before the next.
    EXPECT_EQ(halves, (std::vector<P>{{face, face}, {inverted, face}, {face, inverted}, {face, face}, {face, inverted},
                                       {face, face}}));
}

TEST_F(SpinArrow, APressOnTheMiddleRowWaitsForTheCursorToReachAHalf) {
    const int16_t id = spin_dialog::kSmallSpin;
    uint32_t middleAtPress = 0, middleBefore = 0, upperAfterMove = 0, face = 0;
    Run(std::vector<std::function<void()>>{
            [&] {
                face = Rgb(GetSysColor(COLOR_BTNFACE));
                middleBefore = PixelOf(id, 1, kMiddleRow);
                POINT middle = At(id, 1, kMiddleRow);
                // No code belongs to the middle row, so the press itself is silent, yet the timer
                // starts. The cursor is in the upper half from 100 on, so the tick at 200 sends
                // the first code, 0.
                PressAt(middle);
                MoveAt(At(id, 1, kUpperRow), 100);
                ReleaseAt(At(id, 1, kUpperRow), 230);
            },
            [&] { middleAtPress = PixelOf(id, 1, kMiddleRow); },
            [] {},
            [&] { upperAfterMove = PixelOf(id, 1, 1); },
        } + Wait(4));
    EXPECT_EQ(codes_, (std::vector<Code>{{0, 200}, {8, 230}}));
    EXPECT_EQ(middleBefore, kBlack);
    // An inverted black line would read as white here.
    EXPECT_EQ(middleAtPress, kBlack) << "the middle row never inverts";
    EXPECT_EQ(upperAfterMove, face ^ 0xFFFFFF);
}

TEST_F(SpinArrow, TheOtherButtonDuringAPressIsIgnored) {
    Run(std::vector<std::function<void()>>{
            [&] {
                POINT upper = At(spin_dialog::kLargeSpin, 12, 5), lower = At(spin_dialog::kLargeSpin, 12, 34);
                PressAt(upper);
                // Down and up in the lower half: taken as a press of its own, the right button
                // would add a code 3 and its release an 8 before the first tick.
                Send(events::ButtonDown(lower.x, lower.y, plat::kButtonRight), 60);
                Send(events::ButtonUp(lower.x, lower.y, plat::kButtonRight), 90);
                // The right button's events left the cursor in the lower half. It has to be back
                // in the upper one before the tick at 200, which would otherwise send 1.
                Send(events::MouseMove(upper.x, upper.y), 95);
                ReleaseAt(upper, 230);
            },
        } + Wait(8));
    EXPECT_EQ(codes_, (std::vector<Code>{{0, 0}, {0, 200}, {8, 230}}));
}

// A press whose control goes away, or loses the capture, before the release: the shared
// record is cleared and the repeat timer killed, so nothing fires for a dead window and the
// next press, on any control of the class, is tracked.
TEST_F(SpinArrow, APressEndedWithoutItsReleaseLeavesNothingBehind) {
    size_t timersBefore = 0, timersAfterDestroy = 0, codesAtDestroy = 0;
    HWND destroyed = 0;
    // They start at 1, so a step that did not run could not pass for a cleared record.
    WORD downAfterDestroy = 1, downAfterCapture = 1;
    std::vector<Code> afterCapture, afterShift;
    uint32_t upperAfterCapture = 0, face = 0;
    const int16_t small = spin_dialog::kSmallSpin, large = spin_dialog::kLargeSpin;
    size_t instancesBefore = 0;
    Run(std::vector<std::function<void()>>{
            [&] {
                face = Rgb(GetSysColor(COLOR_BTNFACE));
                timersBefore = plat::user::LiveTimerCount();
                instancesBefore = plat::kernel::ProcInstances().LiveCount();
                POINT p = At(small, kColumn, kUpperRow);
                PressAt(p);
                // This release stays scheduled although the control is destroyed at 280, so it
                // arrives with no control to take it.
                ReleaseAt(p, 500);
            },
        } + Wait(6) +
        std::vector<std::function<void()>>{
            [&] {
                // At 280 the press has sent codes at 0, 200 and 250, so the timer is known to be
                // running when the window goes.
                codesAtDestroy = codes_.size();
                destroyed = Control(small);
                DestroyWindow(destroyed);
                // Read straight after DestroyWindow, so the record has to be cleared by the
                // destruction itself and not by a later tick.
                downAfterDestroy = SpinTracking.downMessage;
                timersAfterDestroy = plat::user::LiveTimerCount();
            },
        } + Wait(10) +
        std::vector<std::function<void()>>{
            [&] {
                // The ten empty steps lead to 720 ms after the press, past the release at 500 and
                // many would-be ticks.
                EXPECT_EQ(codes_.size(), codesAtDestroy) << "nothing after the control went";
                codes_.clear();
                POINT p = At(large, 12, 5);
                PressAt(p);
                ReleaseAt(p, 400);
            },
            [&] {},
            [&] { SetCapture(dlg_); },  // 80: another window takes the capture
        } + Wait(5) +
        std::vector<std::function<void()>>{
            [&] {
                // 320 ms after the press, so the tick at 200 has passed and the release at 400 is
                // still to come.
                afterCapture = codes_;
                downAfterCapture = SpinTracking.downMessage;
                upperAfterCapture = PixelOf(large, 2, 2);
                // Gives the capture back, and the waiting that follows lets the release due at 400
                // go by before the next gesture starts.
                ReleaseCapture();
            },
        } + Wait(8) +
        std::vector<std::function<void()>>{
            [&] {
                // A Shift press makes no timer; its capture taken away, the next press still counts.
                codes_.clear();
                // Two codes are expected from this press, 6 and the 8 that follows it at once. No
                // release is scheduled for it.
                POINT p = At(large, 12, 5);
                Send(events::KeyDown(VK_SHIFT, plat::kModShift));
                PressAt(p);
                Send(events::KeyUp(VK_SHIFT), 1);
            },
            [&] {
                // The dialog takes the capture and drops it again, which ends the Shift press
                // without a release. The press after it is in the lower half and so adds 1 and, 20
                // ms later, 8.
                SetCapture(dlg_);
                ReleaseCapture();
                POINT p = At(large, 12, 34);
                PressAt(p);
                ReleaseAt(p, 20);
            },
            [&] { afterShift = codes_; },
        });
    // More than one code means that repeating had begun, without which the check for the killed
    // timer would prove nothing.
    EXPECT_GT(codesAtDestroy, 1u);
    EXPECT_EQ(downAfterDestroy, 0);
    EXPECT_EQ(timersAfterDestroy, timersBefore) << "the repeat timer went with the control";
    EXPECT_FALSE(IsWindow(destroyed));
    EXPECT_EQ(afterCapture, (std::vector<Code>{{0, 0}, {8, 200}})) << "the press ends at the next tick";
    EXPECT_EQ(downAfterCapture, 0);
    EXPECT_EQ(upperAfterCapture, face) << "and its half is drawn as it was";
    EXPECT_EQ(afterShift.size(), 4u);
    // The size check above does not stop the test, so the elements are read only when they are
    // there.
    if (afterShift.size() == 4) {
        EXPECT_EQ(afterShift[0].code, 6);
        EXPECT_EQ(afterShift[2].code, 1);
        EXPECT_EQ(afterShift[3].code, 8);
    }
    // Read after the dialog has closed: no message tracked, no timer pointer, and as many
    // procedure instances as before the first press.
    EXPECT_EQ(SpinTracking.downMessage, 0);
    EXPECT_EQ(SpinTracking.repeatTimer, nullptr);
    EXPECT_EQ(plat::kernel::ProcInstances().LiveCount(), instancesBefore);
}

// Without a procedure instance for the repeat timer a press sends its first code only, and
// its release nothing more: the failure is silent.
TEST_F(SpinArrow, APressWithoutARepeatTimerSendsItsCodeOnce) {
    size_t timers = 0;
    Run(std::vector<std::function<void()>>{
            [&] {
                timers = plat::user::LiveTimerCount();
                // Armed once the dialog is up and just before the press, so the press is what
                // meets the failure. The timer count is taken first, to show that the press added
                // none.
                plat::InjectFault(plat::Fault::ProcInstance, 1);
                POINT p = At(spin_dialog::kSmallSpin, kColumn, kLowerRow);
                PressAt(p);
                // With a timer, a press held this long would repeat from 200 on and end with an 8
                // at 300.
                ReleaseAt(p, 300);
            },
            [&] { EXPECT_EQ(plat::user::LiveTimerCount(), timers); },
        } + Wait(9));
    EXPECT_EQ(codes_, (std::vector<Code>{{1, 0}}));
    // The press must not stay tracked: with no timer to end it, the record would be left occupied.
    EXPECT_EQ(SpinTracking.downMessage, 0);
}

TEST_F(SpinArrow, MakeSpinWidthOddWidensAnEvenControlOnce) {
    RECT before{}, widened{}, again{};
    // 9 is neither of the two answers, so a call that was skipped cannot pass for one.
    WORD first = 9, second = 9, small = 9;
    Run({[&] {
        HWND large = Control(spin_dialog::kLargeSpin);
        before = WindowRectOf(large);
        // The answer tells how the width was found: 0 for an even one, which is made one pixel
        // wider, here 24 to 25, and 1 for an odd one, which is left alone. The left, top and
        // bottom edges stay, so the growth is on the right.
        first = MakeSpinWidthOdd(large);
        widened = WindowRectOf(large);
        second = MakeSpinWidthOdd(large);
        again = WindowRectOf(large);
        // The small control is 15 wide, so it is odd from the start.
        small = MakeSpinWidthOdd(Control(spin_dialog::kSmallSpin));
    }});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(widened.right - widened.left, spin_dialog::kLargeWidth + 1);
    EXPECT_EQ(widened.left, before.left);
    EXPECT_EQ(widened.top, before.top);
    EXPECT_EQ(widened.bottom, before.bottom);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(EqualRect(&widened, &again));
    EXPECT_EQ(small, 1);
}

// A plain test without the fixture, as the function works on its arguments alone.
TEST(StepSpinValue, TurnsCodesIntoValuesWithinTheLimits) {
    struct Case {
        WORD code;
        int16_t value;
        int16_t result;
        BYTE status;
    };
    // Line steps +1/-1, page steps +5/-5, limits 0 to 10, presets 8 and 2.
    const Case cases[] = {
        {0, 10, 10, kSpinHeldAtMax}, {0, 4, 5, kSpinWithinLimits}, {1, 0, 0, kSpinHeldAtMin},
        {1, 4, 3, kSpinWithinLimits}, {2, 7, 10, kSpinHeldAtMax},  {2, 3, 8, kSpinWithinLimits},
        {3, 3, 0, kSpinHeldAtMin},   {3, 9, 4, kSpinWithinLimits}, {4, 0, 8, kSpinWithinLimits},
        {5, 9, 2, kSpinWithinLimits}, {6, 3, 10, kSpinWithinLimits}, {7, 3, 0, kSpinWithinLimits},
        {8, 3, 3, kSpinWithinLimits}, {9, 4, 4, kSpinWithinLimits}, {9, 12, 10, kSpinHeldAtMax},
        {200, -5, 0, kSpinHeldAtMin},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so the status read below was set by this call. Step and clamp,
        // traced: code 2 from 7 gives 12, held at 10; code 3 from 3 gives -2, held at 0. Codes 6
        // and 7 go to the limits themselves and still report within limits, because nothing had to
        // be cut. Codes that take no step are clamped too: 9 with 12 gives 10, and 200 with -5
        // gives 0.
        SpinRange range = {1, -1, 5, -5, 10, 0, 8, 2, 0xEE};
        EXPECT_EQ(StepSpinValue(c.code, c.value, &range), c.result) << "code " << c.code << " value " << c.value;
        EXPECT_EQ(range.status, c.status) << "code " << c.code << " value " << c.value;
    }
    // Signed 16-bit steps wrap: one up from the largest value is below any limit.
    SpinRange wide = {1, -1, 5, -5, 32767, -100, 0, 0, 0};
    // 32767 + 1 becomes -32768, which is below the minimum of -100 and is raised to it. A step
    // upwards from the top therefore ends at the bottom and reports the lower limit.
    EXPECT_EQ(StepSpinValue(SB_LINEUP, 32767, &wide), -100);
    EXPECT_EQ(wide.status, kSpinHeldAtMin);
}

}  // namespace
