// The saver's keys on X, read straight from the X server: an X key symbol and key code
// turned into the old system's virtual-key code, and into the text the key types. The codes
// are the ones the SDL path gives for the same keys.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::x11 {

// Keys the old system had no code for (media keys, keys with no symbol on this layout) still
// wake the saver: they all share this one.
constexpr uint16_t kVkUnknown = 0xFF;

// `symbol` is the key's symbol on its first level in the current group (what the key says
// unshifted), NoSymbol (0) when it has none; `keycode` the X key code. Never 0.
uint16_t VirtualKeyFromX(unsigned long symbol, unsigned keycode);

// The UTF-8 text (at most `size` - 1 bytes, NUL-terminated) of a key press whose symbol,
// with the modifiers applied, is `symbol`; `control` when Ctrl turned it into a control
// character. Returns the length: 0 for keys that type nothing printable.
size_t TextFromX(unsigned long symbol, bool control, char* out, size_t size);

}  // namespace plat::x11
