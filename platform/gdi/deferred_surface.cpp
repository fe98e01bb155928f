// The deferred surface's fills and draws, done in place or copied out band by band.
#include "platform/gdi/deferred_surface.h"

#include <algorithm>
#include <cwchar>
#include <utility>

namespace plat::gdi {

namespace {

constexpr int kTileW = TileMap::kTileW, kTileH = TileMap::kTileH;

// A band's rows hold about this many bytes, so that the band stays in the cache from the
// first write to the copy.
constexpr size_t kBandBytes = 192 * 1024;
// A band of a copy of several rectangles spans the rows of twice that: it builds only its
// wanted rectangles (about half of its rows' pixels at 1080p with 100 rows, a quarter at 4K),
// and each band costs its bookkeeping and the wait for its first rows' pages.
constexpr size_t kPartsBandBytes = 2 * kBandBytes;

// A frame that copies out at least this much is written past the cache: its stores would
// only push out what the next frame reads, and the display reads them from memory anyway.
// Smaller frames stay in the cache from one frame to the next, where plain stores are
// faster.
constexpr size_t kStreamBytes = 1024 * 1024;

// A frame that copies out less than this in part builds each rectangle in the destination
// itself, which spares the band and the copy out of it while the destination is still in the
// cache from the frame before. Frames of more, 25 rows and up, no longer find it there once
// the saver has slept between frames: their pixels are written in the band and streamed out.
constexpr size_t kInPlaceBytes = 1024 * 1024;

// The whole tile rows nearest to `bytes`: rounded down, a 4K row of 15 KB made bands of 8
// rows where 16 fit the cache as well, and each band costs its bookkeeping.
int BandRows(int width, size_t bytes = kBandBytes) {
    const int rows = static_cast<int>(bytes / (static_cast<size_t>(std::max(1, width)) * 4));
    return std::max(kTileH, (rows + kTileH / 2) / kTileH * kTileH);
}

// Where the rows of a draw's pixels are: pixel (x, y) at base + (y - top) * stride + x.
struct Rows {
    uint32_t* base;
    ptrdiff_t stride;
    int top;
    int left = 0;  // the column that base holds
    uint32_t* At(int y, int x) const { return base + (y - top) * stride + (x - left); }
};

Rows RowsOf(Surface& s) { return {s.Row(0), s.Stride(), 0}; }

void FillRows(const Rows& rows, const IRect& r, uint32_t pixel) {
    if (r.Empty()) return;
    if (rows.stride == r.Width()) {  // rows that follow one another: one fill for them all
        std::wmemset(reinterpret_cast<wchar_t*>(rows.At(r.top, r.left)), static_cast<wchar_t>(pixel),
                     static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height()));
        return;
    }
    for (int y = r.top; y < r.bottom; ++y)
        std::wmemset(reinterpret_cast<wchar_t*>(rows.At(y, r.left)), static_cast<wchar_t>(pixel),
                     static_cast<size_t>(r.Width()));
}

void Draw(const Rows& rows, const DeferredDraw& d, const IRect& area) {
    const IRect r = d.rect.Intersect(area);
    if (r.Empty()) return;
    if (!d.runs) {
        FillRows(rows, r, d.pixel);
        return;
    }
    DrawCompiledMask(rows.At(r.top, r.left), rows.stride, *d.runs, r, d.runX, d.runY);
}

// `r` of `to` as the target stands before its draws: the fill colour in the filled tiles,
// what the target's memory holds in the others.
void Fetch(const TileMap& filled, uint32_t fillColor, const Rows& memory, const Rows& to, const IRect& r) {
    if (filled.All()) {  // the usual case: no tile rows to go through one by one
        FillRows(to, r.Intersect({0, 0, filled.Width(), filled.Height()}), fillColor);
        return;
    }
    filled.ForEachRun(r, [&](const IRect& part, bool isFilled) {
        if (isFilled) {
            FillRows(to, part, fillColor);
            return;
        }
        for (int y = part.top; y < part.bottom; ++y)
            std::copy(memory.At(y, part.left), memory.At(y, part.right), to.At(y, part.left));
    });
}

// `part` (inside the read-back's rectangle) of the read-back, from rows that hold the target
// as it stands after its draws.
void CopyReadBack(const Rows& from, const ReadBack& readBack, const IRect& part) {
    for (int y = part.top; y < part.bottom; ++y)
        std::copy(from.At(y, part.left), from.At(y, part.right),
                  readBack.to->Row(readBack.toY + (y - readBack.from.top)) + readBack.toX +
                      (part.left - readBack.from.left));
}

// Which rectangles of a list meet each band of `band` rows: `items` from `start[b]` to
// `start[b + 1]` are the indexes for band b.
struct Buckets {
    std::vector<uint32_t> start, items, next;
    template <typename RectOf>
    void Build(size_t count, RectOf rectOf, int band, int bands) {
        start.assign(static_cast<size_t>(bands) + 1, 0);
        auto span = [&](size_t i, int& b0, int& b1) {
            const IRect r = rectOf(i);
            b0 = std::max(0, r.top / band);
            b1 = r.Empty() ? b0 - 1 : std::min(bands - 1, (r.bottom - 1) / band);
        };
        int b0, b1;
        for (size_t i = 0; i < count; ++i) {
            span(i, b0, b1);
            for (int b = b0; b <= b1; ++b) ++start[static_cast<size_t>(b) + 1];
        }
        for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
        items.resize(start.back());
        next.assign(start.begin(), start.end() - 1);
        for (size_t i = 0; i < count; ++i) {
            span(i, b0, b1);
            for (int b = b0; b <= b1; ++b) items[next[static_cast<size_t>(b)]++] = static_cast<uint32_t>(i);
        }
    }
    template <typename F>
    void ForBand(int b, F&& f) const {
        for (uint32_t k = start[static_cast<size_t>(b)]; k < start[static_cast<size_t>(b) + 1]; ++k) f(items[k]);
    }
};

Buckets& DrawBuckets() {
    static Buckets b;
    return b;
}

Buckets& CopyBuckets() {
    static Buckets b;
    return b;
}

}  // namespace

