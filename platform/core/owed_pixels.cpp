// The one display that lends its buffers as the screen, and who follows the screen's moves.

#include "platform/core/owed_pixels.h"

namespace plat {

namespace {

OwedPixels* g_owner = nullptr;
ScreenMovedHandler g_moved = nullptr;

}  // namespace

void SetOwedPixels(OwedPixels* owner) { g_owner = owner; }
OwedPixels* CurrentOwedPixels() { return g_owner; }

void SetScreenMovedHandler(ScreenMovedHandler handler) { g_moved = handler; }
void ScreenMoved(const uint32_t* from, uint32_t* to, int stride) {
    if (g_moved) g_moved(from, to, stride);
}

}  // namespace plat
