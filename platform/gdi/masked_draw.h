// The masked sprite draw, recognised: a rectangle copied into a scratch surface, ANDed and
// ORed there with DIB images, and copied back to where it came from is drawn in one pass
// in place, skipping the transparent runs of the mask. Nothing is lost on the way: the
// steps (and the whole fills and copies of the surface drawn on) are only held back until
// something looks, and every use of any surface sees exactly what the raster operations
// define.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace plat::gdi::masked {

// A SRCCOPY between two memory surfaces: `r` on `dst`, clipped to both, from (sx, sy) of
// `src`. True when it was taken (held as the first step, or drawn as the last).
bool OnCopy(Surface& dst, const IRect& r, Surface& src, int sx, int sy);

// SRCAND (0x88) or SRCPAINT (0xEE) of an unscaled image onto a memory surface, `r` clipped
// to it; surface pixel (x, y) meets image pixel (x - offX, y - offY). True when it was taken.
bool OnDib(Surface& dst, const IRect& r, std::shared_ptr<const Surface> image, int offX, int offY, uint8_t code);

// A fill of the whole memory surface `surface` with `pixel`, held with the draws on it.
void OnFillAll(Surface& surface, uint32_t pixel);
// A SRCCOPY of all of `src` to (0, 0) of `dst`, copying only what changed since the last
// one (`copied` receives those rectangles); what is held for `src` is done with the copy.
void CopyWhole(Surface& dst, Surface& src, std::vector<IRect>& copied);

// Any other use of a surface: whatever was held back for it is done first. A read-only use
// (`write` false) of a surface that was only copied from leaves it held.
void Touch(const Surface* surface, bool write);

// Forgets everything held (the surfaces are going away).
void Reset();

// Masks that were compiled to runs since the last reset (tests, benchmarks).
size_t CompiledMasks();

// The kernel: one row of `(d & m) | c` over the runs that are not transparent, limited to
// run columns [lo, hi). `d`, `m` and `c` point at column `lo`. Exposed for the benchmarks.
struct MaskRun {
    uint16_t start, length;
    bool opaque;  // the mask is all zeros: the colour is copied; else (d & m) | c
};
void DrawMaskedRow(uint32_t* d, const uint32_t* m, const uint32_t* c, const MaskRun* runs, int count, int lo,
                   int hi);
// The runs of one row: pixels whose mask is all colour bits and whose colour is black leave
// the destination as it is and belong to no run. Returns how many runs it wrote, at most
// `width`.
int CompileMaskRow(const uint32_t* m, const uint32_t* c, int width, MaskRun* out);

// A row copy whose stores go to memory without reading the destination into the cache
// first: for pixels written once and read back much later, or by another process.
// StreamFence orders them before anything that follows.
void StreamRow(uint32_t* d, const uint32_t* s, int n);
void StreamFence();

}  // namespace plat::gdi::masked
