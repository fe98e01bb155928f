// The one display that lends its buffers as the screen, and who follows the screen's moves.

#include "platform/core/lent_pixels.h"

namespace plat {

namespace {

LentPixels* g_owner = nullptr;
ScreenMovedHandler g_moved = nullptr;

}  // namespace

void SetLentPixels(LentPixels* owner) { g_owner = owner; }
LentPixels* CurrentLentPixels() { return g_owner; }

void SetScreenMovedHandler(ScreenMovedHandler handler) { g_moved = handler; }
void ScreenMoved(const uint32_t* from, uint32_t* to, int stride) {
    if (g_moved) g_moved(from, to, stride);
}

}  // namespace plat