int RectsOutside(const IRect& r, const IRect& in, IRect* parts) {
    const IRect i = r.Intersect(in);
    if (i.Empty()) {
        parts[0] = r;
        return 1;
    }
    const IRect all[4] = {{r.left, r.top, r.right, i.top},
                          {r.left, i.bottom, r.right, r.bottom},
                          {r.left, i.top, i.left, i.bottom},
                          {i.right, i.top, r.right, i.bottom}};
    int n = 0;
    for (const IRect& p : all)
        if (!p.Empty()) parts[n++] = p;
    return n;
}

DeferredSurface& Deferred() {
    static DeferredSurface d;
    return d;
}

void DeferredSurface::Start(Surface& s) {
    target_ = &s;
    if (filled_.Width() != s.Width() || filled_.Height() != s.Height()) filled_.Size(s.Width(), s.Height());
    filled_.Clear();
}

void DeferredSurface::Clear() {
    drawsChanged_ = true;
    target_ = nullptr;
    hasFill_ = false;
    filled_.Clear();
    draws_.clear();
}

bool DeferredSurface::FillWhole(const TileMap& tiles, uint32_t pixel) {
    // The draws the fill covers are cancelled; one that it does not cover, or filled tiles
    // of another colour, must be done first.
    bool covered = !hasFill_ || fillColor_ == pixel;
    for (size_t i = 0; covered && i < draws_.size(); ++i) covered = tiles.Covers(draws_[i].rect);
    if (!covered) return false;
    draws_.clear();
    drawsChanged_ = true;
    filled_.Mark(tiles);
    hasFill_ = true;
    fillColor_ = pixel;
    return true;
}

void DeferredSurface::Fill(const IRect& r, uint32_t pixel) {
    if (copiedNow_) copiedBefore_ = std::exchange(copiedNow_, 0);
    if (r.Empty()) return;
    drawsChanged_ = true;
    kept_.clear();
    for (DeferredDraw& d : draws_) {
        const IRect in = d.rect.Intersect(r);
        if (in.Empty()) {
            kept_.push_back(std::move(d));
        } else if (in != d.rect) {
            IRect parts[4];
            const int n = RectsOutside(d.rect, r, parts);
            for (int k = 0; k < n; ++k) {
                kept_.push_back(d);
                kept_.back().rect = parts[k];
            }
        }
    }
    draws_.swap(kept_);
    // Nothing deferred acts on `r` any more: what lies under it is the whole fill, or memory.
    if (!hasFill_ || pixel != fillColor_ || !filled_.Covers(r)) {
        DeferredDraw fill;
        fill.rect = r;
        fill.pixel = pixel;
        draws_.push_back(std::move(fill));
    }
}

