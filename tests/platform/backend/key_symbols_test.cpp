// The saver's keys as X and Wayland report them: symbols and key codes to the old system's key codes (a letter by
// what it types, a key that types an accented letter by where it sits, every key something
// that wakes the saver) and to the text a press types.

#include "platform/backend/key_symbols.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/win16.h"

namespace plat::keys {
namespace {

constexpr unsigned long kNoSymbol = 0;

TEST(KeySymbols, VirtualKeysOfUsAndGermanLayoutsAndUnknownKeys) {
    struct Case {
        unsigned long symbol;
        unsigned keycode;
        uint16_t want;
    } cases[] = {
        {XK_a, 38, 'A'},
        {XK_z, 29, 'Z'},  // German: the key where a US keyboard has Y
        {XK_y, 52, 'Y'},
        {XK_1, 10, '1'},
        {XK_space, 65, VK_SPACE},
        {XK_minus, 20, 0xBD},
        {XK_adiaeresis, 48, 0xDE},  // where a US keyboard has the apostrophe
        {XK_odiaeresis, 47, 0xBA},
        {XK_udiaeresis, 34, 0xDB},
        {XK_ssharp, 20, 0xBD},
        {XK_less, 94, 0xE2},  // the key beside the left Shift
        {XK_F1, 67, VK_F1},
        {XK_F12, 96, VK_F12},
        {XK_F13, 191, 0x7C},
        {XF86XK_Launch5, 192, 0x7D},  // F14's place, named by what it launches
        {XF86XK_Tools, 179, 0x7C},
        {XK_KP_End, 87, VK_NUMPAD0 + 1},  // the keypad without Num Lock
        {XK_KP_1, 87, VK_NUMPAD0 + 1},
        {XK_KP_Delete, 91, VK_DECIMAL},
        {XK_KP_Enter, 104, VK_RETURN},
        {XK_Return, 36, VK_RETURN},
        {XK_ISO_Left_Tab, 23, VK_TAB},
        {XK_ISO_Level3_Shift, 108, VK_MENU},  // AltGr
        {XK_Mode_switch, 203, kVkUnknown},
        {XK_Super_L, 133, 0x5B},
        {XK_Menu, 135, 0x5D},
        {XK_Escape, 9, VK_ESCAPE},
        {XK_BackSpace, 22, VK_BACK},
        {kNoSymbol, 93, kVkUnknown},  // a key code with no symbol at all
        {XF86XK_Battery, 244, kVkUnknown},
        {XF86XK_AudioMute, 121, kVkUnknown},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSymbol(c.symbol, c.keycode), c.want) << std::hex << c.symbol;
    // Whatever the key, it has a code: every press wakes the saver.
    for (unsigned keycode = 0; keycode < 256; ++keycode) EXPECT_NE(VirtualKeyFromSymbol(kNoSymbol, keycode), 0);
}

TEST(KeySymbols, TextOfPrintableKeysOnly) {
    struct Case {
        unsigned long symbol;
        bool control;
        const char* want;
    } cases[] = {
        {XK_a, false, "a"},
        {XK_A, false, "A"},
        {XK_adiaeresis, false, "\xC3\xA4"},
        {XK_EuroSign, false, "\xE2\x82\xAC"},
        {XK_Cyrillic_a, false, "\xD0\xB0"},
        {0x0100263A, false, "\xE2\x98\xBA"},  // a Unicode key symbol
        {XK_space, false, " "},
        {XK_a, true, ""},  // Ctrl+A
        {XK_Return, false, ""},
        {XK_BackSpace, false, ""},
        {XK_Tab, false, ""},
        {XK_Delete, false, ""},
        {XK_F1, false, ""},
        {kNoSymbol, false, ""},
    };
    for (const Case& c : cases) {
        char text[32];
        size_t n = TextFromSymbol(c.symbol, c.control, text, sizeof text);
        EXPECT_EQ(std::string(text, n), c.want) << std::hex << c.symbol;
        EXPECT_EQ(text[n], '\0');
    }
    // A character that does not fit whole is left out, never cut.
    char small[2];
    EXPECT_EQ(TextFromSymbol(XK_adiaeresis, false, small, sizeof small), 0u);
    EXPECT_EQ(small[0], '\0');
}

}  // namespace
}  // namespace plat::keys
