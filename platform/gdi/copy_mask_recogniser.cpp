// The recogniser's state: the sequence being recognised, one at a time, and the pending
// write-backs of the scratch surfaces, settled oldest first.
#include "platform/gdi/copy_mask_recogniser.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gdi/deferred_surface.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/mask_runs.h"
#include "platform/gdi/pixel_gate.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/surface_history.h"

namespace plat::gdi::recogniser {

namespace {

constexpr uint8_t kAnd = 0x88, kOr = 0xEE, kCopy = 0xCC;

struct DibStep {
    IRect rect;  // on the scratch surface
    std::shared_ptr<const DibImage> image;
    int offX = 0, offY = 0;
    uint8_t code = 0;
};

// A copy not yet made into a scratch surface, with the DIB steps drawn there after it:
// `rect` of `scratch` is to get what `source` holds at (sx, sy) once the first `draws`
// draws deferred on it are done. As the sequence being recognised it is the copy to the
// scratch surface (steps may come without a copy: a row wholly off the back buffer copies
// nothing first). As a pending write-back it is what the scratch surface holds after a
// completed draw: the copy back, and the steps' pixels outside `rect`, which act on the
// scratch surface's own pixels (a later sprite's copy usually covers them, and they are
// never drawn).
struct ScratchCopy {
    Surface* scratch = nullptr;
    Surface* source = nullptr;
    IRect rect;
    int sx = 0, sy = 0;
    size_t draws = 0;
    DibStep steps[2];
    int count = 0;
    // The steps compiled, when they are the masked draw.
    std::shared_ptr<const CompiledMask> runs;
    // A pending write-back that a later copy overwrote in part owes only its pixels inside
    // `keep`.
    bool cut = false;
    IRect keep;
    // A write-back that took along what it reads, before its source changed: the whole fill's
    // colour there and the draws over it. It reads no source any more.
    bool detached = false;
    uint32_t fill = 0;
    std::vector<DeferredDraw> took;
};

// Rows cut off by an edge leave pieces pending until a whole row's copy cancels them: a frame
// along an edge of a small screen leaves dozens.
constexpr size_t kMaxWriteBacks = 32;

struct State {
    ScratchCopy sequence;
    std::vector<ScratchCopy> writeBacks;
    std::vector<ScratchCopy> kept;  // the write-backs a copy leaves pending, rebuilt in place
    // The storage of the draws a cancelled write-back took along, for the next one to take:
    // a frame of one row takes along and cancels one every frame.
    std::vector<DeferredDraw> spareTook;
};

State& S() {
    static State s;
    return s;
}

// How many draws deferred on `source` a copy from it made now comes after.
size_t DrawsOf(const Surface* source) {
    const DeferredSurface& d = Deferred();
    return d.Target() == source ? d.DrawCount() : 0;
}

void CopyRect(Surface& dst, const IRect& r, const Surface& src, int sx, int sy) {
    for (int y = r.top; y < r.bottom; ++y)
        raster::ApplyRow(kCopy, dst.Row(y) + r.left, src.Row(sy + (y - r.top)) + sx, 0, r.Width());
}

// `r` of `dst` gets what `src` holds at (sx, sy) after its first `draws` deferred draws.
void ReadSource(Surface& dst, const IRect& r, const Surface& src, int sx, int sy, size_t draws) {
    const bool deferred = Deferred().Target() == &src;
    // Under a whole fill the fill replaces every pixel a copy of the memory would bring, and
    // a back buffer refilled every frame has its memory written never: it is not read.
    if (!deferred || !Deferred().FillCovers({sx, sy, sx + r.Width(), sy + r.Height()})) CopyRect(dst, r, src, sx, sy);
    if (deferred) Deferred().OverlayOnto(dst, r, sx, sy, draws);
}

// One DIB step over `area` (inside its rectangle) of `dst`, whose pixels stand at `dx`, `dy`
// from the scratch coordinates the step was given in.
void ApplyStep(Surface& dst, const IRect& area, const DibStep& step, int dx, int dy) {
    std::vector<uint32_t> line(step.image->Whole() ? 0 : static_cast<size_t>(step.image->Width()));
    for (int y = area.top; y < area.bottom; ++y)
        raster::ApplyRow(step.code, dst.Row(y + dy) + area.left + dx,
                         step.image->Row(y - step.offY, line.data()) + (area.left - step.offX), 0, area.Width());
}

// The steps as one masked draw: a mask ANDed and a colour image ORed over one rectangle.
// Its compiled runs give the same pixels as the two steps, reading no image row.
std::shared_ptr<const CompiledMask> MaskedRuns(const DibStep* steps, int count) {
    if (count != 2 || steps[0].code != kAnd || steps[1].code != kOr || steps[0].rect != steps[1].rect) return nullptr;
    const DibStep& mask = steps[0];
    const DibStep& color = steps[1];
    const IRect& all = mask.rect;
    return CompileMask(mask.image, all.Offset(-mask.offX, -mask.offY), color.image, all.left - color.offX,
                       all.top - color.offY);
}

// `area` (inside the steps' rectangle) of `dst` drawn from the steps' compiled runs.
void DrawRuns(Surface& dst, const IRect& area, const CompiledMask& runs, const IRect& steps) {
    DrawCompiledMask(dst.Row(area.top) + area.left, dst.Stride(), runs, area, steps.left, steps.top);
}

// `r` as far as a write-back still owes it.
IRect Kept(const ScratchCopy& w, const IRect& r) { return w.cut ? r.Intersect(w.keep) : r; }

// The scratch pixels a pending write-back owes: its copy and its steps.
IRect Owed(const ScratchCopy& w) {
    IRect all = w.rect;
    for (int i = 0; i < w.count; ++i) all = all.Union(w.steps[i].rect);
    return Kept(w, all);
}

// The part of a write-back that acts on the scratch surface's own pixels: its steps
// outside the copied rectangle. The copy itself is the rest.
void SettleOwnPixels(const ScratchCopy& w) {
    history::ChangedAll(w.scratch);
    IRect parts[4];
    if (w.runs) {
        const int n = RectsOutside(w.steps[0].rect, w.rect, parts);
        for (int k = 0; k < n; ++k) {
            const IRect part = Kept(w, parts[k]);
            if (!part.Empty()) DrawRuns(*w.scratch, part, *w.runs, w.steps[0].rect);
        }
        return;
    }
    for (int i = 0; i < w.count; ++i) {
        const int n = RectsOutside(w.steps[i].rect, w.rect, parts);
        for (int k = 0; k < n; ++k) {
            const IRect part = Kept(w, parts[k]);
            if (!part.Empty()) ApplyStep(*w.scratch, part, w.steps[i], 0, 0);
        }
    }
}

void SettleWriteBack(const ScratchCopy& w) {
    SettleOwnPixels(w);
    const IRect r = Kept(w, w.rect);
    if (r.Empty()) return;
    const int sx = w.sx + (r.left - w.rect.left), sy = w.sy + (r.top - w.rect.top);
    if (w.detached)
        DeferredSurface::PaintOnto(*w.scratch, r, sx, sy, w.fill, w.took);
    else
        ReadSource(*w.scratch, r, *w.source, sx, sy, w.draws);
}

// The rectangle of its source a write-back reads, as far as it still owes it.
IRect ReadFrom(const ScratchCopy& w) { return Kept(w, w.rect).Offset(w.sx - w.rect.left, w.sy - w.rect.top); }

// Whether a write-back reads only where the deferred whole fill covers its source: then what
// it reads is the fill colour and a few draws, which it can take along.
bool Detachable(const ScratchCopy& w) {
    const DeferredSurface& d = Deferred();
    return !w.detached && w.source && d.Target() == w.source && d.FillCovers(ReadFrom(w));
}

// `source` is about to change: the write-backs that read it under its whole fill take along
// what they read, and stay pending. The next sprite's copy into the scratch surface usually
// covers them, and then the scratch surface is never written for them at all.
void DetachReaders(const Surface* source) {
    for (ScratchCopy& w : S().writeBacks) {
        if (w.source != source || !Detachable(w)) continue;
        const DeferredSurface& d = Deferred();
        w.fill = d.FillColor();
        if (w.took.capacity() == 0) w.took.swap(S().spareTook);
        w.took.clear();
        d.DrawsMeeting(ReadFrom(w), w.draws, w.took);
        w.detached = true;
        w.source = nullptr;
    }
}

// The first `n` write-backs are settled, oldest first, and forgotten.
void SettleWriteBacks(size_t n) {
    std::vector<ScratchCopy>& pending = S().writeBacks;
    n = std::min(n, pending.size());
    if (!n) return;
    std::vector<ScratchCopy> due(std::make_move_iterator(pending.begin()),
                                 std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(n)));
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
    for (const ScratchCopy& w : due) SettleWriteBack(w);
}

void SettleAllWriteBacks() { SettleWriteBacks(S().writeBacks.size()); }

// The sequence's copy and steps, done as they were asked for; the older write-backs first.
void SettleSequence() {
    ScratchCopy& s = S().sequence;
    if (!s.scratch) return;
    ScratchCopy seq = std::move(s);
    s = {};
    SettleAllWriteBacks();
    history::ChangedAll(seq.scratch);
    if (seq.source) ReadSource(*seq.scratch, seq.rect, *seq.source, seq.sx, seq.sy, seq.draws);
    const std::shared_ptr<const CompiledMask> runs = MaskedRuns(seq.steps, seq.count);
    if (runs) {
        DrawRuns(*seq.scratch, seq.steps[0].rect, *runs, seq.steps[0].rect);
        return;
    }
    for (int i = 0; i < seq.count; ++i) ApplyStep(*seq.scratch, seq.steps[i].rect, seq.steps[i], 0, 0);
}

// `surface` is about to be drawn on: whatever is still pending for it as a scratch surface
// is settled first.
void SettleScratch(const Surface* surface) {
    State& s = S();
    for (const ScratchCopy& w : s.writeBacks)
        if (w.scratch == surface) {
            SettleAllWriteBacks();
            break;
        }
    if (s.sequence.scratch == surface) SettleSequence();
}

// What a write-back owes outside its copy is its steps over the scratch surface's own pixels.
// Every pending write-back turns a scratch pixel p into (p & M) | C (a copy has M = 0), and a
// masked draw f drawn after any such changes leaves what it leaves without an earlier f: so an
// older write-back that owes only the pixels of f is dropped when `newer` draws the same runs
// at the same place. A row that runs along an edge would otherwise leave one a frame, drawn in
// the end for nobody.
void DropRedundant(const ScratchCopy& newer) {
    std::vector<ScratchCopy>& pending = S().writeBacks;
    if (!newer.runs) return;
    std::erase_if(pending, [&](const ScratchCopy& w) {
        return w.scratch == newer.scratch && w.runs == newer.runs && w.steps[0].rect == newer.steps[0].rect &&
               Kept(w, w.rect).Empty();
    });
}

// The copy back has arrived: the steps are drawn on the source, deferred when they are the
// masked draw.
void Complete() {
    ScratchCopy seq = std::move(S().sequence);
    S().sequence = {};
    Surface& scratch = *seq.scratch;
    Surface& source = *seq.source;
    const IRect& q = seq.rect;
    const int dx = seq.sx - q.left, dy = seq.sy - q.top;  // scratch to source
    history::ChangedAll(&scratch);
    history::Changed(&source, q.Offset(dx, dy));

    std::shared_ptr<const CompiledMask> runs = MaskedRuns(seq.steps, seq.count);
    if (runs && seq.steps[0].rect.Intersect(q) == q) {
        SettleScratch(&source);
        const DibStep& mask = seq.steps[0];
        const DibStep& color = seq.steps[1];
        const IRect& all = mask.rect;
        DeferredDraw draw;
        draw.rect = q.Offset(dx, dy);
        draw.runs = runs;
        draw.maskX = mask.offX + dx;
        draw.maskY = mask.offY + dy;
        draw.colorX = color.offX + dx;
        draw.colorY = color.offY + dy;
        draw.runX = all.left + dx;
        draw.runY = all.top + dy;
        DeferredSurface* d = &PixelGate::DeferFor(source);
        if (d->DrawCount() >= DeferredSurface::kMaxDraws) {  // drawn on for long and never read
            PixelGate::SettleDeferredSurface();
            d = &PixelGate::DeferFor(source);
        }
        d->AddDraw(std::move(draw));
    } else {
        PixelGate::Settle(&source, true);
        for (int i = 0; i < seq.count; ++i) {
            const IRect in = seq.steps[i].rect.Intersect(q);
            if (!in.Empty()) ApplyStep(source, in, seq.steps[i], dx, dy);
        }
    }
    State& s = S();
    ScratchCopy w{&scratch, &source, q, seq.sx, seq.sy, DrawsOf(&source), {}, seq.count, std::move(runs)};
    for (int i = 0; i < seq.count; ++i) w.steps[i] = std::move(seq.steps[i]);
    DropRedundant(w);
    if (s.writeBacks.size() >= kMaxWriteBacks) SettleAllWriteBacks();
    s.writeBacks.push_back(std::move(w));
}

}  // namespace

