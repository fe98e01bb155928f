// Shared pieces of the dialog tests: a headless platform per test, scripted keys and clicks,
// and a driver that runs steps one after another inside whatever modal loop is running, on
// the virtual clock, so a test can look at a dialog between two key presses.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/boot/boot.h"
#include "platform/core/faults.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"
#include "platform/user/user_internal.h"
#include "resources/resources.h"
#include "tests/event_script.h"

namespace dialog_test {

// A timer on no window keeps calling the next step, each some virtual time after the last.
// When the steps run out and the loop still runs, a quit ends it so that a broken dialog
// fails the test instead of hanging it.
class StepDriver {
public:
    static constexpr UINT kTimerId = 0x7E57;
    static constexpr UINT kPeriodMs = 40;
    static constexpr int kGraceTicks = 100;

    void Start(std::vector<std::function<void()>> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        idleTicks_ = 0;
        current_ = this;
        SetTimer(0, kTimerId, kPeriodMs, &StepDriver::Tick);
    }
    void Stop() {
        KillTimer(0, kTimerId);
        if (current_ == this) current_ = nullptr;
    }
    bool Finished() const { return next_ >= steps_.size(); }
    bool TimedOut() const { return timedOut_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT, DWORD) {
        StepDriver* d = current_;
        if (!d) return;
        if (d->next_ < d->steps_.size()) {
            auto step = d->steps_[d->next_++];
            step();
        } else if (++d->idleTicks_ > kGraceTicks) {
            d->timedOut_ = true;
            d->Stop();
            PostQuitMessage(0);
        }
    }

    static inline StepDriver* current_ = nullptr;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    int idleTicks_ = 0;
    bool timedOut_ = false;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The saver's resources stand in for a real module's: its icon and dialogs.
        backend_ = &plat::BootHeadless(640, 480, plat::Module{.resources = &SaverResources});
        backend_->SetWarpReportsMotion(false);
    }
    void TearDown() override {
        driver_.Stop();
        EXPECT_FALSE(driver_.TimedOut()) << "a modal loop outlived its steps";
        plat::kernel::UseModuleResources(nullptr);
        plat::ClearFaults();
    }

    void Steps(std::vector<std::function<void()>> steps) { driver_.Start(std::move(steps)); }

    // Scripts `ev` to arrive `delayMs` from now (see tests/event_script.h).
    void Send(plat::Event ev, uint64_t delayMs = 0) { events::Script(*backend_, ev, delayMs); }
    // A key pressed and released with the modifiers held, which are then released too. The
    // releases come a moment later, as from a hand: the key state is read when a key's
    // message is handled, and the queue takes in all input that is due at once.
    void Key(uint16_t vk, uint16_t mods = 0) {
        Send(events::KeyDown(vk, mods));
        Send(events::KeyUp(vk, mods), 1);
        if (mods & plat::kModAlt) Send(events::KeyUp(VK_MENU), 2);
        if (mods & plat::kModShift) Send(events::KeyUp(VK_SHIFT), 2);
        if (mods & plat::kModCtrl) Send(events::KeyUp(VK_CONTROL), 2);
    }
    void Type(const std::string& text) {
        for (char c : text) Send(events::Text(std::string_view(&c, 1)));
    }
    void MoveTo(int x, int y) { Send(events::MouseMove(x, y)); }
    void Press(int x, int y, uint64_t delayMs = 0) {
        Send(events::ButtonDown(x, y), delayMs);
    }
    void Release(int x, int y, uint64_t delayMs = 0) {
        Send(events::ButtonUp(x, y), delayMs);
    }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y, 1);
    }

    // The pixel of the composed screen, as 0xRRGGBB.
    uint32_t ScreenPixel(int x, int y) {
        plat::user::FlushScreen();
        return backend_->Screen().Row(y)[x] & 0xFFFFFF;
    }

    // A top-level window of a plain class, for owners and for windows with timers.
    HWND PlainWindow(const char* title, DWORD style, int x, int y, int w, int h, HWND owner = 0) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "DialogTestPlain";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RegisterClass(&wc);
        return CreateWindow("DialogTestPlain", title, style, static_cast<int16_t>(x), static_cast<int16_t>(y),
                            static_cast<int16_t>(w), static_cast<int16_t>(h), owner, 0, 0, nullptr);
    }

    plat::HeadlessBackend* backend_ = nullptr;
    StepDriver driver_;
};

// The window's rectangle on the screen.
inline RECT WindowRectOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return r;
}

inline RECT ClientRectOnScreen(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    OffsetRect(&r, p.x, p.y);
    return r;
}

}  // namespace dialog_test
