// Keyboard and pointer of a seat. Keys arrive as evdev codes with the keymap of whichever
// keyboard typed them; the pointer in the coordinates of the lock surface it is over.

#include "platform/backend/wayland/wayland_seat.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/backend/wayland/wayland_backend.h"
#include "platform/backend/wayland/wayland_keys.h"

namespace plat::wayland {

// Turns what a seat reports into events on the owner's queue. libwayland calls these static hooks
// with the Seat as `data`; a capability change creates or releases the keyboard and pointer, whose
// hooks then go to KeyDown, to the owner's PointerAt or straight to its Queue. Keymap sets the xkb
// state, Modifiers keeps it current, and codes, modifier bits and text are read from it. Held keys
// repeat by the clock: a press sets `repeatDue_`, Repeat must be called as time passes, and
// UINT64_MAX there means that nothing repeats. The serial and surface saved on pointer entry serve
// the later cursor and motion calls.
struct Seat::Hooks {
    static void Capabilities(void* data, wl_seat* seat, uint32_t caps) {
        auto* s = static_cast<Seat*>(data);
        const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD, pointer = caps & WL_SEAT_CAPABILITY_POINTER;
        // The compositor sends the whole set again on a change, so the stored pointer tells a
        // device that has just appeared from one already bound; without that test a second
        // keyboard object would deliver each key twice.
        if (keyboard && !s->keyboard_) {
            s->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(s->keyboard_, &kKeyboard, s);
        } else if (!keyboard && s->keyboard_) {
            wl_keyboard_release(s->keyboard_);
            s->keyboard_ = nullptr;
            // No release will arrive from a keyboard that is gone, so a key held at that moment
            // would otherwise repeat for ever.
            s->repeatDue_ = UINT64_MAX;
        }
        if (pointer && !s->pointer_) {
            s->pointer_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(s->pointer_, &kPointer, s);
        } else if (!pointer && s->pointer_) {
            wl_pointer_release(s->pointer_);
            s->pointer_ = nullptr;
            s->over_ = nullptr;
        }
    }
    static void SeatName(void*, wl_seat*, const char*) {}
    // libwayland keeps a pointer to the table instead of copying it, hence static storage; the
    // entries must stand in the protocol's event order.
    static constexpr wl_seat_listener kSeat = {Capabilities, SeatName};

