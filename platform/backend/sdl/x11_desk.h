// What the desktop needs on X that SDL does not expose: the X screen's own size, an end to
// the process when the X connection or the saver window is lost, a menu's window shown
// without the focus, and the pointer's place on the screen over the dialogs. The saver's
// hold on the desk is x11_saver_desk.h.
#pragma once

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
// Ends the process at once: the line on standard error, exit code 1, no exit handlers.
[[noreturn]] void Die(const char* line);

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

// Hands the server what Xlib holds for it, if anything. XFlush reads the connection too,
// two system calls that find nothing on a quiet one.
void FlushPending(struct _XDisplay* display);

// The saver window, whose destruction ends the process (one line, exit code 1), and the
// desk's own connection (x11_saver_desk.h), whose errors never do: a window it puts back
// may be gone by the time the server reads the request. 0 and null: none.
void WatchSaverWindow(unsigned long window, struct _XDisplay* desk);

}  // namespace plat::x11
