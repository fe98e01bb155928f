// Key codes from xkb symbols. The tables mirror the X path's: letters, digits and function
// keys by range, the rest one by one, and for a symbol without a code (an accented letter on
// a digit row, say) the US key at the same place; keys with neither share one code so that
// any key still wakes the saver.

#include "platform/backend/wayland/wayland_keys.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/backend/backend.h"
#include "platform/win16.h"

namespace plat::wayland {

namespace {

constexpr uint16_t kVkF13 = 0x7C;
constexpr uint16_t kVkLeftWin = 0x5B, kVkRightWin = 0x5C, kVkApps = 0x5D;
constexpr uint16_t kVkOemSemicolon = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
                   kVkOemPeriod = 0xBE, kVkOemSlash = 0xBF, kVkOemBackquote = 0xC0, kVkOemOpenBracket = 0xDB,
                   kVkOemBackslash = 0xDC, kVkOemCloseBracket = 0xDD, kVkOemQuote = 0xDE, kVkOem102 = 0xE2;
constexpr uint16_t kVkUnknown = 0xFF;

// The keypad keys keep their codes whatever Num Lock says, as on X.
uint16_t KeypadKey(uint32_t key) {
    switch (key) {
    case KEY_KP0: return VK_NUMPAD0;
    case KEY_KP1: return VK_NUMPAD0 + 1;
    case KEY_KP2: return VK_NUMPAD0 + 2;
    case KEY_KP3: return VK_NUMPAD0 + 3;
    case KEY_KP4: return VK_NUMPAD0 + 4;
    case KEY_KP5: return VK_NUMPAD0 + 5;
    case KEY_KP6: return VK_NUMPAD0 + 6;
    case KEY_KP7: return VK_NUMPAD0 + 7;
    case KEY_KP8: return VK_NUMPAD0 + 8;
    case KEY_KP9: return VK_NUMPAD0 + 9;
    case KEY_KPDOT:
    case KEY_KPCOMMA: return VK_DECIMAL;
    case KEY_KPASTERISK: return VK_MULTIPLY;
    case KEY_KPPLUS: return VK_ADD;
    case KEY_KPMINUS: return VK_SUBTRACT;
    case KEY_KPSLASH: return VK_DIVIDE;
    case KEY_KPENTER: return VK_RETURN;
    default: return 0;
    }
}

uint16_t KeyFromSym(xkb_keysym_t sym) {
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return static_cast<uint16_t>('A' + (sym - XKB_KEY_a));
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return static_cast<uint16_t>('A' + (sym - XKB_KEY_A));
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return static_cast<uint16_t>('0' + (sym - XKB_KEY_0));
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return static_cast<uint16_t>(VK_F1 + (sym - XKB_KEY_F1));
    if (sym >= XKB_KEY_F13 && sym <= XKB_KEY_F24) return static_cast<uint16_t>(kVkF13 + (sym - XKB_KEY_F13));
    switch (sym) {
    case XKB_KEY_Return: return VK_RETURN;
    case XKB_KEY_Escape: return VK_ESCAPE;
    case XKB_KEY_BackSpace: return VK_BACK;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: return VK_TAB;
    case XKB_KEY_space: return VK_SPACE;
    case XKB_KEY_Left: return VK_LEFT;
    case XKB_KEY_Right: return VK_RIGHT;
    case XKB_KEY_Up: return VK_UP;
    case XKB_KEY_Down: return VK_DOWN;
    case XKB_KEY_Home: return VK_HOME;
    case XKB_KEY_End: return VK_END;
    case XKB_KEY_Prior: return VK_PRIOR;
    case XKB_KEY_Next: return VK_NEXT;
    case XKB_KEY_Insert: return VK_INSERT;
    case XKB_KEY_Delete: return VK_DELETE;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return VK_SHIFT;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return VK_CONTROL;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
    case XKB_KEY_ISO_Level3_Shift: return VK_MENU;
    case XKB_KEY_Super_L: return kVkLeftWin;
    case XKB_KEY_Super_R: return kVkRightWin;
    case XKB_KEY_Menu: return kVkApps;
    case XKB_KEY_Caps_Lock: return VK_CAPITAL;
    case XKB_KEY_Num_Lock: return VK_NUMLOCK;
    case XKB_KEY_Scroll_Lock: return VK_SCROLL;
    case XKB_KEY_Pause: return VK_PAUSE;
    case XKB_KEY_Print: return VK_SNAPSHOT;
    case XKB_KEY_Clear: return VK_CLEAR;
    case XKB_KEY_semicolon: return kVkOemSemicolon;
    case XKB_KEY_equal: return kVkOemPlus;
    case XKB_KEY_comma: return kVkOemComma;
    case XKB_KEY_minus: return kVkOemMinus;
    case XKB_KEY_period: return kVkOemPeriod;
    case XKB_KEY_slash: return kVkOemSlash;
    case XKB_KEY_grave: return kVkOemBackquote;
    case XKB_KEY_bracketleft: return kVkOemOpenBracket;
    case XKB_KEY_backslash: return kVkOemBackslash;
    case XKB_KEY_bracketright: return kVkOemCloseBracket;
    case XKB_KEY_apostrophe: return kVkOemQuote;
    default: return 0;
    }
}

// The key at that place on a US keyboard.
uint16_t KeyFromPlace(uint32_t key) {
    static constexpr uint32_t kLetters[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                            KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                            KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    for (uint32_t i = 0; i < 26; ++i)
        if (kLetters[i] == key) return static_cast<uint16_t>('A' + i);
    if (key >= KEY_1 && key <= KEY_9) return static_cast<uint16_t>('1' + (key - KEY_1));
    // The keys past F12 where the keymap names them by what they launch (XF86Tools...).
    if (key >= KEY_F13 && key <= KEY_F18) return static_cast<uint16_t>(kVkF13 + (key - KEY_F13));
    switch (key) {
    case KEY_CONFIG: return kVkF13;
    case KEY_0: return '0';
    case KEY_102ND: return kVkOem102;
    case KEY_SEMICOLON: return kVkOemSemicolon;
    case KEY_EQUAL: return kVkOemPlus;
    case KEY_COMMA: return kVkOemComma;
    case KEY_MINUS: return kVkOemMinus;
    case KEY_DOT: return kVkOemPeriod;
    case KEY_SLASH: return kVkOemSlash;
    case KEY_GRAVE: return kVkOemBackquote;
    case KEY_LEFTBRACE: return kVkOemOpenBracket;
    case KEY_BACKSLASH: return kVkOemBackslash;
    case KEY_RIGHTBRACE: return kVkOemCloseBracket;
    case KEY_APOSTROPHE: return kVkOemQuote;
    default: return kVkUnknown;
    }
}

}  // namespace

uint16_t VirtualKeyOf(xkb_state* state, uint32_t key) {
    if (uint16_t vk = KeypadKey(key)) return vk;
    const xkb_keycode_t code = key + 8;
    xkb_keymap* keymap = xkb_state_get_keymap(state);
    const xkb_keysym_t* syms = nullptr;
    xkb_layout_index_t layout = xkb_state_key_get_layout(state, code);
    if (layout != XKB_LAYOUT_INVALID && xkb_keymap_key_get_syms_by_level(keymap, code, layout, 0, &syms) > 0)
        if (uint16_t vk = KeyFromSym(syms[0])) return vk;
    return KeyFromPlace(key);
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