void SettleFor(const Surface* surface, bool write) {
    State& s = S();
    if (write) DetachReaders(surface);
    for (const ScratchCopy& w : s.writeBacks)
        if (w.scratch == surface || (write && w.source == surface)) {
            SettleAllWriteBacks();
            break;
        }
    if (s.sequence.scratch && (s.sequence.scratch == surface || (write && s.sequence.source == surface)))
        SettleSequence();
}

void BeforeDeferredSettles(const Surface& target) {
    State& s = S();
    const size_t total = Deferred().DrawCount();
    size_t due = 0;
    for (size_t i = 0; i < s.writeBacks.size(); ++i)
        if (s.writeBacks[i].source == &target && s.writeBacks[i].draws < total) due = i + 1;
    SettleWriteBacks(due);
    if (s.sequence.scratch && s.sequence.source == &target && s.sequence.draws < total) SettleSequence();
    for (ScratchCopy& w : s.writeBacks)
        if (w.source == &target) w.draws = 0;
    if (s.sequence.source == &target) s.sequence.draws = 0;
}

bool TakeReadBack(const Surface& src, const IRect* within, ReadBackRequest& out) {
    State& s = S();
    if (s.writeBacks.empty() || s.writeBacks.back().source != &src || s.writeBacks.back().draws != DrawsOf(&src) ||
        s.writeBacks.back().cut)
        return false;
    // One that can take along what it reads before the source changes costs nothing now,
    // and nothing later once the next row's copy covers it. A row cut off by an edge owes
    // pixels outside its copy as well, which the next row drawn there makes redundant.
    if (Detachable(s.writeBacks.back())) return false;
    if (within) {
        const ScratchCopy& w = s.writeBacks.back();
        const IRect from{w.sx, w.sy, w.sx + w.rect.Width(), w.sy + w.rect.Height()};
        if (from.Intersect(*within) != from) return false;
    }
    SettleWriteBacks(s.writeBacks.size() - 1);
    ScratchCopy w = std::move(s.writeBacks.back());
    s.writeBacks.pop_back();
    SettleOwnPixels(w);
    out = {w.scratch, w.rect, w.sx, w.sy};
    return true;
}

