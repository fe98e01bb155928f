// Key codes and text from an xkb keyboard state. The codes come from the table the X path
// uses (xkb symbols are X's), so a key gets the same code on both.

#include "platform/backend/wayland/wayland_keys.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/backend/backend.h"
#include "platform/backend/key_symbols.h"

namespace plat::wayland {

uint16_t VirtualKeyOf(xkb_state* state, uint32_t key) {
    const xkb_keycode_t code = key + 8;
    xkb_keymap* keymap = xkb_state_get_keymap(state);
    const xkb_keysym_t* syms = nullptr;
    xkb_keysym_t first = 0;
    xkb_layout_index_t layout = xkb_state_key_get_layout(state, code);
    if (layout != XKB_LAYOUT_INVALID && xkb_keymap_key_get_syms_by_level(keymap, code, layout, 0, &syms) > 0)
        first = syms[0];
    return keys::VirtualKeyFromSymbol(first, code);
}

std::string TextOf(xkb_state* state, uint32_t key) {
    char text[sizeof Event::text];
    int n = xkb_state_key_get_utf8(state, key + 8, text, sizeof text);
    if (n <= 0 || n >= static_cast<int>(sizeof text)) return {};
    auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x20 || first == 0x7F) return {};
    return std::string(text, static_cast<size_t>(n));
}

uint16_t ModifiersOf(xkb_state* state) {
    uint16_t m = 0;
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kModShift;
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kModCtrl;
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kModAlt;
    return m;
}

}  // namespace plat::wayland
