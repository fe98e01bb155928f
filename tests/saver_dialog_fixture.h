// The saver's own dialogs run headless: the saver fixture with the texts loaded, a step
// driver for the modal loops, and keys and typed text as a keyboard sends them.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/faults.h"
#include "tests/platform/user/dialogs/dialog_fixture.h"
#include "tests/saver_fixture.h"

class SaverDialogTest : public SaverFixture {
protected:
    void SetUp() override {
        SaverFixture::SetUp();
        LoadSaverTexts();
    }
    void TearDown() override {
        driver_.Stop();
        EXPECT_FALSE(driver_.TimedOut()) << "a modal loop outlived its steps";
        plat::ClearFaults();
        SaverFixture::TearDown();
    }

    void Key(uint16_t vk) {
        Script(events::KeyDown(vk));
        Script(events::KeyUp(vk));
    }
    // One text event per character (UTF-8), as a keyboard sends them.
    void Type(const std::string& utf8) {
        for (size_t i = 0; i < utf8.size();) {
            size_t length = 1;
            while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80) ++length;
            Script(events::Text(std::string_view(utf8).substr(i, length)));
            i += length;
        }
    }

    dialog_test::StepDriver driver_;
};
