// The screen's pixels when the display lends its own buffers as the screen: a buffer handed
// out again after the compositor let go of it still lacks some of the picture, which the
// display copies in only where someone reads or draws in part (or when it shows the buffer),
// and never where a whole rectangle is about to be overwritten. Drawing and composing tell
// it through these calls; with no such display they cost a null test.
#pragma once

#include <cstdint>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace plat {

class LentPixels {
public:
    virtual ~LentPixels() = default;
    // `r` of the pixels at `pixels` is about to be read, or written in part.
    virtual void BringUpToDate(const uint32_t* pixels, const IRect& r) = 0;
    // Every pixel of `r` is about to be written without being read first.
    virtual void WillOverwrite(const uint32_t* pixels, const IRect& r) = 0;
};

// The display whose buffers may be the screen; null for every other.
void SetLentPixels(LentPixels* owner);
LentPixels* CurrentLentPixels();

inline void BringUpToDate(const Surface& s, const IRect& r) {
    if (LentPixels* o = CurrentLentPixels(); o && s.Borrowed()) o->BringUpToDate(s.Pixels(), r);
}
inline void BringUpToDate(const Surface& s) { BringUpToDate(s, s.Bounds()); }
inline void WillOverwrite(const Surface& s, const IRect& r) {
    if (LentPixels* o = CurrentLentPixels(); o && s.Borrowed()) o->WillOverwrite(s.Pixels(), r);
}

// The screen moved to other memory of the same layout that (as far as anyone can tell through
// the calls above) holds the same picture: whoever draws straight into the screen follows.
using ScreenMovedHandler = void (*)(const uint32_t* from, uint32_t* to, int stride);
void SetScreenMovedHandler(ScreenMovedHandler handler);
void ScreenMoved(const uint32_t* from, uint32_t* to, int stride);

}  // namespace plat
