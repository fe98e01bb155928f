// The old system's key codes for the keys of a Wayland keyboard, the same codes the X path
// gives the same keys, and the text a press types.
#pragma once

#include <cstdint>
#include <string>

struct xkb_state;

namespace plat::wayland {

// The code of evdev key `key` (a wl_keyboard key, without xkb's offset of 8) in `state`:
// the symbol the key has without modifiers on the active layout decides, and keys whose
// symbol has no code of its own get the code of the key at that place on a US keyboard.
uint16_t VirtualKeyOf(xkb_state* state, uint32_t key);

// The characters a press of `key` types in `state`; empty for control characters, which
// the X path does not report as text either.
std::string TextOf(xkb_state* state, uint32_t key);

// The platform's modifier bits held in `state`.
uint16_t ModifiersOf(xkb_state* state);

}  // namespace plat::wayland
