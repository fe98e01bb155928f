// One seat of the compositor: its keyboard through xkbcommon (keymaps that change with every
// keyboard plugged in, key repeat made here from the compositor's rate) and its pointer,
// turned into the platform's events.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend/key_compose.h"

struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace plat {
class WaylandBackend;
}

namespace plat::wayland {

class Seat {
public:
    Seat(WaylandBackend& owner, uint32_t name, wl_seat* seat, xkb_context* xkb);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    uint32_t Name() const { return name_; }
    // When the held key repeats next (UINT64_MAX: none), and the repeats due by `nowMs`.
    uint64_t RepeatDue() const { return repeatDue_; }
    void Repeat(uint64_t nowMs);
    void ShowPointer(bool visible);
    // Forgets a dead key or Compose sequence half typed.
    void DropComposeSequence() { composer_.Reset(); }
    // A surface that is going: the pointer is no longer over it.
    void Forget(wl_surface* surface);

    struct Hooks;
    friend struct Hooks;

private:
    void KeyDown(uint32_t key, bool repeat);
    void HidePointer();

    WaylandBackend& owner_;
    uint32_t name_;
    wl_seat* seat_;
    xkb_context* xkb_;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    // Keys held when the keyboard came to the lock: they count once let go and pressed again.
    std::vector<uint32_t> held_;
    keys::Composer composer_;  // dead keys and the Compose key
    int32_t repeatRate_ = 25, repeatDelay_ = 600;
    uint32_t repeatKey_ = 0;
    uint64_t repeatDue_ = UINT64_MAX;
    uint32_t pointerSerial_ = 0;
    wl_surface* over_ = nullptr;
    bool axis_ = false;  // a wheel turned within the current pointer frame
};

}  // namespace plat::wayland
