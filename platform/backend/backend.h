// The display the window manager presents on: the real one (SDL) or a headless one with a
// virtual clock for tests and tools. One table of operations, nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/geometry.h"
#include "platform/gdi/surface.h"

namespace plat {

enum class EventType : uint8_t {
    None,
    KeyDown,      // vk, repeat, mods
    KeyUp,        // vk, mods
    Text,         // text (UTF-8, one or more characters)
    MouseMove,    // x, y (screen)
    ButtonDown,   // button, x, y
    ButtonUp,     // button, x, y
    FocusGained,  // the display window got the keyboard focus
    FocusLost,
    CloseRequest,  // the desktop asks the display window to close
    Expose,        // the screen lost its pixels: compose it again
    Terminate,     // the process is asked to end (no more input will come)
};

enum Modifier : uint16_t { kModShift = 1, kModCtrl = 2, kModAlt = 4 };
enum Button : uint8_t { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };

struct Event {
    EventType type = EventType::None;
    uint64_t timeMs = 0;
    int x = 0, y = 0;
    uint8_t button = 0;
    uint16_t vk = 0;
    uint16_t mods = 0;
    bool repeat = false;
    char text[32] = {};
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // Milliseconds on this backend's clock (real or virtual), from an arbitrary start.
    virtual uint64_t NowMs() = 0;
    // Waits for the next event until the clock reaches `deadlineMs` (UINT64_MAX: no limit).
    // Returns false when the deadline passed without an event.
    virtual bool WaitEvent(Event& out, uint64_t deadlineMs) = 0;
    // Takes an event only if one is ready now.
    virtual bool PollEvent(Event& out) = 0;

    // The composed screen, and the rectangles of it that changed since the last call.
    virtual Surface& Screen() = 0;
    virtual void Present(const IRect* rects, int count) = 0;

    // Pointer position on the screen, read at the moment of the call, and moving it.
    virtual void GetPointer(int& x, int& y) = 0;
    virtual void WarpPointer(int x, int y) = 0;
    virtual void SetPointerVisible(bool visible) = 0;
    virtual void Beep() {}
};

// The process's one backend; the user layer draws and reads input through it.
Backend* ActiveBackend();
void SetActiveBackend(std::unique_ptr<Backend> backend);

}  // namespace plat
