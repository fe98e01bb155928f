// The cache of compiled mask and colour pairs, least recently used out first.
#include <algorithm>

#include "platform/gdi/dib.h"
#include "platform/gdi/mask_runs.h"

namespace plat::gdi {

namespace {

constexpr size_t kMaxCompiled = 16;

// The `count` runs of a row `width` pixels wide, widened in place to at least kMinRun pixels
// where the row is that wide: a short run takes in the pixels beside it, with the mask and
// colour the images give them, and runs that then meet become one. Drawing those pixels
// leaves them as the plain draw does, and a run of kMinRun or more needs no partial loads
// or stores. Returns how many runs are left.
int WidenRuns(const uint32_t* m, MaskRun* runs, int count, int width) {
    if (width < kMinRun) return count;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        int start = runs[i].start, end = start + runs[i].length;
        if (end - start < kMinRun) {
            end = std::min(width, start + kMinRun);
            start = end - kMinRun;
        }
        if (n > 0 && start <= runs[n - 1].start + runs[n - 1].length) {
            end = std::max(end, runs[n - 1].start + runs[n - 1].length);
            start = runs[n - 1].start;
            --n;
        }
        bool opaque = true;
        for (int x = start; x < end && opaque; ++x) opaque = m[x] == 0;
        runs[n++] = {static_cast<uint16_t>(start), static_cast<uint16_t>(end - start), opaque, 0};
    }
    return n;
}

// The runs widened, cut into pieces of kMaxRun pixels or fewer (and kMinRun or more), as
// even as they come: the kernel then draws every run as its first and last eight pixels,
// with no loop whose length it would have to guess. A piece of a mixed run whose pixels are
// all opaque is opaque. Returns how many runs `out` (room for `width`) holds.
int CutRuns(const uint32_t* m, const MaskRun* runs, int count, int width, MaskRun* out) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const MaskRun& run = runs[i];
        if (width < kMinRun || run.length <= kMaxRun) {
            out[n++] = run;
            continue;
        }
        const int pieces = (run.length + kMaxRun - 1) / kMaxRun;
        for (int p = 0; p < pieces; ++p) {
            const int start = run.start + run.length * p / pieces, end = run.start + run.length * (p + 1) / pieces;
            bool opaque = true;
            for (int x = start; x < end && opaque; ++x) opaque = m[x] == 0;
            out[n++] = {static_cast<uint16_t>(start), static_cast<uint16_t>(end - start), opaque, 0};
        }
    }
    return n;
}

// For `count` runs of one kind in order of their columns, at every kBlock-th column c of a
// row `width` wide (and its end): how many of them end at c or before it.
void AddRunsEnded(const MaskRun* runs, int count, int width, std::vector<uint16_t>& out) {
    int ended = 0;
    for (int k = 0; k < RunsEndedPerKind(width); ++k) {
        while (ended < count && runs[ended].start + runs[ended].length <= k * kBlock) ++ended;
        out.push_back(static_cast<uint16_t>(ended));
    }
}

struct Cache {
    std::vector<std::shared_ptr<CompiledMask>> entries;
    uint64_t clock = 0;
    size_t compiled = 0;
};

Cache& TheCache() {
    static Cache c;
    return c;
}

}  // namespace

std::shared_ptr<const CompiledMask> CompileMask(const std::shared_ptr<const DibImage>& mask, const IRect& maskRect,
                                                const std::shared_ptr<const DibImage>& color, int colorX, int colorY) {
    Cache& c = TheCache();
    ++c.clock;
    for (const auto& e : c.entries)
        if (e->mask == mask && e->color == color && e->maskRect == maskRect && e->colorX == colorX &&
            e->colorY == colorY) {
            e->lastUse = c.clock;
            return e;
        }
    if (c.entries.size() >= kMaxCompiled) {
        auto oldest = std::min_element(c.entries.begin(), c.entries.end(),
                                       [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
        c.entries.erase(oldest);
    }
    auto e = std::make_shared<CompiledMask>();
    e->mask = mask;
    e->color = color;
    e->maskRect = maskRect;
    e->colorX = colorX;
    e->colorY = colorY;
    e->lastUse = c.clock;
    const int w = maskRect.Width(), h = maskRect.Height();
    std::vector<MaskRun> found(static_cast<size_t>(w)), row(found.size());
    // Each row is read once here: the images' rows are expanded one at a time, not made whole.
    std::vector<uint32_t> maskLine(static_cast<size_t>(mask->Width())), colorLine(static_cast<size_t>(color->Width()));
    e->rowStart.push_back(0);
    for (int y = 0; y < h; ++y) {
        const uint32_t* maskRow = mask->Row(maskRect.top + y, maskLine.data()) + maskRect.left;
        const uint32_t* colorRow = color->Row(colorY + y, colorLine.data()) + colorX;
        const int n = CutRuns(maskRow, found.data(),
                              WidenRuns(maskRow, found.data(), CompileMaskRow(maskRow, colorRow, w, found.data()), w),
                              w, row.data());
        // The opaque runs first: the vector kernel does them in a loop of their own, with no
        // branch on each run's kind. The runs do not meet, so their order changes nothing.
        const auto mixed = std::stable_partition(row.begin(), row.begin() + n, [](const MaskRun& r) { return r.opaque; });
        e->rowMixed.push_back(static_cast<uint32_t>(e->runs.size() + static_cast<size_t>(mixed - row.begin())));
        if (w >= kMinRun) {
            AddRunsEnded(row.data(), static_cast<int>(mixed - row.begin()), w, e->runsEnded);
            AddRunsEnded(row.data() + (mixed - row.begin()), static_cast<int>(row.begin() + n - mixed), w,
                         e->runsEnded);
        }
        for (int i = 0; i < n; ++i) {
            MaskRun& run = row[static_cast<size_t>(i)];
            run.pixels = static_cast<uint32_t>(e->pixels.size());
            e->pixels.insert(e->pixels.end(), colorRow + run.start, colorRow + run.start + run.length);
            if (!run.opaque) e->pixels.insert(e->pixels.end(), maskRow + run.start, maskRow + run.start + run.length);
        }
        e->runs.insert(e->runs.end(), row.begin(), row.begin() + n);
        e->rowStart.push_back(static_cast<uint32_t>(e->runs.size()));
    }
    ++c.compiled;
    c.entries.push_back(e);
    return e;
}

size_t CompiledMaskCount() { return TheCache().compiled; }

void ResetCompiledMasks() {
    TheCache().entries.clear();
    TheCache().compiled = 0;
}

}  // namespace plat::gdi
