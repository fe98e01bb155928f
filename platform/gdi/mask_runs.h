// A mask and colour image pair compiled to runs: each row of a sprite's mask and colour
// half becomes the runs that change the destination, so that a masked draw skips the
// transparent pixels and copies the opaque ones instead of combining them. The row kernels
// are exposed for the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace plat::gdi {

class DibImage;

struct MaskRun {
    uint16_t start, length;
    bool opaque;  // the mask is all zeros: the colour is copied; else (d & m) | c
    // Where the run's colour pixels start in its compiled mask's `pixels`; a mixed run's mask
    // pixels follow them.
    uint32_t pixels;
};

// The runs of one row: pixels whose mask is all colour bits and whose colour is black leave
// the destination as it is and belong to no run. Returns how many runs it wrote, at most
// `width`.
int CompileMaskRow(const uint32_t* m, const uint32_t* c, int width, MaskRun* out);
// The runs of a compiled mask are at least kMinRun long where its rows are that wide, and
// then at most kMaxRun.
constexpr int kMinRun = 8;
constexpr int kMaxRun = 2 * kMinRun;
// A run of kMinRun or more ends in a block of this many columns at most once in a row.
constexpr int kBlock = kMinRun;
// How many of a row's per-kind counts of runs ended a compiled mask keeps: one at each
// kBlock-th column up to the row's end, and one there.
constexpr int RunsEndedPerKind(int width) { return width / kBlock + 1; }

// One row of `(d & m) | c` over the runs, limited to run columns [lo, hi). `d`, `m` and `c`
// point at column `lo`.
void DrawMaskedRow(uint32_t* d, const uint32_t* m, const uint32_t* c, const MaskRun* runs, int count, int lo,
                   int hi);

// Rows [0, rows) of a masked draw of a compiled mask: row i of the destination at d plus i
// times dStride (in pixels), its runs from rowStart[i] to rowStart[i + 1] of `runs`, the
// opaque ones first and the others from rowMixed[i], their pixels in `pixels`, limited to
// run columns [lo, hi) as in DrawMaskedRow. The runs lie in columns [0, width), apart from
// one another and each kind in order of its columns, each kMinRun to kMaxRun long when width
// is kMinRun or more; then `runsEnded` holds the counts of runs ended of row 0 (see
// CompiledMask), those of the next rows after them.
struct MaskedRows {
    uint32_t* d;
    ptrdiff_t dStride;
    const MaskRun* runs;
    const uint32_t* rowStart;
    const uint32_t* rowMixed;
    const uint32_t* pixels;
    int rows, lo, hi, width;
    const uint16_t* runsEnded;
};
void DrawMaskedRows(const MaskedRows& rows);

// The ways the masked rows can be drawn; all draw the same pixels. Tests run each one on
// the same input; kBest is the one the processor runs by default.
enum class MaskKernel { kBest, kPlain, kAvx2 };
// False when the processor lacks what `kernel` needs.
bool UseMaskKernel(MaskKernel kernel);

// A row copy whose stores go to memory without reading the destination into the cache
// first: for pixels written once and read back much later, or by another process.
// StreamFence orders them before anything that follows.
void StreamRow(uint32_t* d, const uint32_t* s, int n);
// `rows` rows of `n` pixels streamed so, strides in pixels. Each destination row lies a page
// or more from the one before, so its stores would wait for its pages' address translations:
// they are looked up a few rows ahead, while the rows before them are stored.
void StreamRect(uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride, int n, int rows);
void StreamFence();
// Rows streamed so one after another, each row's pages looked up kStreamAhead rows before
// it is stored: the rows of several rectangles in one list, so that the first rows of each
// do not wait for theirs. LookUpStreamedRows looks up the first `count` rows' pages ahead of
// time, while other work runs; StreamRows does not look up its first `lookedUp` rows again.
struct StreamedRow {
    uint32_t* d;
    const uint32_t* s;
    int n;
};
constexpr size_t kStreamAhead = 4;
void LookUpStreamedRows(const StreamedRow* rows, size_t count);
void StreamRows(const StreamedRow* rows, size_t count, size_t lookedUp);

// The rectangle `maskRect` of a mask image with the same-sized rectangle of a colour image
// at (colorX, colorY), compiled row by row.
struct CompiledMask {
    std::shared_ptr<const DibImage> mask, color;
    IRect maskRect;
    int colorX = 0, colorY = 0;
    std::vector<uint32_t> rowStart;  // height + 1 offsets into runs
    std::vector<uint32_t> rowMixed;  // height offsets: the first run of each row that is not opaque
    std::vector<MaskRun> runs;
    // For each row, its opaque runs and then its mixed runs: RunsEndedPerKind(width) counts,
    // the runs of the kind that end at or before column kBlock * k for the k-th, so that a
    // draw cut to some columns finds the runs inside them without passing the others.
    std::vector<uint16_t> runsEnded;
    // The pixels the runs draw, packed: a draw reads these few instead of the images' rows.
    std::vector<uint32_t> pixels;
    uint64_t lastUse = 0;
};

// `area` of a compiled mask's draw into rows `stride` pixels apart, `d` pointing at the
// area's top left; the mask's run row 0 and column 0 lie at (runX, runY) in the area's
// coordinates.
inline void DrawCompiledMask(uint32_t* d, ptrdiff_t stride, const CompiledMask& m, const IRect& area, int runX,
                             int runY) {
    const int top = area.top - runY, width = m.maskRect.Width();
    DrawMaskedRows({d, stride, m.runs.data(), m.rowStart.data() + top, m.rowMixed.data() + top, m.pixels.data(),
                    area.Height(), area.left - runX, area.right - runX, width,
                    m.runsEnded.empty() ? nullptr : m.runsEnded.data() + top * 2 * RunsEndedPerKind(width)});
}

// The compiled form of a pair, from a small cache of the pairs used last (a frame draws a
// few poses over and over).
std::shared_ptr<const CompiledMask> CompileMask(const std::shared_ptr<const DibImage>& mask, const IRect& maskRect,
                                                const std::shared_ptr<const DibImage>& color, int colorX, int colorY);
// How many pairs were compiled since the last reset (tests, benchmarks).
size_t CompiledMaskCount();
void ResetCompiledMasks();

}  // namespace plat::gdi
