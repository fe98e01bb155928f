// What holding the desk needs on X that SDL does not expose: the keyboard and pointer grabs
// taken (and taken again), the saver window kept mapped, raised and focused, the keys that
// were already down when it started, the X screen's own size, and an end to the process
// when the X connection or the saver window is lost; a menu's window shown without the
// focus, and the pointer's place on the screen over the dialogs. Only this file includes Xlib.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>

#include "platform/core/geometry.h"

struct SDL_Window;
struct SDL_SysWMmsg;

namespace plat::x11 {

// Makes a lost X connection end the process at once, with one line on standard error and
// exit code 1. Xlib's own handler exits through the exit handlers, which would tear down
// the display on the dead connection and spin. Safe to call before the display is open.
void InstallFatalHandlers();

// Maps (shows) the window on top without moving the keyboard focus to it; false when SDL
// is not on X, and nothing was done.
bool MapWithoutFocus(SDL_Window* window);

// The X screen's own size, with or without RandR outputs; false when SDL is not on X.
bool ScreenSize(SDL_Window* any, int& width, int& height);

// Dialog windows of configuration mode: what the desktop must know of them that SDL cannot
// say, and raising one without asking for the focus. Each does nothing off X11.
// Before the window is mapped: a dialog belonging to another window, not a main window.
void MarkDialog(SDL_Window* window);
// _NET_WM_STATE_MODAL, as a property before the window is mapped and as a request after.
void SetModal(SDL_Window* window, bool modal);
// Restacks the window on top without the activation request SDL_RaiseWindow adds.
void RaiseWithoutFocus(SDL_Window* window);
// Whether a window manager runs that moves windows on request (_NET_WM_MOVERESIZE), so that
// caption drags can be handed to it; true off X11, where the compositor always does.
bool WindowManagerMoves(SDL_Window* window);

// The pointer over configuration mode's windows, as X reports it: each motion, button and
// crossing event carries the pointer's place on the screen at that moment. SDL keeps only
// the place within the window, which a program that moves the window under the pointer (a
// caption drag) cannot turn back into a place on the screen, and it drops motion that
// leaves the place within the window unchanged.
struct ScreenPointer {
    unsigned long window = 0;  // the X window it was reported to; 0 when not a pointer event
    int x = 0, y = 0;          // on the root window
    bool moved = false;        // motion or a crossing, not a button
};
ScreenPointer PointerOf(const SDL_SysWMmsg& msg);
// The X window of an SDL window, 0 off X11.
unsigned long WindowId(SDL_Window* window);
// Where the pointer is on the root window now, asked of the server; false off X11.
bool QueryPointer(SDL_Window* any, int& x, int& y);

// Whether the display named by $DISPLAY takes this many connections (at most 4) at once,
// tried with the program's own, closed again. OutOfResources (`error` says which: EMFILE,
// ENFILE or ENOMEM) is the program's own lack of file descriptors or memory, not an absent
// display.
enum class Reach { Open, NoDisplay, OutOfResources };
Reach ProbeDisplay(int connections, int& error);

// The desktop's font resolution (the resource Xft.dpi), or 0 when none is set.
int FontDpi();

enum class KeyEvent : uint8_t {
    NotKey,     // not a key event of the saver window
    Press,      // a key pressed after the saver took the keyboard
    HeldPress,  // the auto-repeat of a key that was already down at the start
    Release,
    HeldRelease,  // a key that was down at the start comes up: from now on it counts
};

class SaverDesk {
public:
    // Null when the window is not an X window (Wayland, say).
    static std::unique_ptr<SaverDesk> Attach(SDL_Window* window);
    ~SaverDesk();
    SaverDesk(const SaverDesk&) = delete;
    SaverDesk& operator=(const SaverDesk&) = delete;

    // Notes the keys down now, asks for the events the watch needs, maps, raises and focuses
    // the window and takes both grabs.
    void Take();
    // Keeps the desk: the grabs taken again when lost, the window raised when another maps.
    // Called often (every event wait); does work at most every `kCheckMs`.
    void Keep(uint64_t nowMs);
    // Focus and grabs taken back now. SDL lets go of both grabs whenever it sees the focus
    // come or go (it never took them itself), so both are called right after it does.
    void Reclaim();
    bool Grab();
    // One raw X event of the connection. Ends the process when the saver window is gone.
    KeyEvent Watch(const SDL_SysWMmsg& msg);
    // True when the root window changed size since the last call.
    bool TakeScreenChange();

    // When Keep next wants to run (the backend waits no longer than that for events).
    uint64_t NextCheckMs() const;

    static constexpr uint64_t kCheckMs = 200, kRetryMs = 10;

private:
    SaverDesk() = default;
    void Raise();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat::x11
