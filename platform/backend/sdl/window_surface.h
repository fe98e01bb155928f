// The platform's screen on an SDL window's surface: drawn straight into the surface's own
// pixels when they are 32-bit XRGB, else into a buffer of our own that a bridge surface
// shows to SDL for a converting blit at each present.
#pragma once

#include "platform/core/surface.h"

struct SDL_Surface;

namespace plat {

bool IsXrgbSurface(const SDL_Surface* surface);

// Points `screen` at `target` (`direct` true), or sizes it as its own buffer and makes
// `bridge` for it (`direct` false). An earlier bridge is freed first. False when a needed
// bridge could not be made.
bool ShareWindowSurface(SDL_Surface* target, Surface& screen, SDL_Surface*& bridge, bool& direct);

}  // namespace plat
