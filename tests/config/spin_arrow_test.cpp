// The spin-arrow control in a dialog, on the virtual clock: its picture at two sizes, the
// codes each gesture sends and when, the inverted half that follows the cursor, presses
// that end without their release, and the helpers MakeSpinWidthOdd and StepSpinValue.

#include <utility>
#include <vector>

#include "config/spin_arrow.h"
#include "platform/kernel/proc_instances.h"
#include "tests/config/spin_dialog.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"

namespace {

using dialog_test::WindowRectOf;

struct Code {
    WORD code;
    uint64_t atMs;  // after the press
    bool operator==(const Code&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Code& c) { return os << "{" << c.code << " @" << c.atMs << "}"; }

class SpinArrow : public dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        spin_dialog::Use();
        spin_dialog::OnNotify = [this](HWND, WORD code, WORD id, HWND control) {
            codes_.push_back({code, backend_->NowMs() - pressedAt_});
            ids_.push_back({id, control});
        };
        spin_dialog::OnInit = [this](HWND dlg) { dlg_ = dlg; };
    }
    void TearDown() override {
        spin_dialog::OnNotify = nullptr;
        spin_dialog::OnInit = nullptr;
        DialogTest::TearDown();
    }

    HWND Control(int16_t id) const { return GetDlgItem(dlg_, id); }
    // A point of the control on the screen, by its client coordinates.
    POINT At(int16_t id, int x, int y) const {
        RECT r = WindowRectOf(Control(id));
        return {static_cast<int16_t>(r.left + x), static_cast<int16_t>(r.top + y)};
    }
    uint32_t PixelOf(int16_t id, int x, int y) {
        POINT p = At(id, x, y);
        return ScreenPixel(p.x, p.y);
    }
    void PressAt(POINT p, uint8_t button = plat::kButtonLeft, uint64_t delayMs = 0) {
        pressedAt_ = backend_->NowMs() + delayMs;
        MoveTo(p.x, p.y);
        Send(plat::EventType::ButtonDown, 0, 0, p.x, p.y, button, delayMs);
    }
    void ReleaseAt(POINT p, uint64_t delayMs, uint8_t button = plat::kButtonLeft) {
        Send(plat::EventType::ButtonUp, 0, 0, p.x, p.y, button, delayMs);
    }
    void MoveAt(POINT p, uint64_t delayMs) { Send(plat::EventType::MouseMove, 0, 0, p.x, p.y, 0, delayMs); }
    // Runs the dialog through `steps`, each 40 ms after the last, then ends it.
    void Run(std::vector<std::function<void()>> steps) {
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

std::vector<std::function<void()>> operator+(std::vector<std::function<void()>> a, const std::vector<std::function<void()>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr uint32_t kBlack = 0x000000;
// A colour reference as the screen's pixels hold it.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

TEST_F(SpinArrow, DrawsAnUpAndADownArrowOverAMiddleLineAtEachSize) {
    uint32_t face = 0;
    std::vector<std::pair<const char*, uint32_t>> small, large;
    Run({[&] {
        face = Rgb(GetSysColor(COLOR_BTNFACE));
        const int16_t s = spin_dialog::kSmallSpin, l = spin_dialog::kLargeSpin;
        small = {{"line left end", PixelOf(s, 0, 7)},   {"line right end", PixelOf(s, 14, 7)},
                 {"up apex", PixelOf(s, 7, 1)},         {"up base", PixelOf(s, 5, 5)},
                 {"down apex", PixelOf(s, 7, 13)},      {"down base", PixelOf(s, 9, 9)},
                 {"face top left", PixelOf(s, 1, 1)},   {"face beside up", PixelOf(s, 12, 3)},
                 {"face beside down", PixelOf(s, 2, 11)}, {"face bottom right", PixelOf(s, 14, 14)}};
        // 24 by 40: x scales by 24/15, y by 40/15; row 7 lands on 19.
        large = {{"line left end", PixelOf(l, 0, 19)}, {"line right end", PixelOf(l, 23, 19)},
                 {"up inside", PixelOf(l, 11, 8)},     {"down inside", PixelOf(l, 11, 30)},
                 {"face top left", PixelOf(l, 1, 1)},  {"face bottom right", PixelOf(l, 22, 38)},
                 {"face beside up", PixelOf(l, 20, 6)}};
    }});
    for (auto& [what, pixel] : small) {
        bool isFace = std::string(what).rfind("face", 0) == 0;
        EXPECT_EQ(pixel, isFace ? face : kBlack) << "15 x 15: " << what;
    }
    for (auto& [what, pixel] : large) {
        bool isFace = std::string(what).rfind("face", 0) == 0;
        EXPECT_EQ(pixel, isFace ? face : kBlack) << "24 x 40: " << what;
    }
}

}  // namespace
