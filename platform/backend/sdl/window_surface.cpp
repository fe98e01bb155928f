// Sharing a window surface's pixels with the platform's screen, or bridging to them.

#include "platform/backend/sdl/window_surface.h"

#include <SDL.h>

#include <utility>

namespace plat {

bool IsXrgbSurface(const SDL_Surface* s) {
    const Uint32 format = s->format->format;
    return (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && s->pitch % 4 == 0;
}

bool ShareWindowSurface(SDL_Surface* target, Surface& screen, SDL_Surface*& bridge, bool& direct) {
    if (bridge) {
        SDL_FreeSurface(bridge);
        bridge = nullptr;
    }
    const int w = target->w, h = target->h;
    direct = IsXrgbSurface(target);
    if (direct) {
        // Drawing lands straight in the display's buffer; presenting only tells it where.
        screen = std::move(*Surface::Wrap(static_cast<uint32_t*>(target->pixels), w, h, target->pitch / 4));
        return true;
    }
    // A window of another depth (16-bit, say): draw in our format, convert while presenting.
    screen.Resize(w, h);
    screen.Fill(screen.Bounds(), 0);
    bridge = SDL_CreateRGBSurfaceWithFormatFrom(screen.Pixels(), w, h, 32, screen.Stride() * 4, SDL_PIXELFORMAT_RGB888);
    return bridge != nullptr;
}

}  // namespace plat