bool Copy(Surface& dst, const IRect& r, Surface& src, int sx, int sy) {
    if (&dst == &src) return false;
    State& s = S();
    ScratchCopy& seq = s.sequence;
    const IRect from{sx, sy, sx + r.Width(), sy + r.Height()};
    if (seq.scratch == &src && seq.source == &dst && from == seq.rect && r.left == seq.sx && r.top == seq.sy) {
        Complete();
        return true;
    }
    // Steps with no copy before them that this copy covers are cancelled.
    bool covered = seq.scratch == &dst && !seq.source;
    for (int i = 0; covered && i < seq.count; ++i) covered = r.Intersect(seq.steps[i].rect) == seq.steps[i].rect;
    if (covered)
        seq = {};
    else
        SettleSequence();
    SettleFor(&src, false);  // the draws deferred on the source stay deferred: the copy is too
    // A write-back to `dst` that the copy covers is cancelled, and one it covers in part
    // owes only what lies outside it (a row cut off by the edge of the source, copied after
    // a whole one, would otherwise have the whole one settled); the others stay, to be
    // settled before it.
    s.kept.clear();
    for (ScratchCopy& w : s.writeBacks) {
        const IRect owed = w.scratch == &dst ? Owed(w) : IRect{};
        if (owed.Intersect(r).Empty()) {
            s.kept.push_back(std::move(w));
            continue;
        }
        IRect parts[4];
        const int n = RectsOutside(owed, r, parts);
        if (n == 0 && w.took.capacity() > s.spareTook.capacity()) {
            w.took.clear();
            s.spareTook.swap(w.took);
        }
        for (int k = 0; k < n; ++k) {
            s.kept.push_back(k + 1 < n ? w : std::move(w));
            s.kept.back().cut = true;
            s.kept.back().keep = parts[k];
        }
    }
    s.writeBacks.swap(s.kept);
    // The copy will be made over what `dst` holds now, so what is deferred for it is done first.
    if (Deferred().Target() == &dst) PixelGate::SettleDeferredSurface();
    seq = {};
    seq.scratch = &dst;
    seq.source = &src;
    seq.rect = r;
    seq.sx = sx;
    seq.sy = sy;
    seq.draws = DrawsOf(&src);
    return true;
}

bool Dib(Surface& dst, const IRect& r, std::shared_ptr<const DibImage> image, int offX, int offY, uint8_t code) {
    ScratchCopy& seq = S().sequence;
    if (code != kAnd && code != kOr) return false;
    // A sequence this step cannot join (the steps of a row wholly off its source, say, then
    // the next row's) is done now, and the step starts one of its own.
    if (seq.scratch && (seq.scratch != &dst || seq.count >= 2)) SettleSequence();
    if (!seq.scratch) {
        // Steps with no copy before them act on what `dst` holds: what is deferred for it comes first.
        if (Deferred().Target() == &dst) PixelGate::SettleDeferredSurface();
        seq.scratch = &dst;
    }
    if (seq.scratch != &dst || seq.count >= 2) return false;
    seq.steps[seq.count++] = {r, std::move(image), offX, offY, code};
    return true;
}

void SettleAll() {
    SettleSequence();
    SettleAllWriteBacks();
}

void Reset() {
    S().sequence = {};
    S().writeBacks.clear();
}

}  // namespace plat::gdi::recogniser
