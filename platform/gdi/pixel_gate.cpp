// The pixel gate: every use of a drawing surface's pixels settles what is deferred for it
// first, and every write is recorded in the change history, so that the deferred work and
// the shortened whole fills and copies stay invisible to everything that draws or reads.
#include "platform/gdi/pixel_gate.h"

#include <algorithm>

#include "platform/core/lent_pixels.h"
#include "platform/gdi/copy_mask_recogniser.h"
#include "platform/gdi/deferred_surface.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/mask_runs.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/surface_history.h"

namespace plat::gdi {

namespace {

constexpr uint8_t kCopy = 0xCC;

bool& EagerFlag() {
    static bool eager = false;
    return eager;
}

std::vector<IRect>& FillRects() {
    static std::vector<IRect> rects;
    return rects;
}

TileMap& FillTiles() {
    static TileMap tiles;
    return tiles;
}

}  // namespace

void PixelGate::Settle(const Surface* surface, bool write) {
    recogniser::SettleFor(surface, write);
    if (Deferred().Target() == surface) SettleDeferredSurface();
}

void PixelGate::SettleDeferredSurface() {
    DeferredSurface& d = Deferred();
    if (!d.Target()) return;
    recogniser::BeforeDeferredSettles(*d.Target());
    if (d.DrawCount() || d.HasFill()) d.SettleInPlace();
    d.Clear();
}

DeferredSurface& PixelGate::DeferFor(Surface& s) {
    DeferredSurface& d = Deferred();
    if (d.Target() != &s) {
        SettleDeferredSurface();
        d.Start(s);
    }
    return d;
}

void PixelGate::Drawn(const Canvas& c) {
    if (c.bitmap_) c.bitmap_->cleared_ = false;
}

Surface& PixelGate::Write(const Canvas& c, const IRect& r) {
    Drawn(c);
    Settle(c.surface_, true);
    BringUpToDate(*c.surface_, r);
    history::Changed(c.surface_, r);
    return *c.surface_;
}

Surface& PixelGate::Overwrite(const Canvas& c, const IRect& r) {
    Drawn(c);
    Settle(c.surface_, true);
    WillOverwrite(*c.surface_, r);
    history::Changed(c.surface_, r);
    return *c.surface_;
}

Surface& PixelGate::WriteAll(const Canvas& c) {
    Drawn(c);
    Settle(c.surface_, true);
    BringUpToDate(*c.surface_);
    history::ChangedAll(c.surface_);
    return *c.surface_;
}

const Surface& PixelGate::Read(const Canvas& c) {
    Settle(c.surface_, false);
    BringUpToDate(*c.surface_);
    return *c.surface_;
}

bool PixelGate::CopyOntoCleared(const Canvas& dst, const IRect& r, const Canvas& src, int sx, int sy) {
    if (!dst.bitmap_ || !dst.bitmap_->cleared_ || Eager()) return false;
    const Surface& from = Read(src);
    Surface& to = Write(dst, r);
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = from.Row(sy + (y - r.top)) + sx;
        if (std::any_of(row, row + r.Width(), [](uint32_t p) { return p != 0; }))
            std::copy(row, row + r.Width(), to.Row(y) + r.left);
    }
    return true;
}

bool PixelGate::DeferCopy(const Canvas& dst, const IRect& r, const Canvas& src, int sx, int sy) {
    if (Eager() || !recogniser::Copy(*dst.surface_, r, *src.surface_, sx, sy)) return false;
    Drawn(dst);
    return true;
}

bool PixelGate::DeferDib(const Canvas& dst, const IRect& r, std::shared_ptr<const DibImage> image, int offX, int offY,
                         uint8_t code) {
    if (Eager() || !recogniser::Dib(*dst.surface_, r, std::move(image), offX, offY, code)) return false;
    Drawn(dst);
    return true;
}

void PixelGate::FillWhole(const Canvas& c, uint32_t pixel) {
    Drawn(c);
    Surface& s = *c.surface_;
    if (Eager()) {
        Write(c, s.Bounds()).Fill(s.Bounds(), pixel);
        return;
    }
    recogniser::SettleFor(&s, true);  // copies pending from it read it as it was before
    TileMap& tiles = FillTiles();
    history::PlanFillAll(s, pixel, tiles);
    if (!DeferFor(s).FillWhole(tiles, pixel)) {
        SettleDeferredSurface();
        DeferFor(s).FillWhole(tiles, pixel);
    }
}

