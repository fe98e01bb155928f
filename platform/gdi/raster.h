// Ternary raster operations over XRGB rows: one table from the operation code (the middle
// byte of a ROP such as SRCAND) to a row loop, with a general loop for codes not listed.
#pragma once

#include <cstdint>

#include "platform/core/geometry.h"
#include "platform/core/surface.h"

namespace plat::raster {

// The code's bit (P << 2 | S << 1 | D) is the result for pattern, source and destination
// bits P, S and D, so the code is its own truth table.
constexpr uint8_t Rop3(uint32_t rop) { return static_cast<uint8_t>(rop >> 16); }
constexpr bool UsesSource(uint8_t code) { return ((code >> 2) ^ code) & 0x33; }
constexpr bool UsesPattern(uint8_t code) { return ((code >> 4) ^ code) & 0x0F; }

// dst[i] = op(pattern, src[i], dst[i]) for n pixels; `src` may be null when unused.
using RowOp = void (*)(uint32_t* dst, const uint32_t* src, uint32_t pattern, int n, uint8_t code);
RowOp RowOpFor(uint8_t code);

inline void ApplyRow(uint8_t code, uint32_t* dst, const uint32_t* src, uint32_t pattern, int n) {
    RowOpFor(code)(dst, src, pattern, n, code);
}

// Combines `src` (from (sx, sy)) into `dstRect` of `dst`, already clipped to both surfaces.
// A source that overlaps the destination on the same surface is read before it is written.
void Blit(Surface& dst, const IRect& dstRect, const Surface* src, int sx, int sy, uint32_t pattern,
          uint8_t code);

}  // namespace plat::raster