void DeferredSurface::SettleInPlace() {
    Surface& s = *target_;
    const int W = s.Width(), H = s.Height();
    const Rows surface = RowsOf(s);
    if (!hasFill_) {  // draws alone gain nothing from bands
        for (const DeferredDraw& d : draws_) Draw(surface, d, d.rect);
        return;
    }
    const int band = BandRows(W), bands = (H + band - 1) / band;
    Buckets& buckets = DrawBuckets();
    buckets.Build(draws_.size(), [&](size_t i) { return draws_[i].rect; }, band, bands);
    drawsChanged_ = true;  // the buckets are this pass's
    for (int b = 0; b < bands; ++b) {
        const IRect rows{0, b * band, W, std::min(H, (b + 1) * band)};
        filled_.ForEachMarkedRun(rows, [&](const IRect& r) { FillRows(surface, r, fillColor_); });
        buckets.ForBand(b, [&](uint32_t i) { Draw(surface, draws_[i], rows); });
    }
}

void DeferredSurface::CopyOut(Surface& to, const std::vector<IRect>& copies, int toDx, int toDy,
                              const ReadBack* readBack, bool whole) {
    Surface& s = *target_;
    const int W = s.Width(), H = s.Height();
    if (W <= 0 || H <= 0) return;
    const int band = BandRows(W, kPartsBandBytes), bands = (H + band - 1) / band;
    // Only the bands something is wanted from.
    IRect reach = readBack ? readBack->from.Intersect(s.Bounds()) : IRect{};
    for (const IRect& c : copies) reach = reach.Union(c.Intersect(s.Bounds()));
    if (reach.Empty()) return;
    if (!whole)
        for (const IRect& c : copies) {
            const IRect in = c.Intersect(s.Bounds());
            copiedNow_ += static_cast<size_t>(in.Width()) * static_cast<size_t>(in.Height()) * 4;
        }
    const bool stream = whole || copiedBefore_ >= kStreamBytes;
    if (copies.size() == 1) {
        const IRect c = copies.front().Intersect(s.Bounds());
        if (!readBack || readBack->from.Intersect(c) == readBack->from) {
            // A frame of few rows copies its changed rectangles one at a time: a small frame
            // builds each where it goes, which spares the band's writes and the copy out of
            // it, and the pixels stay in the cache for whoever presents them.
            if (!whole && copiedBefore_ < kInPlaceBytes)
                BuildInPlaceOf(to, c, toDx, toDy, readBack);
            else
                CopyOutOne(to, c, toDx, toDy, readBack, stream);
            return;
        }
    }
    Buckets& drawBuckets = DrawBuckets();
    Buckets& copyBuckets = CopyBuckets();
    if (drawsChanged_ || bucketBand_ != band) {
        drawBuckets.Build(draws_.size(), [&](size_t i) { return draws_[i].rect; }, band, bands);
        drawsChanged_ = false;
        bucketBand_ = band;
    }
    copyBuckets.Build(copies.size(), [&](size_t i) { return copies[i].Intersect(s.Bounds()); }, band, bands);
    const Rows surface = RowsOf(s);
    for (int b = reach.top / band; b <= (reach.bottom - 1) / band; ++b) {
        const int top = b * band, bottom = std::min(H, top + band);
        const IRect rows{0, top, W, bottom};
        // Each wanted part of the band is built in pixels of its own, its rows one after
        // another, so that its fill is one run of memory and the band's pixels are only as many
        // as are wanted. The whole copy's rectangles are the changed tiles' runs, which never
        // meet, and a draw, which changed the tiles under it, lies across one of them in each
        // tile row. The read-back is a part of its own.
        parts_.clear();
        size_t pixels = 0;
        auto want = [&](const IRect& r) {
            const IRect part = r.Intersect(rows);
            if (part.Empty()) return;
            parts_.push_back({part, pixels});
            pixels += static_cast<size_t>(part.Width()) * static_cast<size_t>(part.Height());
        };
        copyBuckets.ForBand(b, [&](uint32_t i) { want(copies[i]); });
        const size_t copyParts = parts_.size();
        if (readBack) want(readBack->from);
        if (parts_.empty()) continue;
        if (band_.size() < pixels) band_.resize(pixels);
        auto rowsOf = [&](const BandPart& p) {
            return Rows{band_.data() + p.offset, p.rect.Width(), p.rect.top, p.rect.left};
        };
        // The band's rows go out as one list, all its rectangles' rows in turn. Streamed, each
        // row's pages are looked up a few rows before it is stored: the first rows' lookups are
        // made before the band is built, while the fill and the draws run, and the first rows of
        // the next rectangle are looked up while the one before is stored.
        outRows_.clear();
        for (size_t k = 0; k < copyParts; ++k) {
            const IRect& part = parts_[k].rect;
            const Rows in = rowsOf(parts_[k]);
            for (int y = part.top; y < part.bottom; ++y)
                outRows_.push_back({to.Row(y + toDy) + part.left + toDx, in.At(y, part.left), part.Width()});
        }
        if (stream) LookUpStreamedRows(outRows_.data(), std::min(kStreamAhead, outRows_.size()));
        for (const BandPart& p : parts_) Fetch(filled_, fillColor_, surface, rowsOf(p), p.rect);
        drawBuckets.ForBand(b, [&](uint32_t i) {
            for (const BandPart& p : parts_) Draw(rowsOf(p), draws_[i], p.rect);
        });
        if (stream)
            StreamRows(outRows_.data(), outRows_.size(), kStreamAhead);
        else
            for (const StreamedRow& r : outRows_) std::copy(r.s, r.s + r.n, r.d);
        if (readBack && parts_.size() > copyParts)
            CopyReadBack(rowsOf(parts_.back()), *readBack, parts_.back().rect);
    }
    StreamFence();
}

