// The display the window manager presents on: the real one (SDL) or a headless one with a
// virtual clock for tests and tools. One table of operations, nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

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
    ScreenChanged,  // the screen changed size; x, y: its old width and height
    Moved,         // the desktop moved a native window: x, y (screen) of its top-left corner
};

enum Modifier : uint16_t { kModShift = 1, kModCtrl = 2, kModAlt = 4 };
enum Button : uint8_t { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };

struct Event {
    EventType type = EventType::None;
    uint64_t timeMs = 0;
    int window = 0;  // the native window it happened in (0: the screen-wide one)
    int x = 0, y = 0;
    uint8_t button = 0;
    uint16_t vk = 0;
    uint16_t mods = 0;
    bool repeat = false;
    char text[32] = {};
};

// What the desktop is told about a native window: its title for task bars, the native
// window it belongs to (0: none) and whether it blocks that one, its icon (ARGB, alpha in
// the top byte; empty: none) and where, in window coordinates, a press starts a move.
struct WindowRole {
    std::string title;
    int owner = 0;
    bool modal = false;
    const Surface* icon = nullptr;
    IRect caption;
    // A menu dropped from another window: shown above the others without ever taking the
    // keyboard focus from them.
    bool menu = false;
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
    // The keyboard focus moved to another window, or to none: a dead key or Compose sequence
    // half typed is dropped, as input methods drop it, so that the key that woke the saver
    // puts no accent on the first letter typed into its prompt.
    virtual void FocusMoved() {}
    // The monitors, in screen coordinates; together they lie within the screen. A display
    // that knows of none has one, the whole screen.
    virtual std::vector<IRect> Monitors() const { return {IRect{0, 0, ScreenWidth(), ScreenHeight()}}; }
    // Where each monitor leaves room for windows (without the desktop's panels), in the same
    // order as Monitors().
    virtual std::vector<IRect> WorkAreas() const { return Monitors(); }
    // The presentation scale is one for the whole process, since the screen, input and every
    // window share one coordinate space. Before anything is shown it may still come down:
    // this lowers it to the largest (at most the one asked for) at which a window of
    // `width` x `height` fits the work area of the monitor that holds the pointer, or that
    // whole monitor with `overPanels`. True when the screen changed size; once something is
    // shown the scale stays, and this does nothing.
    virtual bool FitScale(int width, int height, bool overPanels) {
        (void)width;
        (void)height;
        (void)overPanels;
        return false;
    }
    // False when FitScale would do nothing whatever the size (the scale is one already, or
    // something is shown): a caller can then spare itself measuring the window.
    virtual bool CanFitScale() const { return false; }

    // A display that can give each top-level window a native window of its own, on the real
    // desktop. Without that (or while one window covers the whole screen) the window
    // manager composes everything into Screen(). Ids are nonzero; positions are screen
    // coordinates, and input in a native window still reports screen coordinates.
    virtual bool SupportsWindows() const { return false; }
    virtual int OpenWindow(const IRect& screenRect, const WindowRole& role) {
        (void)screenRect;
        (void)role;
        return 0;
    }
    // The window's title, owner, modal state or caption changed.
    virtual void DescribeWindow(int id, const WindowRole& role) {
        (void)id;
        (void)role;
    }
    virtual void PlaceWindow(int id, const IRect& screenRect) {
        (void)id;
        (void)screenRect;
    }
    virtual void CloseWindow(int id) { (void)id; }
    // Brings the window to the top without activating it; with `focus`, asks the desktop to
    // activate it as well.
    virtual void RaiseWindow(int id, bool focus) {
        (void)id;
        (void)focus;
    }
    // Shows the rectangles (window coordinates) of `pixels` in the window.
    virtual void PresentWindow(int id, const Surface& pixels, const IRect* rects, int count) {
        (void)id;
        (void)pixels;
        (void)rects;
        (void)count;
    }
};

// The process's one backend; the user layer draws and reads input through it.
Backend* ActiveBackend();
void SetActiveBackend(std::unique_ptr<Backend> backend);

}  // namespace plat
