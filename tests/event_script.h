// Input for the headless backend, built by what it is, so that a script reads as what the
// user does: the one way the tests and the fuzz targets write the events they script.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/backend/headless/headless_backend.h"

namespace events {

inline plat::Event Of(plat::EventType type) {
    plat::Event ev;
    ev.type = type;
    return ev;
}
inline plat::Event Key(plat::EventType type, uint16_t vk, uint16_t mods = 0) {
    plat::Event ev = Of(type);
    ev.vk = vk;
    ev.mods = mods;
    return ev;
}
inline plat::Event KeyDown(uint16_t vk, uint16_t mods = 0) { return Key(plat::EventType::KeyDown, vk, mods); }
inline plat::Event KeyUp(uint16_t vk, uint16_t mods = 0) { return Key(plat::EventType::KeyUp, vk, mods); }
// Text input as the display sends it: any bytes, cut to fit the event.
inline plat::Event Text(std::string_view bytes) {
    plat::Event ev = Of(plat::EventType::Text);
    bytes.copy(ev.text, std::min(bytes.size(), sizeof ev.text - 1));
    return ev;
}
inline plat::Event Pointer(plat::EventType type, int x, int y, uint8_t button = 0) {
    plat::Event ev = Of(type);
    ev.x = x;
    ev.y = y;
    ev.button = button;
    return ev;
}
inline plat::Event MouseMove(int x, int y) { return Pointer(plat::EventType::MouseMove, x, y); }
inline plat::Event ButtonDown(int x, int y, uint8_t button = plat::kButtonLeft) {
    return Pointer(plat::EventType::ButtonDown, x, y, button);
}
inline plat::Event ButtonUp(int x, int y, uint8_t button = plat::kButtonLeft) {
    return Pointer(plat::EventType::ButtonUp, x, y, button);
}

// Scripts `ev` to arrive `delayMs` after the backend's clock reads now.
inline void Script(plat::HeadlessBackend& backend, plat::Event ev, uint64_t delayMs = 0) {
    ev.timeMs = backend.NowMs() + delayMs;
    backend.Script(ev);
}
// Scripts `ev` to arrive at the backend's time `timeMs`.
inline void ScriptAt(plat::HeadlessBackend& backend, plat::Event ev, uint64_t timeMs) {
    ev.timeMs = timeMs;
    backend.Script(ev);
}

}  // namespace events
