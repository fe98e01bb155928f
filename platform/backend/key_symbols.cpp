// Key symbols and key codes, as X and xkbcommon share them, to the old system's virtual keys
// and to text.

#include "platform/backend/key_symbols.h"

#include <xkbcommon/xkbcommon.h>

#include <cstring>

#include "platform/win16.h"

namespace plat::keys {

namespace {

// A symbol that stands for a character: the key is named by what it types on this layout.
uint16_t FromCharacter(uint32_t s) {
    if (s >= XKB_KEY_a && s <= XKB_KEY_z) return static_cast<uint16_t>('A' + (s - XKB_KEY_a));
    if (s >= XKB_KEY_0 && s <= XKB_KEY_9) return static_cast<uint16_t>(s);
    switch (s) {
    case XKB_KEY_space: return VK_SPACE;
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

// A symbol for a key that types no character: function, editing, keypad and modifier keys.
uint16_t FromFunction(uint32_t s) {
    if (s >= XKB_KEY_F1 && s <= XKB_KEY_F12) return static_cast<uint16_t>(VK_F1 + (s - XKB_KEY_F1));
    if (s >= XKB_KEY_F13 && s <= XKB_KEY_F24) return static_cast<uint16_t>(kVkF13 + (s - XKB_KEY_F13));
    if (s >= XKB_KEY_KP_0 && s <= XKB_KEY_KP_9) return static_cast<uint16_t>(VK_NUMPAD0 + (s - XKB_KEY_KP_0));
    switch (s) {
    // Without Num Lock the keypad's digits are its editing keys; they keep the digits' codes.
    case XKB_KEY_KP_Insert: return VK_NUMPAD0;
    case XKB_KEY_KP_End: return VK_NUMPAD0 + 1;
    case XKB_KEY_KP_Down: return VK_NUMPAD0 + 2;
    case XKB_KEY_KP_Next: return VK_NUMPAD0 + 3;
    case XKB_KEY_KP_Left: return VK_NUMPAD0 + 4;
    case XKB_KEY_KP_Begin: return VK_NUMPAD0 + 5;
    case XKB_KEY_KP_Right: return VK_NUMPAD0 + 6;
    case XKB_KEY_KP_Home: return VK_NUMPAD0 + 7;
    case XKB_KEY_KP_Up: return VK_NUMPAD0 + 8;
    case XKB_KEY_KP_Prior: return VK_NUMPAD0 + 9;
    case XKB_KEY_KP_Delete:
    case XKB_KEY_KP_Decimal:
    case XKB_KEY_KP_Separator: return VK_DECIMAL;
    case XKB_KEY_KP_Multiply: return VK_MULTIPLY;
    case XKB_KEY_KP_Add: return VK_ADD;
    case XKB_KEY_KP_Subtract: return VK_SUBTRACT;
    case XKB_KEY_KP_Divide: return VK_DIVIDE;
    case XKB_KEY_KP_Enter:
    case XKB_KEY_Return: return VK_RETURN;
    case XKB_KEY_Escape: return VK_ESCAPE;
    case XKB_KEY_BackSpace: return VK_BACK;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: return VK_TAB;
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
    case XKB_KEY_ISO_Level3_Shift: return VK_MENU;  // AltGr
    case XKB_KEY_Super_L: return kVkLeftWin;
    case XKB_KEY_Super_R: return kVkRightWin;
    case XKB_KEY_Menu: return kVkApps;
    case XKB_KEY_Caps_Lock: return VK_CAPITAL;
    case XKB_KEY_Num_Lock: return VK_NUMLOCK;
    case XKB_KEY_Scroll_Lock: return VK_SCROLL;
    case XKB_KEY_Pause: return VK_PAUSE;
    case XKB_KEY_Print: return VK_SNAPSHOT;
    case XKB_KEY_Clear: return VK_CLEAR;
    default: return 0;
    }
}

// Where the key sits (the kernel's key numbers are X key codes less 8): layouts whose keys
// type other characters (accented letters, say) keep the codes of the US keys in their place,
// and a few keys with symbols of their own keep the codes SDL gives them by place.
uint16_t FromPlace(unsigned keycode) {
    static constexpr char kRows[][14] = {
        {0, 0, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'},  // 0-11
        {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P'},          // 16-25
        {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L'},               // 30-38
        {'Z', 'X', 'C', 'V', 'B', 'N', 'M'},                         // 44-50
    };
    if (keycode < 8) return kVkUnknown;
    unsigned k = keycode - 8;
    if (k >= 2 && k <= 11) return static_cast<uint16_t>(kRows[0][k]);
    if (k >= 16 && k <= 25) return static_cast<uint16_t>(kRows[1][k - 16]);
    if (k >= 30 && k <= 38) return static_cast<uint16_t>(kRows[2][k - 30]);
    if (k >= 44 && k <= 50) return static_cast<uint16_t>(kRows[3][k - 44]);
    // The keys past F12 where X names them by what they launch (XF86Tools, XF86Launch5...).
    if (k >= 183 && k <= 188) return static_cast<uint16_t>(kVkF13 + (k - 183));
    switch (k) {
    case 12: return kVkOemMinus;
    case 13: return kVkOemPlus;
    case 26: return kVkOemOpenBracket;
    case 27: return kVkOemCloseBracket;
    case 39: return kVkOemSemicolon;
    case 40: return kVkOemQuote;
    case 41: return kVkOemBackquote;
    case 43: return kVkOemBackslash;
    case 51: return kVkOemComma;
    case 52: return kVkOemPeriod;
    case 53: return kVkOemSlash;
    case 86: return kVkOem102;
    case 171: return kVkF13;  // the configuration key
    default: return kVkUnknown;
    }
}

}  // namespace

uint16_t VirtualKeyFromSymbol(uint32_t symbol, unsigned keycode) {
    if (uint16_t vk = FromCharacter(symbol)) return vk;
    if (uint16_t vk = FromFunction(symbol)) return vk;
    return FromPlace(keycode);
}

size_t TextFromSymbol(uint32_t symbol, bool control, char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = '\0';
    if (control || symbol == 0) return 0;
    char utf8[8] = {};
    int n = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(symbol), utf8, sizeof utf8);
    // n counts the terminating NUL; control characters (Return, Tab, Backspace) are keys, not text.
    if (n <= 1 || static_cast<unsigned char>(utf8[0]) < 0x20 || utf8[0] == 0x7F) return 0;
    size_t len = std::strlen(utf8);
    if (len >= size) return 0;
    std::memcpy(out, utf8, len + 1);
    return len;
}

}  // namespace plat::keys