    static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        auto* s = static_cast<Seat*>(data);
        xkb_keymap* keymap = nullptr;
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                // The size sent counts the terminating NUL, which xkb does not want in the length;
                // strnlen leaves it out and stays within the mapping if there is none.
                keymap = xkb_keymap_new_from_buffer(s->xkb_, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
                munmap(text, size);
            }
        }
        // The descriptor belongs to the client whatever the format, so it is closed on each path,
        // or every keymap sent would leak one.
        close(fd);
        // A keymap that cannot be read keeps the one before; keys still wake the saver.
        if (!keymap) return;
        // The new state is made before the old pair is let go, so a failure here leaves the
        // earlier keymap and state in use together.
        xkb_state* state = xkb_state_new(keymap);
        if (!state) {
            xkb_keymap_unref(keymap);
            return;
        }
        if (s->state_) xkb_state_unref(s->state_);
        if (s->keymap_) xkb_keymap_unref(s->keymap_);
        s->keymap_ = keymap;
        s->state_ = state;
        s->repeatDue_ = UINT64_MAX;
    }
    static void Enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) {
        auto* s = static_cast<Seat*>(data);
        // Keys already down when the focus arrives were not pressed here: they are remembered so
        // that Key reports no press for them until they have been released once.
        s->held_.clear();
        const auto* k = static_cast<const uint32_t*>(keys->data);
        for (size_t i = 0; i < keys->size / sizeof(uint32_t); ++i) s->held_.push_back(k[i]);
    }
    static void Leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
        static_cast<Seat*>(data)->repeatDue_ = UINT64_MAX;
    }
    static void Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        auto* s = static_cast<Seat*>(data);
        auto held = std::find(s->held_.begin(), s->held_.end(), key);
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
            if (held != s->held_.end()) return;
            s->KeyDown(key, false);
            return;
        }
        if (held != s->held_.end()) s->held_.erase(held);
        // Only the key that repeats stops the repeat. With A held and then B, `repeatKey_` is B,
        // and letting go of A leaves B repeating.
        if (key == s->repeatKey_) s->repeatDue_ = UINT64_MAX;
        Event e;
        e.type = EventType::KeyUp;
        if (s->state_) {
            e.vk = VirtualKeyOf(s->state_, key);
            e.mods = ModifiersOf(s->state_);
        }
        s->owner_.Queue(e);
    }
    static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                          uint32_t group) {
        auto* s = static_cast<Seat*>(data);
        // The compositor sends the finished masks, so keys are never fed to the state one by one.
        // The group goes in as the locked layout, with the depressed and latched layouts at 0.
        if (s->state_) xkb_state_update_mask(s->state_, depressed, latched, locked, 0, 0, group);
    }
    static void RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
        auto* s = static_cast<Seat*>(data);
        // Rate is in keys per second and delay in milliseconds. Negative values become 0, since
        // KeyDown casts the delay to unsigned, where a negative one would turn into an enormous
        // wait.
        s->repeatRate_ = std::max(rate, 0);
        s->repeatDelay_ = std::max(delay, 0);
        if (rate <= 0) s->repeatDue_ = UINT64_MAX;
    }
    static constexpr wl_keyboard_listener kKeyboard = {Keymap, Enter, Leave, Key, Modifiers, RepeatInfo};

    static void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        auto* s = static_cast<Seat*>(data);
        // The serial must be stored before ShowPointer, which passes it on: the compositor ignores
        // a cursor set with an outdated one. The cursor has to be set on each entry, as it is
        // undefined until then.
        s->pointerSerial_ = serial;
        s->over_ = surface;
        s->ShowPointer(s->owner_.pointerVisible_);
        s->owner_.PointerAt(surface, wl_fixed_to_double(x), wl_fixed_to_double(y), true);
    }
    static void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<Seat*>(data)->over_ = nullptr; }
    static void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        auto* s = static_cast<Seat*>(data);
        if (s->over_) s->owner_.PointerAt(s->over_, wl_fixed_to_double(x), wl_fixed_to_double(y), true);
    }
    static void Button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
        auto* s = static_cast<Seat*>(data);
        Event e;
        e.type = state == WL_POINTER_BUTTON_STATE_PRESSED ? EventType::ButtonDown : EventType::ButtonUp;
        // The old system knew three buttons; any other touch of the mouse counts as the middle one.
        e.button = button == BTN_LEFT ? kButtonLeft : button == BTN_RIGHT ? kButtonRight : kButtonMiddle;
        // A button event carries no position, so the owner's last known one is used.
        s->owner_.GetPointer(e.x, e.y);
        s->owner_.Queue(e);
    }
    // Only noted here; Frame ends the group, so a diagonal scroll with two axis events makes one
    // click, not two.
    static void Axis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { static_cast<Seat*>(data)->axis_ = true; }
    static void Frame(void* data, wl_pointer*) {
        auto* s = static_cast<Seat*>(data);
        if (!s->axis_) return;
        // A turn of the wheel is a click of the middle button, as on X.
        s->axis_ = false;
        Event e;
        e.type = EventType::ButtonDown;
        e.button = kButtonMiddle;
        s->owner_.GetPointer(e.x, e.y);
        s->owner_.Queue(e);
        e.type = EventType::ButtonUp;
        s->owner_.Queue(e);
    }
    // Empty but needed: libwayland aborts the process when an event arrives whose table entry is
    // null.
    static void AxisSource(void*, wl_pointer*, uint32_t) {}
    static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static void AxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
    static constexpr wl_pointer_listener kPointer = {PointerEnter, PointerLeave, Motion,       Button,
                                                     Axis,         Frame,        AxisSource,   AxisStop,
                                                     AxisDiscrete, AxisValue120};
};