void DeferredSurface::CopyOutOne(Surface& to, const IRect& c, int toDx, int toDy, const ReadBack* readBack,
                                 bool stream) {
    if (c.Empty()) return;
    // The draws that meet `c`, in order: a frame's few dozen, tested once for all its bands.
    meeting_.clear();
    for (const DeferredDraw& d : draws_)
        if (!d.rect.Intersect(c).Empty()) meeting_.push_back(&d);
    // The band is as wide as `c`, so that a narrow rectangle takes few and tall bands.
    const int w = c.Width();
    const int band = std::max(1, static_cast<int>(kBandBytes / (static_cast<size_t>(w) * 4)));
    band_.resize(static_cast<size_t>(w) * static_cast<size_t>(std::min(band, c.Height())));
    const Rows surface = RowsOf(*target_);
    for (int top = c.top; top < c.bottom; top += band) {
        const IRect part{c.left, top, c.right, std::min(c.bottom, top + band)};
        const Rows inBand{band_.data(), w, top, c.left};
        Fetch(filled_, fillColor_, surface, inBand, part);
        for (const DeferredDraw* d : meeting_) Draw(inBand, *d, part);
        if (stream)
            StreamRect(to.Row(part.top + toDy) + part.left + toDx, to.Stride(), inBand.At(part.top, part.left),
                       inBand.stride, w, part.Height());
        else
            for (int y = part.top; y < part.bottom; ++y)
                std::copy(inBand.At(y, part.left), inBand.At(y, part.left) + w, to.Row(y + toDy) + part.left + toDx);
        if (readBack) CopyReadBack(inBand, *readBack, readBack->from.Intersect(part));
    }
    StreamFence();
}

void DeferredSurface::BuildInPlaceOf(Surface& to, const IRect& c, int toDx, int toDy,
                                     const ReadBack* readBack) const {
    const Rows dest{to.Row(c.top + toDy) + toDx, to.Stride(), c.top};
    // Every pixel of `c` is written before any draw reads it: a mixed run reads only what
    // this copy has just put there.
    Fetch(filled_, fillColor_, RowsOf(*target_), dest, c);
    for (const DeferredDraw& d : draws_) Draw(dest, d, c);
    if (readBack) CopyReadBack(dest, *readBack, readBack->from);
}

void DeferredSurface::OverlayOnto(Surface& to, const IRect& r, int sx, int sy, size_t draws) const {
    const IRect from{sx, sy, sx + r.Width(), sy + r.Height()};
    const Rows rows{to.Row(r.top) + (r.left - sx), to.Stride(), sy};
    if (hasFill_) filled_.ForEachMarkedRun(from, [&](const IRect& f) { FillRows(rows, f, fillColor_); });
    for (size_t i = 0; i < draws && i < draws_.size(); ++i) Draw(rows, draws_[i], from);
}

void DeferredSurface::DrawsMeeting(const IRect& r, size_t count, std::vector<DeferredDraw>& out) const {
    for (size_t i = 0; i < count && i < draws_.size(); ++i)
        if (!draws_[i].rect.Intersect(r).Empty()) out.push_back(draws_[i]);
}

void DeferredSurface::PaintOnto(Surface& to, const IRect& r, int sx, int sy, uint32_t fill,
                                const std::vector<DeferredDraw>& draws) {
    const IRect from{sx, sy, sx + r.Width(), sy + r.Height()};
    const Rows rows{to.Row(r.top) + (r.left - sx), to.Stride(), sy};
    FillRows(rows, from, fill);
    for (const DeferredDraw& d : draws) Draw(rows, d, from);
}

}  // namespace plat::gdi
