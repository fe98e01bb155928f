// A headless saver for tests: the platform booted on a virtual screen, the saver's
// process-wide state back at its start values, and a profile directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "animation/animation.h"
#include "password/wake_prompt.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/boot/boot.h"
#include "platform/core/calendar.h"
#include "platform/core/handle_ranges.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "tests/event_script.h"

class SaverFixture : public ::testing::Test {
protected:
    void SetUp() override { Boot(640, 480); }

    void TearDown() override {
        if (!windir_.empty()) std::filesystem::remove_all(windir_);
        unsetenv("MARIVELLE_WINDIR");
    }

    void Boot(int width, int height) {
        backend_ = &plat::BootHeadless(width, height, SaverModule());
        backend_->SetWarpReportsMotion(false);
        plat::SetCalendarClock(1000);
        if (windir_.empty()) {
            char tmpl[] = "/tmp/marivelle-test.XXXXXX";
            windir_ = mkdtemp(tmpl);
        }
        setenv("MARIVELLE_WINDIR", windir_.c_str(), 1);
        StartSaverModule(plat::ranges::kInstanceHandle);
    }

    void WriteProfile(const std::string& text) {
        std::ofstream(windir_ + "/control.ini", std::ios::binary) << text;
    }

    // Creates the saver window the way saver mode does.
    HWND StartSaver() {
        EXPECT_TRUE(CreateSaverWindow(AppInstance, 0));
        return SaverWindow;
    }

    // Runs the message loop until `ticks` animation timer messages were handled or the
    // loop ended; returns false when it ended.
    bool RunTicks(int ticks) {
        int seen = 0;
        MSG msg;
        while (seen < ticks) {
            if (!GetMessage(&msg, 0, 0, 0)) return false;
            if (msg.message == WM_TIMER) ++seen;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return true;
    }

    // Runs until the quit message; returns its code, or -1 when the virtual clock passed
    // `limitMs` first.
    int RunUntilQuit(uint64_t limitMs = 60000) {
        MSG msg;
        uint64_t end = backend_->NowMs() + limitMs;
        while (backend_->NowMs() < end) {
            if (!GetMessage(&msg, 0, 0, 0)) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return -1;
    }

    // Scripts `ev` to arrive `delayMs` from now (see tests/event_script.h).
    void Script(plat::Event ev, uint64_t delayMs = 0) { events::Script(*backend_, ev, delayMs); }

    plat::HeadlessBackend* backend_ = nullptr;
    std::string windir_;
};
