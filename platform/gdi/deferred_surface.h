// The deferred fills and draws of one memory surface, the back buffer of a frame: its
// pixels are what its memory holds, except in the filled tiles, which are all one colour,
// with the deferred masked draws then done over them in order. Settled, it is all done in
// place, band by band. Copied out whole, each band's wanted rectangles are built in a buffer
// that stays in the cache, each in pixels of its own, and written once, past the cache, to
// the destination, and the deferred work stays deferred: the next whole fill of a back
// buffer that is refilled every frame cancels the draws it covers, so its memory is written
// only when something else reads it. In a frame that copies out little, a copy of one
// rectangle is built in the destination itself.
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

// The parts of `r` outside `in` (at most four); returns how many.
int RectsOutside(const IRect& r, const IRect& in, IRect* parts);

// A masked draw onto the deferred surface: its mask pixel for surface pixel (x, y) is at
// (x - maskX, y - maskY), its colour pixel likewise, and its run row and column at
// (x - runX, y - runY). Without runs it is a fill of `rect` with `pixel`.
struct DeferredDraw {
    IRect rect;
    std::shared_ptr<const CompiledMask> runs;
    uint32_t pixel = 0;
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
    // Whether the deferred whole fill leaves no pixel of `r` as the target's memory holds it.
    bool FillCovers(const IRect& r) const { return hasFill_ && filled_.Covers(r); }

    // Defers work for `s` from now on; nothing may be deferred for another surface.
    void Start(Surface& s);
    // Nothing deferred any more (the storage kept for the next frame).
    void Clear();

    void AddDraw(DeferredDraw draw) {
        draws_.push_back(std::move(draw));
        drawsChanged_ = true;
    }
    // A whole fill of the target with `pixel`, `tiles` (a map of the target) being the tiles
    // that need it. False when it cannot be deferred as it stands (a draw it does not cover,
    // or filled tiles of another colour): the caller settles and asks again.
    bool FillWhole(const TileMap& tiles, uint32_t pixel);
    // A fill of `r` (inside the target) with `pixel`: the draws it covers are cancelled,
    // those it covers in part keep only their parts outside it, and it is deferred as a
    // draw of its own unless the whole fill already left `r` that colour.
    void Fill(const IRect& r, uint32_t pixel);

    // Everything deferred done in place, in the target's memory.
    void SettleInPlace();
    // `copies` of the target's pixels written to `to`, (toDx, toDy) from where they are,
    // and `readBack` (if any) taken from the bands on the way; everything deferred stays
    // deferred. A whole copy is written past the cache; copies of part are too once a frame
    // copies out more than a cache would hold (the fills between frames count the frames).
    // A copy of one rectangle (with the read-back inside it) in a frame that copies out less
    // than a megabyte is built in `to` itself.
    void CopyOut(Surface& to, const std::vector<IRect>& copies, int toDx, int toDy, const ReadBack* readBack,
                 bool whole);
    // `r` of `to` holds a copy of the target's memory at (sx, sy): the deferred fills and
    // the first `draws` deferred draws are done over it, so that it holds what the target
    // holds there once those are done.
    void OverlayOnto(Surface& to, const IRect& r, int sx, int sy, size_t draws) const;
    uint32_t FillColor() const { return fillColor_; }
    // The first `count` deferred draws that meet `r`, in order, appended to `out`.
    void DrawsMeeting(const IRect& r, size_t count, std::vector<DeferredDraw>& out) const;
    // What OverlayOnto leaves in `r` of `to` where the whole fill covers the rectangle read,
    // from a fill colour and draws taken beforehand: the surface may have changed since.
    static void PaintOnto(Surface& to, const IRect& r, int sx, int sy, uint32_t fill,
                          const std::vector<DeferredDraw>& draws);

private:
    // The one rectangle `c` (inside the target) built straight in `to`: its fill or memory,
    // then the draws over it in order, as a plain program draws into its window.
    void BuildInPlaceOf(Surface& to, const IRect& c, int toDx, int toDy, const ReadBack* readBack) const;
    // The one rectangle `c` built band by band in a band as wide as itself, and copied out.
    void CopyOutOne(Surface& to, const IRect& c, int toDx, int toDy, const ReadBack* readBack, bool stream);

    Surface* target_ = nullptr;
    bool hasFill_ = false;
    uint32_t fillColor_ = 0;
    TileMap filled_;  // the tiles of the whole fill, when there is one
    std::vector<DeferredDraw> draws_, kept_;
    std::vector<uint32_t> band_;  // one band of the target's pixels, or its wanted parts
    std::vector<const DeferredDraw*> meeting_;  // the draws one copy of part meets
    std::vector<StreamedRow> outRows_;  // one band's rows, in the order they are written out
    // A wanted part of one band and where its pixels start in `band_`, rows `rect` wide.
    struct BandPart {
        IRect rect;
        size_t offset;
    };
    std::vector<BandPart> parts_;
    // Whether the draws changed since they were last sorted into bands (a frame copies
    // many rectangles out of the same draws).
    bool drawsChanged_ = true;
    int bucketBand_ = 0;
    // Bytes copied out in part since the last fill, and by the frame before.
    size_t copiedNow_ = 0, copiedBefore_ = 0;
};

// The one deferred surface there is.
DeferredSurface& Deferred();

}  // namespace plat::gdi
