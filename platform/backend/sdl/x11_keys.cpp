// X key symbols and codes to the old system's virtual keys and to text.

#include "platform/backend/sdl/x11_keys.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>

#include "platform/win16.h"

namespace plat::x11 {

namespace {

constexpr uint16_t kVkF13 = 0x7C;
constexpr uint16_t kVkLeftWin = 0x5B, kVkRightWin = 0x5C, kVkApps = 0x5D;
constexpr uint16_t kVkOemSemicolon = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
                   kVkOemPeriod = 0xBE, kVkOemSlash = 0xBF, kVkOemBackquote = 0xC0, kVkOemOpenBracket = 0xDB,
                   kVkOemBackslash = 0xDC, kVkOemCloseBracket = 0xDD, kVkOemQuote = 0xDE, kVkOem102 = 0xE2;

// A symbol that stands for a character: the key is named by what it types on this layout.
uint16_t FromCharacter(unsigned long s) {
    if (s >= XK_a && s <= XK_z) return static_cast<uint16_t>('A' + (s - XK_a));
    if (s >= XK_0 && s <= XK_9) return static_cast<uint16_t>(s);
    switch (s) {
    case XK_space: return VK_SPACE;
    case XK_semicolon: return kVkOemSemicolon;
    case XK_equal: return kVkOemPlus;
    case XK_comma: return kVkOemComma;
    case XK_minus: return kVkOemMinus;
    case XK_period: return kVkOemPeriod;
    case XK_slash: return kVkOemSlash;
    case XK_grave: return kVkOemBackquote;
    case XK_bracketleft: return kVkOemOpenBracket;
    case XK_backslash: return kVkOemBackslash;
    case XK_bracketright: return kVkOemCloseBracket;
    case XK_apostrophe: return kVkOemQuote;
    default: return 0;
    }
}

// A symbol for a key that types no character: function, editing, keypad and modifier keys.
uint16_t FromFunction(unsigned long s) {
    if (s >= XK_F1 && s <= XK_F12) return static_cast<uint16_t>(VK_F1 + (s - XK_F1));
    if (s >= XK_F13 && s <= XK_F24) return static_cast<uint16_t>(kVkF13 + (s - XK_F13));
    if (s >= XK_KP_0 && s <= XK_KP_9) return static_cast<uint16_t>(VK_NUMPAD0 + (s - XK_KP_0));
    switch (s) {
    // Without Num Lock the keypad's digits are its editing keys; they keep the digits' codes.
    case XK_KP_Insert: return VK_NUMPAD0;
    case XK_KP_End: return VK_NUMPAD0 + 1;
    case XK_KP_Down: return VK_NUMPAD0 + 2;
    case XK_KP_Next: return VK_NUMPAD0 + 3;
    case XK_KP_Left: return VK_NUMPAD0 + 4;
    case XK_KP_Begin: return VK_NUMPAD0 + 5;
    case XK_KP_Right: return VK_NUMPAD0 + 6;
    case XK_KP_Home: return VK_NUMPAD0 + 7;
    case XK_KP_Up: return VK_NUMPAD0 + 8;
    case XK_KP_Prior: return VK_NUMPAD0 + 9;
    case XK_KP_Delete:
    case XK_KP_Decimal:
    case XK_KP_Separator: return VK_DECIMAL;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_KP_Enter:
    case XK_Return: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return VK_MENU;  // AltGr
    case XK_Super_L: return kVkLeftWin;
    case XK_Super_R: return kVkRightWin;
    case XK_Menu: return kVkApps;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_Pause: return VK_PAUSE;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Clear: return VK_CLEAR;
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

uint16_t VirtualKeyFromX(unsigned long symbol, unsigned keycode) {
    if (uint16_t vk = FromCharacter(symbol)) return vk;
    if (uint16_t vk = FromFunction(symbol)) return vk;
    return FromPlace(keycode);
}

size_t TextFromX(unsigned long symbol, bool control, char* out, size_t size) {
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

}  // namespace plat::x11
