// The held-back steps of the masked draw and the cache of compiled masks. One copy to a
// scratch surface is held at a time, with up to two DIB steps on it; when the copy back
// arrives the steps are drawn in place on the source, and the scratch surface is owed a
// copy of the result (and the steps' pixels outside the copied rectangle), which it gets
// when anything uses it or the source changes. A later copy over the whole debt makes it void.
//
// The in-place draws are held too, with the whole fills of the same surface, until
// something looks at it: its pixels are its memory, overlaid by the filled tiles, with the
// draws done over them in order. Each step is (d & M) | C for every pixel, so a debt or a
// held copy reads the source by doing the steps before it again over a copy of the memory.
// A whole copy to a window computes the pixels band by band in a buffer that stays in the
// cache and writes them once, past the cache, to the window; where the source is refilled
// whole every frame the held steps then stay held, as the next fill makes its draws void,
// and the source's memory is written only when something else looks at it.
#include "platform/gdi/masked_draw.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "platform/gdi/raster.h"
#include "platform/gdi/surface_history.h"

namespace plat::gdi::masked {

namespace {

constexpr uint8_t kAnd = 0x88, kOr = 0xEE, kCopy = 0xCC;

struct DibStep {
    IRect rect;  // on the scratch surface
    std::shared_ptr<const Surface> image;
    int offX = 0, offY = 0;
    uint8_t code = 0;
};

// A copy not yet made: `rect` of the scratch surface is to get what the source holds at
// (sx, sy) once the first `ops` writes held for it are done (see Pending). Owed, it is the
// copy back of a completed draw, due when anything looks.
struct Owed {
    Surface* scratch = nullptr;
    Surface* source = nullptr;
    IRect rect;
    int sx = 0, sy = 0;
    size_t ops = 0;
};

// Held, it is the copy to the scratch surface, with the DIB steps drawn there after it.
// Steps may also be held without a copy (a row that lies wholly off the back buffer copies
// nothing first); a copy that then covers them all makes them void.
struct Held : Owed {
    DibStep steps[2];
    int count = 0;
};
// Owed, the steps are those of the completed draw, still due on the scratch surface's own
// pixels outside `rect`: a later sprite's copy usually covers them, and they are never drawn.
// Debts are paid oldest first.
using Debt = Held;
constexpr size_t kMaxDebts = 8;

// A mask and colour image pair compiled to runs, row by row.
struct Compiled {
    std::shared_ptr<const Surface> mask, color;
    IRect maskRect;  // in the mask image
    int colorX = 0, colorY = 0;
    std::vector<uint32_t> rowStart;  // height + 1 offsets into runs
    std::vector<MaskRun> runs;
    uint64_t lastUse = 0;
};

// A masked draw held back on the pending surface: its mask pixel for surface pixel (x, y) is
// at (x - maskX, y - maskY), its colour pixel likewise, and its run row and column at
// (x - runX, y - runY).
struct PendingOp {
    IRect rect;
    std::shared_ptr<const Compiled> runs;
    int maskX = 0, maskY = 0, colorX = 0, colorY = 0, runX = 0, runY = 0;
};

using history::kTileH;  // a whole fill is made of the change history's tiles
using history::kTileW;

// What is held for the pending surface: its pixels are what its memory holds, except in
// the filled tiles, which are all `fillColor`, with the draws then done over them in order.
// A whole copy to a window does it all on the way out and leaves it held: the next whole
// fill usually makes every draw void, and the memory is written only when something else
// looks at it.
struct Pending {
    Surface* target = nullptr;
    int cols = 0, rows = 0;
    std::vector<uint8_t> filled;  // one flag a tile, when anyFilled
    bool anyFilled = false;
    uint32_t fillColor = 0;
    std::vector<PendingOp> ops;
    bool Filled(int col, int row) const {
        return filled[static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(col)] != 0;
    }
    // Nothing held, the storage kept for the next frame.
    void Clear() {
        target = nullptr;
        anyFilled = false;
        ops.clear();
    }
};

// Which rectangles of a list meet each band of `band` rows: `items` from `start[b]` to
// `start[b + 1]` are the indexes for band b.
struct Buckets {
    std::vector<uint32_t> start, items;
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
    std::vector<uint32_t> next;
};

struct State {
    Held held;
    std::vector<Debt> debts;
    Pending pending;
    std::vector<std::shared_ptr<Compiled>> compiled;
    std::vector<uint32_t> band;  // one band of the pending surface's pixels
    std::vector<uint8_t> bandTiles, freshTiles;
    Buckets opBuckets, copyBuckets;
    std::vector<IRect> fillRects;
    uint64_t clock = 0;
    size_t compiledCount = 0;
};

State& S() {
    static State s;
    return s;
}

constexpr size_t kMaxCompiled = 16;
constexpr size_t kMaxPendingOps = 1024;

// A band's rows hold about this many bytes, so that the band stays in the cache from the
// first held write to the copy.
constexpr size_t kBandBytes = 192 * 1024;

// Where the rows of an op's pixels are: pixel (x, y) at base + (y - top) * stride + x.
struct Rows {
    uint32_t* base;
    ptrdiff_t stride;
    int top;
    uint32_t* Row(int y) const { return base + (y - top) * stride; }
};

Rows RowsOf(Surface& s) { return {s.Row(0), s.Stride(), 0}; }

void FillRows(const Rows& rows, const IRect& r, uint32_t pixel) {
    for (int y = r.top; y < r.bottom; ++y)
        std::wmemset(reinterpret_cast<wchar_t*>(rows.Row(y) + r.left), static_cast<wchar_t>(pixel),
                     static_cast<size_t>(r.Width()));
}

// The filled tiles of the pending surface, over `area` of it, in `rows`.
void FillFilledTiles(const Rows& rows, const IRect& area) {
    const Pending& p = S().pending;
    if (!p.anyFilled || area.Empty()) return;
    for (int t = area.top / kTileH; t < (area.bottom + kTileH - 1) / kTileH; ++t)
        for (int c = area.left / kTileW; c < (area.right + kTileW - 1) / kTileW;) {
            if (!p.Filled(c, t)) {
                ++c;
                continue;
            }
            const int c0 = c;
            while (c < (area.right + kTileW - 1) / kTileW && p.Filled(c, t)) ++c;
            FillRows(rows, IRect{c0 * kTileW, t * kTileH, c * kTileW, (t + 1) * kTileH}.Intersect(area), p.fillColor);
        }
}

void DoOp(const Rows& rows, const PendingOp& op, const IRect& area) {
    const IRect r = op.rect.Intersect(area);
    if (r.Empty()) return;
    const Compiled& runs = *op.runs;
    const int lo = r.left - op.runX, hi = r.right - op.runX;
    for (int y = r.top; y < r.bottom; ++y) {
        const size_t row = static_cast<size_t>(y - op.runY);
        const uint32_t first = runs.rowStart[row];
        const int count = static_cast<int>(runs.rowStart[row + 1] - first);
        if (!count) continue;
        DrawMaskedRow(rows.Row(y) + r.left, runs.mask->Row(y - op.maskY) + (r.left - op.maskX),
                      runs.color->Row(y - op.colorY) + (r.left - op.colorX), runs.runs.data() + first, count, lo,
                      hi);
    }
}

int BandRows(int width) {
    return std::max(kTileH, static_cast<int>(kBandBytes / (static_cast<size_t>(std::max(1, width)) * 4)) / kTileH * kTileH);
}

// Everything held for the pending surface done in place, band by band.
void DoPendingInPlace() {
    State& st = S();
    Pending& p = st.pending;
    Surface& s = *p.target;
    const int W = s.Width(), H = s.Height();
    const Rows surface = RowsOf(s);
    if (!p.anyFilled) {  // draws alone gain nothing from bands
        for (const PendingOp& op : p.ops) DoOp(surface, op, op.rect);
        return;
    }
    const int band = BandRows(W), bands = (H + band - 1) / band;
    st.opBuckets.Build(p.ops.size(), [&](size_t i) { return p.ops[i].rect; }, band, bands);
    for (int b = 0; b < bands; ++b) {
        const int top = b * band, bottom = std::min(H, top + band);
        const IRect rows{0, top, W, bottom};
        FillFilledTiles(surface, rows);
        st.opBuckets.ForBand(b, [&](uint32_t i) { DoOp(surface, p.ops[i], rows); });
    }
}

// `copies` of the pending surface's pixels written to `dst`, past the cache (bound for the
// display). They are computed band by band in a buffer that stays in the cache, read from
// memory only where no tile is filled. With `debt` (the newest, reading the surface as all
// that is held leaves it), its copy is taken from the bands on the way. Everything held
// stays held.
void CopyPendingOut(Surface& dst, const std::vector<IRect>& copies, const Debt* debt) {
    State& st = S();
    Pending& p = st.pending;
    Surface& s = *p.target;
    const int W = s.Width(), H = s.Height();
    if (W <= 0 || H <= 0) return;
    const int cols = p.cols;
    const int band = BandRows(W), bands = (H + band - 1) / band;
    std::vector<uint32_t>& buffer = st.band;
    buffer.resize(static_cast<size_t>(W) * static_cast<size_t>(band));
    std::vector<uint8_t>& tiles = st.bandTiles;
    st.opBuckets.Build(p.ops.size(), [&](size_t i) { return p.ops[i].rect; }, band, bands);
    st.copyBuckets.Build(copies.size(), [&](size_t i) { return copies[i].Intersect(s.Bounds()); }, band, bands);
    const IRect debtFrom = debt ? IRect{debt->sx, debt->sy, debt->sx + debt->rect.Width(), debt->sy + debt->rect.Height()}
                                : IRect{};
    const Rows surface = RowsOf(s);
    for (int b = 0; b < bands; ++b) {
        const int top = b * band, bottom = std::min(H, top + band);
        const IRect rows{0, top, W, bottom};
        const int row0 = top / kTileH, tileRows = (bottom - top + kTileH - 1) / kTileH;
        tiles.assign(static_cast<size_t>(cols) * static_cast<size_t>(tileRows), 0);
        bool any = false;
        auto tile = [&](int t, int c) -> uint8_t& {
            return tiles[static_cast<size_t>(t) * static_cast<size_t>(cols) + static_cast<size_t>(c)];
        };
        auto mark = [&](const IRect& r) {
            if (r.Empty()) return;
            for (int t = (r.top - top) / kTileH; t < (r.bottom - top + kTileH - 1) / kTileH; ++t)
                for (int c = r.left / kTileW; c < (r.right + kTileW - 1) / kTileW; ++c) tile(t, c) = 1;
            any = true;
        };
        st.copyBuckets.ForBand(b, [&](uint32_t i) { mark(copies[i].Intersect(rows)); });
        mark(debtFrom.Intersect(rows));
        if (!any) continue;
        const Rows inBand{buffer.data(), W, top};
        // Each run of wanted tiles in a tile row, filled or not, as a pixel rectangle.
        auto forRuns = [&](auto&& f) {
            for (int t = 0; t < tileRows; ++t) {
                const int y0 = top + t * kTileH, y1 = std::min(bottom, y0 + kTileH);
                for (int c = 0; c < cols;) {
                    if (!tile(t, c)) {
                        ++c;
                        continue;
                    }
                    const bool filled = p.anyFilled && p.Filled(c, row0 + t);
                    const int c0 = c;
                    while (c < cols && tile(t, c) && (p.anyFilled && p.Filled(c, row0 + t)) == filled) ++c;
                    f(IRect{c0 * kTileW, y0, std::min(c * kTileW, W), y1}, filled);
                }
            }
        };
        forRuns([&](const IRect& r, bool filled) {
            if (filled) {
                FillRows(inBand, r, p.fillColor);
                return;
            }
            for (int y = r.top; y < r.bottom; ++y)
                std::copy(surface.Row(y) + r.left, surface.Row(y) + r.right, inBand.Row(y) + r.left);
        });
        st.opBuckets.ForBand(b, [&](uint32_t i) { DoOp(inBand, p.ops[i], rows); });
        st.copyBuckets.ForBand(b, [&](uint32_t i) {
            const IRect part = copies[i].Intersect(rows);
            for (int y = part.top; y < part.bottom; ++y)
                StreamRow(dst.Row(y) + part.left, inBand.Row(y) + part.left, part.Width());
        });
        const IRect from = debtFrom.Intersect(rows);
        for (int y = from.top; y < from.bottom; ++y)
            std::copy(inBand.Row(y) + from.left, inBand.Row(y) + from.right,
                      debt->scratch->Row(debt->rect.top + (y - debt->sy)) + debt->rect.left + (from.left - debt->sx));
    }
    StreamFence();
}

void CopyRect(Surface& dst, const IRect& r, const Surface& src, int sx, int sy) {
    for (int y = r.top; y < r.bottom; ++y)
        raster::ApplyRow(kCopy, dst.Row(y) + r.left, src.Row(sy + (y - r.top)) + sx, 0, r.Width());
}

// `r` of `dst` gets what `src` holds at (sx, sy) after its first `ops` held draws: the
// pixels in memory, with what is held for them done over them in `dst`.
void ReadSource(Surface& dst, const IRect& r, const Surface& src, int sx, int sy, size_t ops) {
    CopyRect(dst, r, src, sx, sy);
    const Pending& p = S().pending;
    if (p.target != &src) return;
    const IRect from{sx, sy, sx + r.Width(), sy + r.Height()};
    const Rows rows{dst.Row(r.top) + (r.left - sx), dst.Stride(), sy};
    FillFilledTiles(rows, from);
    for (size_t i = 0; i < ops && i < p.ops.size(); ++i) DoOp(rows, p.ops[i], from);
}

// One DIB step over `area` (inside its rectangle) of `dst`, whose pixels stand at `dx`, `dy`
// from the scratch coordinates the step was given in.
void ApplyStep(Surface& dst, const IRect& area, const DibStep& step, int dx, int dy) {
    for (int y = area.top; y < area.bottom; ++y)
        raster::ApplyRow(step.code, dst.Row(y + dy) + area.left + dx,
                         step.image->Row(y - step.offY) + (area.left - step.offX), 0, area.Width());
}

// The parts of `r` outside `in`.
int Outside(const IRect& r, const IRect& in, IRect* parts) {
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

// The part of a debt that acts on the scratch surface's own pixels: its steps outside the
// copied rectangle. The copy itself is the rest.
void PayDebtSteps(const Debt& d) {
    history::ChangedAll(d.scratch);
    IRect parts[4];
    for (int i = 0; i < d.count; ++i) {
        const int n = Outside(d.steps[i].rect, d.rect, parts);
        for (int k = 0; k < n; ++k) ApplyStep(*d.scratch, parts[k], d.steps[i], 0, 0);
    }
}

void PayDebt(const Debt& d) {
    PayDebtSteps(d);
    ReadSource(*d.scratch, d.rect, *d.source, d.sx, d.sy, d.ops);
}

// The first `n` debts are paid, oldest first, and forgotten.
void PayDebts(size_t n) {
    std::vector<Debt>& debts = S().debts;
    n = std::min(n, debts.size());
    if (!n) return;
    std::vector<Debt> due(std::make_move_iterator(debts.begin()), std::make_move_iterator(debts.begin() + static_cast<std::ptrdiff_t>(n)));
    debts.erase(debts.begin(), debts.begin() + static_cast<std::ptrdiff_t>(n));
    for (const Debt& d : due) PayDebt(d);
}

void PayAllDebts() { PayDebts(S().debts.size()); }

// The held steps, done as they were asked for; the older debts first.
void DoHeld() {
    Held& h = S().held;
    if (!h.scratch) return;
    Held held = std::move(h);
    h = {};
    PayAllDebts();
    history::ChangedAll(held.scratch);
    if (held.source) ReadSource(*held.scratch, held.rect, *held.source, held.sx, held.sy, held.ops);
    for (int i = 0; i < held.count; ++i) ApplyStep(*held.scratch, held.steps[i].rect, held.steps[i], 0, 0);
}

// The held writes of the pending surface are about to be done in place. A debt or a held
// copy that reads the surface part way through them is paid first; the others read it as
// it will be.
void BeforeFlush() {
    State& s = S();
    Surface* target = s.pending.target;
    const size_t total = s.pending.ops.size();
    size_t due = 0;
    for (size_t i = 0; i < s.debts.size(); ++i)
        if (s.debts[i].source == target && s.debts[i].ops < total) due = i + 1;
    PayDebts(due);
    if (s.held.scratch && s.held.source == target && s.held.ops < total) DoHeld();
    for (Debt& d : s.debts)
        if (d.source == target) d.ops = 0;
    if (s.held.source == target) s.held.ops = 0;
}

// Everything held for the pending surface is done, and nothing is held any more.
void FlushPending() {
    Pending& p = S().pending;
    if (!p.target) return;
    BeforeFlush();
    if (!p.ops.empty() || p.anyFilled) DoPendingInPlace();
    p.Clear();
}

// Held writes go to `s` from now on; those held for another surface are done first.
Pending& PendingFor(Surface& s) {
    Pending& p = S().pending;
    if (p.target != &s) {
        FlushPending();
        p.target = &s;
        p.cols = (s.Width() + kTileW - 1) / kTileW;
        p.rows = (s.Height() + kTileH - 1) / kTileH;
    }
    return p;
}

// How many held writes of `source` a copy from it made now comes after.
size_t OpsOf(const Surface* source) {
    const Pending& p = S().pending;
    return p.target == source ? p.ops.size() : 0;
}

// `surface` is about to be drawn on: whatever is still owed to it as a scratch surface is
// paid first.
void SettleScratch(const Surface* surface) {
    State& s = S();
    for (const Debt& d : s.debts)
        if (d.scratch == surface) {
            PayAllDebts();
            break;
        }
    if (s.held.scratch == surface) DoHeld();
}

std::shared_ptr<const Compiled> CompiledFor(const DibStep& mask, const DibStep& color, const IRect& rect) {
    State& s = S();
    const IRect maskRect = rect.Offset(-mask.offX, -mask.offY);
    const int cx = rect.left - color.offX, cy = rect.top - color.offY;
    ++s.clock;
    for (const auto& e : s.compiled)
        if (e->mask == mask.image && e->color == color.image && e->maskRect == maskRect && e->colorX == cx &&
            e->colorY == cy) {
            e->lastUse = s.clock;
            return e;
        }
    if (s.compiled.size() >= kMaxCompiled) {
        size_t oldest = 0;
        for (size_t i = 1; i < s.compiled.size(); ++i)
            if (s.compiled[i]->lastUse < s.compiled[oldest]->lastUse) oldest = i;
        s.compiled.erase(s.compiled.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    auto e = std::make_shared<Compiled>();
    e->mask = mask.image;
    e->color = color.image;
    e->maskRect = maskRect;
    e->colorX = cx;
    e->colorY = cy;
    e->lastUse = s.clock;
    const int w = rect.Width(), h = rect.Height();
    std::vector<MaskRun> row(static_cast<size_t>(w));
    e->rowStart.push_back(0);
    for (int y = 0; y < h; ++y) {
        const int n = CompileMaskRow(mask.image->Row(maskRect.top + y) + maskRect.left,
                                     color.image->Row(cy + y) + cx, w, row.data());
        e->runs.insert(e->runs.end(), row.begin(), row.begin() + n);
        e->rowStart.push_back(static_cast<uint32_t>(e->runs.size()));
    }
    ++s.compiledCount;
    s.compiled.push_back(e);
    return e;
}

// The copy back has arrived: the held steps are drawn in place on the source.
void Complete() {
    Held held = std::move(S().held);
    S().held = {};
    Surface& scratch = *held.scratch;
    Surface& source = *held.source;
    const IRect& q = held.rect;
    const int dx = held.sx - q.left, dy = held.sy - q.top;  // scratch to source
    history::ChangedAll(&scratch);
    history::Changed(&source, q.Offset(dx, dy));
    // Step pixels outside the copied rectangle act on the scratch surface's own pixels; they
    // are owed with the copy of the result (see PayDebt).

    const bool fused = held.count == 2 && held.steps[0].code == kAnd && held.steps[1].code == kOr &&
                       held.steps[0].rect == held.steps[1].rect && held.steps[0].rect.Intersect(q) == q;
    if (fused) {
        // Held on the source with its other writes; the rows are drawn when it is looked at.
        SettleScratch(&source);
        const DibStep& mask = held.steps[0];
        const DibStep& color = held.steps[1];
        const IRect& all = mask.rect;
        PendingOp op;
        op.rect = q.Offset(dx, dy);
        op.runs = CompiledFor(mask, color, all);
        op.maskX = mask.offX + dx;
        op.maskY = mask.offY + dy;
        op.colorX = color.offX + dx;
        op.colorY = color.offY + dy;
        op.runX = all.left + dx;
        op.runY = all.top + dy;
        Pending* p = &PendingFor(source);
        if (p->ops.size() >= kMaxPendingOps) {  // drawn on for long and never looked at
            FlushPending();
            p = &PendingFor(source);
        }
        p->ops.push_back(std::move(op));
    } else {
        Touch(&source, true);
        for (int i = 0; i < held.count; ++i) {
            const IRect in = held.steps[i].rect.Intersect(q);
            if (!in.Empty()) ApplyStep(source, in, held.steps[i], dx, dy);
        }
    }
    State& s = S();
    if (s.debts.size() >= kMaxDebts) PayAllDebts();
    Debt owed;
    static_cast<Owed&>(owed) = {&scratch, &source, q, held.sx, held.sy, OpsOf(&source)};
    for (int i = 0; i < held.count; ++i) owed.steps[i] = std::move(held.steps[i]);
    owed.count = held.count;
    s.debts.push_back(std::move(owed));
}

// The held copy and the debts, for a use of `surface`; the held writes stay held.
void TouchHeld(const Surface* surface, bool write) {
    State& s = S();
    for (const Debt& d : s.debts)
        if (d.scratch == surface || (write && d.source == surface)) {
            PayAllDebts();
            break;
        }
    if (s.held.scratch && (s.held.scratch == surface || (write && s.held.source == surface))) DoHeld();
}

}  // namespace

void Touch(const Surface* surface, bool write) {
    TouchHeld(surface, write);
    if (S().pending.target == surface) FlushPending();
}

void OnFillAll(Surface& surface, uint32_t pixel) {
    TouchHeld(&surface, true);  // copies held or owed from it read it as it was before
    State& st = S();
    std::vector<IRect>& rects = st.fillRects;
    rects.clear();
    history::PlanFillAll(surface, pixel, rects);
    Pending* p = &PendingFor(surface);
    std::vector<uint8_t>& fresh = st.freshTiles;
    const size_t tiles = static_cast<size_t>(p->cols) * static_cast<size_t>(p->rows);
    fresh.assign(tiles, 0);
    auto tilesOf = [&](const IRect& r, auto&& f) {
        for (int t = r.top / kTileH; t < (r.bottom + kTileH - 1) / kTileH; ++t)
            for (int c = r.left / kTileW; c < (r.right + kTileW - 1) / kTileW; ++c)
                f(fresh[static_cast<size_t>(t) * static_cast<size_t>(p->cols) + static_cast<size_t>(c)]);
    };
    for (const IRect& r : rects) tilesOf(r, [](uint8_t& f) { f = 1; });
    // The draws the fill covers are void. One that it does not cover, or filled tiles of
    // another colour, are done first.
    bool covered = !p->anyFilled || p->fillColor == pixel;
    for (const PendingOp& op : p->ops) tilesOf(op.rect, [&](uint8_t& f) { covered = covered && f; });
    if (covered) {
        p->ops.clear();
    } else {
        FlushPending();
        p = &PendingFor(surface);
    }
    if (!p->anyFilled) p->filled.assign(tiles, 0);
    for (size_t i = 0; i < tiles; ++i) p->filled[i] |= fresh[i];
    p->anyFilled = true;
    p->fillColor = pixel;
}

void CopyWhole(Surface& dst, Surface& src, std::vector<IRect>& copied) {
    TouchHeld(&src, false);
    Touch(&dst, true);
    history::PlanCopyAll(dst, src, copied);
    State& s = S();
    // Held draws stay held only where the surface is refilled whole every frame, as the
    // next fill makes them void; otherwise they are done now, in place, and copied as usual.
    if (s.pending.target != &src || !s.pending.anyFilled) {
        if (s.pending.target == &src) FlushPending();
        for (const IRect& c : copied) raster::Blit(dst, c, &src, c.left, c.top, 0, kCopy);
        return;
    }
    // The newest debt usually reads the source as all that is held leaves it: the bands have
    // those pixels on the way, and the next whole fill would otherwise have it paid the long way.
    Debt debt;
    const bool fromBands =
        !s.debts.empty() && s.debts.back().source == &src && s.debts.back().ops == s.pending.ops.size();
    if (fromBands) {
        PayDebts(s.debts.size() - 1);
        debt = std::move(s.debts.back());
        s.debts.pop_back();
        PayDebtSteps(debt);
    }
    CopyPendingOut(dst, copied, fromBands ? &debt : nullptr);
}

bool OnCopy(Surface& dst, const IRect& r, Surface& src, int sx, int sy) {
    if (&dst == &src) return false;
    State& s = S();
    Held& h = s.held;
    const IRect from{sx, sy, sx + r.Width(), sy + r.Height()};
    if (h.scratch == &src && h.source == &dst && from == h.rect && r.left == h.sx && r.top == h.sy) {
        Complete();
        return true;
    }
    bool covered = h.scratch == &dst && !h.source;
    for (int i = 0; covered && i < h.count; ++i) covered = r.Intersect(h.steps[i].rect) == h.steps[i].rect;
    if (covered)
        h = {};
    else
        DoHeld();
    TouchHeld(&src, false);  // the held writes of the source stay held: the copy is held too
    // A debt of `dst` that the copy covers is void; the others stay, to be paid before it.
    std::erase_if(s.debts, [&](const Debt& d) {
        if (d.scratch != &dst || r.Intersect(d.rect) != d.rect) return false;
        for (int i = 0; i < d.count; ++i)
            if (r.Intersect(d.steps[i].rect) != d.steps[i].rect) return false;
        return true;
    });
    // The copy will be made over what `dst` holds now, so writes held for it are done first.
    if (s.pending.target == &dst) FlushPending();
    h = {};
    static_cast<Owed&>(h) = {&dst, &src, r, sx, sy, OpsOf(&src)};
    return true;
}

bool OnDib(Surface& dst, const IRect& r, std::shared_ptr<const Surface> image, int offX, int offY, uint8_t code) {
    State& s = S();
    Held& h = s.held;
    if (code != kAnd && code != kOr) return false;
    if (!h.scratch) {
        // Steps with no copy before them act on what `dst` holds: its held writes come first.
        if (s.pending.target == &dst) FlushPending();
        h.scratch = &dst;
    }
    if (h.scratch != &dst || h.count >= 2) return false;
    h.steps[h.count++] = {r, std::move(image), offX, offY, code};
    return true;
}

void Reset() {
    State& s = S();
    s.held = {};
    s.debts.clear();
    s.pending = {};
    s.compiled.clear();
    s.compiledCount = 0;
}

size_t CompiledMasks() { return S().compiledCount; }

}  // namespace plat::gdi::masked
