// The recogniser of the masked sprite draw: a rectangle copied from a surface into a
// scratch surface, ANDed and ORed there with DIB images, and copied back to where it came
// from is drawn in one pass on the source, a deferred draw, skipping the transparent runs
// of the mask. The copy into the scratch surface and its DIB steps are deferred until the
// copy back arrives (or anything else uses the scratch surface or writes the source); after
// it the scratch surface still owes a pending write-back, the composed row and the steps'
// pixels outside the copied rectangle, which is settled when anything uses the scratch
// surface or the source changes, and cancelled when a later copy covers it (a copy over
// part of it leaves it owing the rest).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace plat::gdi {
class DibImage;
}

namespace plat::gdi::recogniser {

// A SRCCOPY between two memory surfaces: `r` on `dst`, clipped to both, from (sx, sy) of
// `src`. True when it was taken (deferred as the first step, or drawn as the last).
bool Copy(Surface& dst, const IRect& r, Surface& src, int sx, int sy);
// SRCAND (0x88) or SRCPAINT (0xEE) of an unscaled image onto a memory surface, `r` clipped
// to it; surface pixel (x, y) meets image pixel (x - offX, y - offY). True when it was taken.
bool Dib(Surface& dst, const IRect& r, std::shared_ptr<const DibImage> image, int offX, int offY, uint8_t code);

// `surface` is about to be used: what is pending for it as a scratch surface, and (when
// `write`) what reads it as a source, is settled. Work deferred on the deferred surface
// stays deferred.
void SettleFor(const Surface* surface, bool write);
// The deferred surface is about to be settled in place: what reads it part way through
// its deferred draws is settled first, and the rest is told it reads it as settled.
void BeforeDeferredSettles(const Surface& target);

// A copy out of the deferred surface `src` is about to be made: when the newest pending
// write-back reads `src` as all that is deferred leaves it (and, with `within`, only inside
// that rectangle of `src`), its copy is taken from the bands on the way (filled into
// `out`, true); the older ones are settled. One that reads only the whole fill's tiles is
// left pending instead: before `src` changes it takes along the fill colour and the draws
// it reads, and the next copy into the scratch surface usually cancels it.
struct ReadBackRequest {
    Surface* scratch = nullptr;
    IRect rect;  // on the scratch surface
    int sx = 0, sy = 0;
};
bool TakeReadBack(const Surface& src, const IRect* within, ReadBackRequest& out);

// Everything pending settled (the deferred surface's own work stays deferred).
void SettleAll();
void Reset();

}  // namespace plat::gdi::recogniser
