// The deferred fills and draws of one memory surface, the back buffer of a frame: its
// pixels are what its memory holds, except in the filled tiles, which are all one colour,
// with the deferred masked draws then done over them in order. Settled, it is all done in
// place, band by band. Copied out whole, each band is built in a buffer that stays in the
// cache and written once, past the cache, to the destination, and the deferred work stays
// deferred: the next whole fill of a back buffer that is refilled every frame cancels the
// draws it covers, so its memory is written only when something else reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"
#include "platform/gdi/mask_runs.h"
#include "platform/gdi/tile_map.h"

namespace plat::gdi {

// A masked draw onto the deferred surface: its mask pixel for surface pixel (x, y) is at
// (x - maskX, y - maskY), its colour pixel likewise, and its run row and column at
// (x - runX, y - runY).
struct DeferredDraw {
    IRect rect;
    std::shared_ptr<const CompiledMask> runs;
    int maskX = 0, maskY = 0, colorX = 0, colorY = 0, runX = 0, runY = 0;
};

// A rectangle copied from the deferred surface into another as it stands after all that is
// deferred: `from` on the deferred surface lands at (toX, toY) of `to`.
struct ReadBack {
    Surface* to = nullptr;
    IRect from;
    int toX = 0, toY = 0;
};

class DeferredSurface {
public:
    // At most this many draws are deferred; the caller settles before adding more.
    static constexpr size_t kMaxDraws = 1024;

    Surface* Target() const { return target_; }
    size_t DrawCount() const { return draws_.size(); }
    bool HasFill() const { return hasFill_; }

    // Defers work for `s` from now on; nothing may be deferred for another surface.
    void Start(Surface& s);
    // Nothing deferred any more (the storage kept for the next frame).
    void Clear();

    void AddDraw(DeferredDraw draw) { draws_.push_back(std::move(draw)); }
    // A whole fill of the target with `pixel`, `rects` being the tiles that need it. False
    // when it cannot be deferred as it stands (a draw it does not cover, or filled tiles of
    // another colour): the caller settles and asks again.
    bool FillWhole(const std::vector<IRect>& rects, uint32_t pixel);

    // Everything deferred done in place, in the target's memory.
    void SettleInPlace();
    // `copies` of the target's pixels written to `to`, past the cache, and `readBack` (if
    // any) taken from the bands on the way; everything deferred stays deferred.
    void CopyOut(Surface& to, const std::vector<IRect>& copies, const ReadBack* readBack);
    // `r` of `to` holds a copy of the target's memory at (sx, sy): the deferred fills and
    // the first `draws` deferred draws are done over it, so that it holds what the target
    // holds there once those are done.
    void OverlayOnto(Surface& to, const IRect& r, int sx, int sy, size_t draws) const;

private:
    Surface* target_ = nullptr;
    bool hasFill_ = false;
    uint32_t fillColor_ = 0;
    TileMap filled_;  // the tiles of the whole fill, when there is one
    TileMap fresh_, wanted_;
    std::vector<DeferredDraw> draws_;
    std::vector<uint32_t> band_;  // one band of the target's pixels
};

// The one deferred surface there is.
DeferredSurface& Deferred();

}  // namespace plat::gdi
