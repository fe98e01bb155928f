// The saver's keys on Wayland: every key of a US and a German keymap gets the old system's
// code that the X path gives the same key, and types the same text.

#include "platform/backend/wayland/wayland_keys.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

#include "platform/backend/key_symbols.h"

namespace plat::wayland {
namespace {

struct Keymap {
    explicit Keymap(const char* layout) {
        xkb_rule_names names{"evdev", "pc105", layout, "", ""};
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        state = keymap ? xkb_state_new(keymap) : nullptr;
    }
    ~Keymap() {
        if (state) xkb_state_unref(state);
        if (keymap) xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
    xkb_context* context;
    xkb_keymap* keymap;
    xkb_state* state;
};

TEST(WaylandKeys, EveryKeyHasTheCodeAndTextTheXPathGivesIt) {
    for (const char* layout : {"us", "de"}) {
        Keymap k(layout);
        ASSERT_NE(k.state, nullptr) << "no " << layout << " keymap (xkb-data)";
        for (xkb_keycode_t code = 9; code < 256; ++code) {
            const xkb_keysym_t* syms = nullptr;
            uint32_t first = xkb_keymap_key_get_syms_by_level(k.keymap, code, 0, 0, &syms) > 0 ? syms[0] : 0;
            SCOPED_TRACE(std::string(layout) + " key code " + std::to_string(code));
            EXPECT_EQ(VirtualKeyOf(k.state, code - 8), keys::VirtualKeyFromSymbol(first, code));
            char text[32];
            size_t n = keys::TextFromSymbol(xkb_state_key_get_one_sym(k.state, code), false, text, sizeof text);
            EXPECT_EQ(TextOf(k.state, code - 8), std::string(text, n));
        }
    }
}

}  // namespace
}  // namespace plat::wayland