void PixelGate::CopyWhole(const Canvas& dstCanvas, const Canvas& srcCanvas, std::vector<IRect>& copied) {
    Drawn(dstCanvas);
    Surface& dst = *dstCanvas.surface_;
    Surface& src = *srcCanvas.surface_;
    if (Eager()) {
        const Surface& from = Read(srcCanvas);
        copied.push_back(src.Bounds());
        raster::Blit(Write(dstCanvas, src.Bounds()), src.Bounds(), &from, 0, 0, 0, kCopy);
        return;
    }
    recogniser::SettleFor(&src, false);
    Settle(&dst, true);
    history::PlanCopyAll(dst, src, copied);
    for (const IRect& c : copied) WillOverwrite(dst, c);
    DeferredSurface& d = Deferred();
    // Deferred draws stay deferred only where the surface is refilled whole every frame, as
    // the next fill cancels them; otherwise they are done now, in place, and copied as usual.
    if (d.Target() != &src || !d.HasFill()) {
        if (d.Target() == &src) SettleDeferredSurface();
        for (const IRect& c : copied) raster::Blit(dst, c, &src, c.left, c.top, 0, kCopy);
        return;
    }
    // The newest write-back may read the source as all that is deferred leaves it: unless it
    // can take along what it reads, the bands have those pixels on the way.
    CopyOutWithReadBack(dst, copied, 0, 0, nullptr, true);
}

void PixelGate::CopyOutWithReadBack(Surface& dst, const std::vector<IRect>& copies, int toDx, int toDy,
                                    const IRect* within, bool whole) {
    DeferredSurface& d = Deferred();
    recogniser::ReadBackRequest request;
    if (!recogniser::TakeReadBack(*d.Target(), within, request)) {
        d.CopyOut(dst, copies, toDx, toDy, nullptr, whole);
        return;
    }
    const ReadBack readBack{
        request.scratch,
        {request.sx, request.sy, request.sx + request.rect.Width(), request.sy + request.rect.Height()},
        request.rect.left,
        request.rect.top};
    d.CopyOut(dst, copies, toDx, toDy, &readBack, whole);
}

bool PixelGate::DeferFill(const Canvas& c, const IRect& r, uint32_t pixel) {
    DeferredSurface& d = Deferred();
    if (Eager() || d.Target() != c.surface_ || !d.HasFill()) return false;
    Drawn(c);
    recogniser::SettleFor(c.surface_, true);  // copies pending from it read it as it was before
    history::Changed(c.surface_, r);
    if (d.DrawCount() >= DeferredSurface::kMaxDraws) {
        SettleDeferredSurface();
        Write(c, r).Fill(r, pixel);
        return true;
    }
    d.Fill(r, pixel);
    return true;
}

bool PixelGate::CopyOut(const Canvas& dst, const IRect& r, const Canvas& src, int sx, int sy) {
    DeferredSurface& d = Deferred();
    if (Eager() || d.Target() != src.surface_ || !d.HasFill() || dst.SameSurface(src)) return false;
    recogniser::SettleFor(src.surface_, false);
    Overwrite(dst, r);
    std::vector<IRect>& from = FillRects();
    from.assign(1, IRect{sx, sy, sx + r.Width(), sy + r.Height()});
    // The newest write-back is taken on the way when it lies inside: the next fill of the
    // source would otherwise settle it the long way.
    CopyOutWithReadBack(*dst.surface_, from, r.left - sx, r.top - sy, &from.front(), false);
    return true;
}

void PixelGate::SetEager(bool eager) {
    if (eager && !EagerFlag()) {
        recogniser::SettleAll();
        SettleDeferredSurface();
    }
    EagerFlag() = eager;
}

bool PixelGate::Eager() { return EagerFlag(); }

void PixelGate::Forget(BitmapObject& bitmap) {
    Settle(&bitmap.surface_, true);
    history::Forget(&bitmap.surface_);
}

void PixelGate::Replaced(const Surface* surface) { history::Forget(surface); }

void PixelGate::Reset() {
    recogniser::Reset();
    Deferred() = DeferredSurface();
    ResetCompiledMasks();
    history::Reset();
}

}  // namespace plat::gdi