Seat::Seat(WaylandBackend& owner, uint32_t name, wl_seat* seat, xkb_context* xkb)
    : owner_(owner), name_(name), seat_(seat), xkb_(xkb) {
    // The listener holds `this`, so a Seat must stay at one address for as long as its proxies
    // live.
    wl_seat_add_listener(seat_, &Hooks::kSeat, this);
}

Seat::~Seat() {
    if (keyboard_) wl_keyboard_release(keyboard_);
    if (pointer_) wl_pointer_release(pointer_);
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    // Release tells the compositor, but a seat bound at an older version lacks that request and
    // can only be dropped on the client's side.
    if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat_);
    else
        wl_seat_destroy(seat_);
}

void Seat::KeyDown(uint32_t key, bool repeat) {
    Event e;
    e.type = EventType::KeyDown;
    e.repeat = repeat;
    // Without a keymap yet a key is still a key: it wakes the saver.
    e.vk = state_ ? VirtualKeyOf(state_, key) : 0xFF;
    e.mods = state_ ? ModifiersOf(state_) : 0;
    owner_.Queue(e);
    if (state_) {
        // A key held with Ctrl is a command, never part of a sequence.
        char composed[sizeof Event::text];
        keys::Composer::Result r = keys::Composer::Result::Pass;
        // Pass leaves the text to TextOf, Composed replaces it, and any other result types
        // nothing, as in the middle of a sequence. Ctrl+C skips the composer, and TextOf then
        // drops its control character.
        if (!(e.mods & kModCtrl)) r = composer_.Feed(xkb_state_key_get_one_sym(state_, key + 8), composed, sizeof composed);
        std::string text;
        if (r == keys::Composer::Result::Pass) text = TextOf(state_, key);
        if (r == keys::Composer::Result::Composed) text = composed;
        if (!text.empty()) {
            Event t;
            t.type = EventType::Text;
            // TextOf returns fewer bytes than Event::text has room for, so its text fits.
            std::memcpy(t.text, text.data(), text.size());
            owner_.Queue(t);
        }
    }
    // A repeat must not set the delay again, since Repeat has already chosen the next time.
    if (repeat) return;
    if (keymap_ && repeatRate_ > 0 && xkb_keymap_key_repeats(keymap_, key + 8)) {
        repeatKey_ = key;
        repeatDue_ = owner_.NowMs() + static_cast<uint64_t>(repeatDelay_);
    } else {
        // A key that does not repeat, such as Shift, also ends the repeat of the key held before
        // it.
        repeatDue_ = UINT64_MAX;
    }
}

void Seat::Repeat(uint64_t nowMs) {
    // One repeat per call at most: a program that was busy gets one, not a burst.
    if (repeatDue_ > nowMs) return;
    const uint64_t interval = 1000 / static_cast<uint64_t>(std::max(repeatRate_, 1));
    repeatDue_ += interval;
    // At 25 keys a second the interval is 40 ms. Due at 1000 and called at 1010, the next is 1040,
    // which keeps the rhythm; called at 1100, 1040 has passed, so it becomes 1140 and the missed
    // ones are dropped.
    if (repeatDue_ <= nowMs) repeatDue_ = nowMs + interval;
    KeyDown(repeatKey_, true);
}

void Seat::HidePointer() {
    // A null surface is how the protocol hides the cursor.
    if (pointer_) wl_pointer_set_cursor(pointer_, pointerSerial_, nullptr, 0, 0);
}

void Seat::ShowPointer(bool visible) {
    if (!pointer_) return;
    int hotX = 0, hotY = 0;
    wl_surface* arrow = visible ? owner_.Arrow(hotX, hotY) : nullptr;
    // Reached when hiding is asked for and also when no arrow can be had.
    if (!arrow) {
        HidePointer();
        return;
    }
    wl_pointer_set_cursor(pointer_, pointerSerial_, arrow, hotX, hotY);
}

void Seat::Forget(wl_surface* surface) {
    // To be called before a lock surface is destroyed, or the next Motion would hand its dangling
    // pointer to PointerAt.
    if (surface && over_ == surface) over_ = nullptr;
}

}  // namespace plat::wayland
