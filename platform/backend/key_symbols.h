// The saver's keys as X and Wayland report them: a key symbol (X and xkbcommon share their
// values) and a key code (the kernel's key number plus 8 on both) turned into the old
// system's virtual-key code, and into the text the key types. The codes are the ones SDL gave
// for the same keys, so every backend gives a key the same code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::keys {

// Key codes the platform header has no name for; the values are the old system's.
constexpr uint16_t kVkF13 = 0x7C;
constexpr uint16_t kVkLeftWin = 0x5B, kVkRightWin = 0x5C, kVkApps = 0x5D;
constexpr uint16_t kVkOemSemicolon = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
                   kVkOemPeriod = 0xBE, kVkOemSlash = 0xBF, kVkOemBackquote = 0xC0, kVkOemOpenBracket = 0xDB,
                   kVkOemBackslash = 0xDC, kVkOemCloseBracket = 0xDD, kVkOemQuote = 0xDE, kVkOem102 = 0xE2;
// Keys the old system had no code for (media keys, keys with no symbol on this layout) still
// wake the saver: they all share this one.
constexpr uint16_t kVkUnknown = 0xFF;

// `symbol` is the key's symbol on its first level in the current layout (what the key says
// unshifted), 0 when it has none; `keycode` the key code. Never 0.
uint16_t VirtualKeyFromSymbol(uint32_t symbol, unsigned keycode);

// The UTF-8 text (at most `size` - 1 bytes, NUL-terminated) of a key press whose symbol,
// with the modifiers applied, is `symbol`; `control` when Ctrl turned it into a control
// character. Returns the length: 0 for keys that type nothing printable.
size_t TextFromSymbol(uint32_t symbol, bool control, char* out, size_t size);

}  // namespace plat::keys
