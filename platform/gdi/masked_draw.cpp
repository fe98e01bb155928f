// The held-back steps of the masked draw and the cache of compiled masks. One copy to a
// scratch surface is held at a time, with up to two DIB steps on it; when the copy back
// arrives the steps are drawn in place on the source, and the scratch surface is owed a
// copy of the result (and the steps' pixels outside the copied rectangle), which it gets
// when anything uses it or the source changes.
#include "platform/gdi/masked_draw.h"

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
// (sx, sy). Owed, it is the copy back of a completed draw, due when anything looks.
struct Owed {
    Surface* scratch = nullptr;
    Surface* source = nullptr;
    IRect rect;
    int sx = 0, sy = 0;
};

// Held, it is the copy to the scratch surface, with the DIB steps drawn there after it.
// Steps may also be held without a copy (a row that lies wholly off the back buffer copies
// nothing first); a copy that then covers them all makes them void.
struct Held : Owed {
    DibStep steps[2];
    int count = 0;
};
// Owed, the steps are those of the completed draw, still due on the scratch surface's own
// pixels outside `rect`: the next sprite's copy usually covers them, and they are never drawn.
using Debt = Held;

// A mask and colour image pair compiled to runs, row by row.
struct Compiled {
    std::shared_ptr<const Surface> mask, color;
    IRect maskRect;  // in the mask image
    int colorX = 0, colorY = 0;
    std::vector<uint32_t> rowStart;  // height + 1 offsets into runs
    std::vector<MaskRun> runs;
    uint64_t lastUse = 0;
};

struct State {
    Held held;
    Debt owed;
    std::vector<Compiled> compiled;
    uint64_t clock = 0;
    size_t compiledCount = 0;
};

State& S() {
    static State s;
    return s;
}

constexpr size_t kMaxCompiled = 16;

