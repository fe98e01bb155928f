// The one way to a drawing surface's pixels. Some drawing on memory bitmaps is deferred
// for speed (see docs/deferred-drawing.md): a drawing function asks the gate for the
// pixels it is about to write or read, and the gate settles what is deferred for them and
// records the change in the surface's history. Drawing functions reach the pixels only
// through a Canvas (device_context.h), whose accessors come here; the deferred forms of a
// copy, a DIB step, a whole fill and a whole copy are offered here too, and fall back to
// the plain form when they do not apply or the gate is eager.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace plat::gdi {

class BitmapObject;
class DibImage;
class Canvas;
class DeferredSurface;

class PixelGate {
public:
    // `r` (surface coordinates) of the canvas's surface is about to be written.
    static Surface& Write(const Canvas& c, const IRect& r);
    // The surface is about to be written where the caller does not say.
    static Surface& WriteAll(const Canvas& c);
    // The surface is about to be read.
    static const Surface& Read(const Canvas& c);

    // SRCCOPY of `r` (on `dst`, clipped to both) from (sx, sy) of `src` onto a memory bitmap
    // that is still all black as made: only the rows that are not black are written, so a
    // bitmap that takes a copy of black pixels (a window not drawn yet) takes no memory.
    // False when the bitmap was drawn on.
    static bool CopyOntoCleared(const Canvas& dst, const IRect& r, const Canvas& src, int sx, int sy);
    // SRCCOPY of `r` (on `dst`, clipped to both) from (sx, sy) of `src`, both memory DCs;
    // false when it is not deferred and the caller must draw it.
    static bool DeferCopy(const Canvas& dst, const IRect& r, const Canvas& src, int sx, int sy);
    // SRCAND or SRCPAINT of an unscaled image onto a memory DC, `r` clipped to it; surface
    // pixel (x, y) meets image pixel (x - offX, y - offY). False when not deferred.
    static bool DeferDib(const Canvas& dst, const IRect& r, std::shared_ptr<const DibImage> image, int offX, int offY,
                         uint8_t code);
    // The whole memory bitmap filled with `pixel`.
    static void FillWhole(const Canvas& c, uint32_t pixel);
    // `r` (surface coordinates, inside the clip) of a memory bitmap filled with `pixel`;
    // false when it is not deferred (the bitmap has no deferred whole fill).
    static bool DeferFill(const Canvas& c, const IRect& r, uint32_t pixel);
    // SRCCOPY of `r` (on `dst`, a window, clipped to both) from (sx, sy) of the memory
    // bitmap `src` whose drawing is deferred: built band by band and written past the
    // cache, with everything deferred left deferred. False when `src` has nothing deferred.
    static bool CopyOut(const Canvas& dst, const IRect& r, const Canvas& src, int sx, int sy);
    // All of the memory bitmap `src` copied to (0, 0) of `dst`; `copied` receives the
    // rectangles that were (only what changed since the last whole copy, when known).
    static void CopyWhole(const Canvas& dst, const Canvas& src, std::vector<IRect>& copied);

    // Eager: nothing is deferred and no whole fill or copy is cut to what changed; every
    // call draws at once, the plain way. Switching settles everything first.
    static void SetEager(bool eager);
    static bool Eager();

    // The bitmap is new or going away: what is pending for its pixels is settled and their
    // history forgotten.
    static void Forget(BitmapObject& bitmap);
    // A window's surface was made anew, or its pixels replaced outside GDI.
    static void Replaced(const Surface* surface);
    // Forgets everything deferred and every history (all surfaces are going away).
    static void Reset();

    // For the pieces behind the gate: a surface about to be used (written when `write`),
    // with everything pending for it settled.
    static void Settle(const Surface* surface, bool write);
    // The deferred surface settled in place, and nothing deferred any more.
    static void SettleDeferredSurface();
    // The deferred surface for `s`, what was deferred for another surface settled first.
    static DeferredSurface& DeferFor(Surface& s);

private:
    // The canvas's bitmap (if any) is drawn on from now on.
    static void Drawn(const Canvas& c);
    // Write() for a rectangle whose every pixel is about to be replaced, unread.
    static Surface& Overwrite(const Canvas& c, const IRect& r);
    // The deferred surface's `copies` written to `dst`, (toDx, toDy) from where they are,
    // with the newest pending write-back taken on the way when it reads the surface as it
    // stands (and lies inside `within`, if given).
    static void CopyOutWithReadBack(Surface& dst, const std::vector<IRect>& copies, int toDx, int toDy,
                                    const IRect* within, bool whole);
};

}  // namespace plat::gdi
