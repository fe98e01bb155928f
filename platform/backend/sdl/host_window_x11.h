// What a display mode needs of X11 itself, beyond SDL: finding the window it is given,
// following that window without taking its input, and noticing when it goes away.
#pragma once

#include <string>

struct SDL_Window;
union SDL_Event;

namespace plat::x11 {

// On a connection of its own: the root window's id when `root`, else whether `id` names a
// window. False, with a one-line reason, when there is no display or no such window.
bool FindHostWindow(bool root, unsigned long& id, std::string& error);

// Asks for the window's size changes and exposures on SDL's connection, and nothing else:
// its input stays with its owner. From now on an X error about the window (it was
// destroyed under a drawing call) marks it gone instead of ending the process.
bool WatchHostWindow(SDL_Window* window, unsigned long id);

// The watched window was destroyed: told by `event` (a window-manager event SDL passes on),
// or learnt from an X error.
bool HostWindowGone(const SDL_Event* event);

}  // namespace plat::x11