void CopyRect(Surface& dst, const IRect& r, const Surface& src, int sx, int sy) {
    for (int y = r.top; y < r.bottom; ++y)
        raster::ApplyRow(kCopy, dst.Row(y) + r.left, src.Row(sy + (y - r.top)) + sx, 0, r.Width());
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

// What the scratch surface is owed, except the pixels inside `skip`, which a copy held for
// the scratch surface is to overwrite before anything can see them.
void PayOwed(IRect skip = {}) {
    Debt& o = S().owed;
    if (!o.scratch) return;
    Debt owed = std::move(o);
    o = {};
    history::ChangedAll(owed.scratch);
    IRect parts[4], rest[4];
    for (int i = 0; i < owed.count; ++i) {
        const int n = Outside(owed.steps[i].rect, owed.rect, parts);
        for (int k = 0; k < n; ++k) {
            const int m = Outside(parts[k], skip, rest);
            for (int j = 0; j < m; ++j) ApplyStep(*owed.scratch, rest[j], owed.steps[i], 0, 0);
        }
    }
    const int n = Outside(owed.rect, skip, parts);
    for (int k = 0; k < n; ++k)
        CopyRect(*owed.scratch, parts[k], *owed.source, owed.sx + (parts[k].left - owed.rect.left),
                 owed.sy + (parts[k].top - owed.rect.top));
}

// The held steps, done as they were asked for.
void DoHeld() {
    Held& h = S().held;
    if (!h.scratch) return;
    Held held = std::move(h);
    h = {};
    history::ChangedAll(held.scratch);
    if (held.source) CopyRect(*held.scratch, held.rect, *held.source, held.sx, held.sy);
    for (int i = 0; i < held.count; ++i) ApplyStep(*held.scratch, held.steps[i].rect, held.steps[i], 0, 0);
}

const Compiled& CompiledFor(const DibStep& mask, const DibStep& color, const IRect& rect) {
    State& s = S();
    const IRect maskRect = rect.Offset(-mask.offX, -mask.offY);
    const int cx = rect.left - color.offX, cy = rect.top - color.offY;
    ++s.clock;
    for (Compiled& e : s.compiled)
        if (e.mask == mask.image && e.color == color.image && e.maskRect == maskRect && e.colorX == cx &&
            e.colorY == cy) {
            e.lastUse = s.clock;
            return e;
        }
    if (s.compiled.size() >= kMaxCompiled) {
        size_t oldest = 0;
        for (size_t i = 1; i < s.compiled.size(); ++i)
            if (s.compiled[i].lastUse < s.compiled[oldest].lastUse) oldest = i;
        s.compiled.erase(s.compiled.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    Compiled e;
    e.mask = mask.image;
    e.color = color.image;
    e.maskRect = maskRect;
    e.colorX = cx;
    e.colorY = cy;
    e.lastUse = s.clock;
    const int w = rect.Width(), h = rect.Height();
    std::vector<MaskRun> row(static_cast<size_t>(w));
    e.rowStart.push_back(0);
    for (int y = 0; y < h; ++y) {
        const int n = CompileMaskRow(mask.image->Row(maskRect.top + y) + maskRect.left,
                                     color.image->Row(cy + y) + cx, w, row.data());
        e.runs.insert(e.runs.end(), row.begin(), row.begin() + n);
        e.rowStart.push_back(static_cast<uint32_t>(e.runs.size()));
    }
    ++s.compiledCount;
    s.compiled.push_back(std::move(e));
    return s.compiled.back();
}

// The copy back has arrived: the held steps are drawn in place on the source.
void Complete() {
    PayOwed();  // an older debt may read the source that is about to change
    Held held = std::move(S().held);
    S().held = {};
    Surface& scratch = *held.scratch;
    Surface& source = *held.source;
    const IRect& q = held.rect;
    const int dx = held.sx - q.left, dy = held.sy - q.top;  // scratch to source
    history::ChangedAll(&scratch);
    history::Changed(&source, q.Offset(dx, dy));
    // Step pixels outside the copied rectangle act on the scratch surface's own pixels; they
    // are owed with the copy of the result (see PayOwed).

    const bool fused = held.count == 2 && held.steps[0].code == kAnd && held.steps[1].code == kOr &&
                       held.steps[0].rect == held.steps[1].rect && held.steps[0].rect.Intersect(q) == q;
    if (fused) {
        const DibStep& mask = held.steps[0];
        const DibStep& color = held.steps[1];
        const IRect& all = mask.rect;
        const Compiled& runs = CompiledFor(mask, color, all);
        const int lo = q.left - all.left, hi = q.right - all.left;
        for (int y = q.top; y < q.bottom; ++y) {
            const int row = y - all.top;
            const uint32_t first = runs.rowStart[static_cast<size_t>(row)];
            const int count = static_cast<int>(runs.rowStart[static_cast<size_t>(row) + 1] - first);
            if (!count) continue;
            DrawMaskedRow(source.Row(y + dy) + q.left + dx, mask.image->Row(y - mask.offY) + (q.left - mask.offX),
                          color.image->Row(y - color.offY) + (q.left - color.offX), runs.runs.data() + first, count,
                          lo, hi);
        }
    } else {
        for (int i = 0; i < held.count; ++i) {
            const IRect in = held.steps[i].rect.Intersect(q);
            if (!in.Empty()) ApplyStep(source, in, held.steps[i], dx, dy);
        }
    }
    Debt& owed = S().owed;
    static_cast<Owed&>(owed) = {&scratch, &source, q, held.sx, held.sy};
    for (int i = 0; i < held.count; ++i) owed.steps[i] = std::move(held.steps[i]);
    owed.count = held.count;
}

}  // namespace

void Touch(const Surface* surface, bool write) {
    State& s = S();
    if (s.held.scratch && (s.held.scratch == surface || (write && s.held.source == surface))) DoHeld();
    if (s.owed.scratch && (s.owed.scratch == surface || (write && s.owed.source == surface))) PayOwed();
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
    Touch(&src, false);
    // A copy that covers what the scratch surface is owed makes the debt void; one that
    // covers part of it leaves only the rest to pay.
    if (s.owed.scratch == &dst) {
        bool all = r.Intersect(s.owed.rect) == s.owed.rect;
        for (int i = 0; all && i < s.owed.count; ++i) all = r.Intersect(s.owed.steps[i].rect) == s.owed.steps[i].rect;
        if (all)
            s.owed = {};
        else
            PayOwed(r);
    }
    Touch(&dst, true);
    h = {};
    static_cast<Owed&>(h) = {&dst, &src, r, sx, sy};
    return true;
}

bool OnDib(Surface& dst, const IRect& r, std::shared_ptr<const Surface> image, int offX, int offY, uint8_t code) {
    Held& h = S().held;
    if (code != kAnd && code != kOr) return false;
    if (!h.scratch) {
        Touch(&dst, true);  // what the scratch surface is owed comes before the step
        h.scratch = &dst;
    }
    if (h.scratch != &dst || h.count >= 2) return false;
    h.steps[h.count++] = {r, std::move(image), offX, offY, code};
    return true;
}

void Reset() {
    State& s = S();
    s.held = {};
    s.owed = {};
    s.compiled.clear();
    s.compiledCount = 0;
}

size_t CompiledMasks() { return S().compiledCount; }

}  // namespace plat::gdi::masked
