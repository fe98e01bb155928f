// The raster operation loops and their table. Built with -O3 (see CMakeLists.txt): GCC 12
// vectorises these loops only there, which makes AND/OR about three times faster.
#include "platform/gdi/raster.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace plat::raster {
namespace {

// Pixels keep their top byte clear, so operations that invert keep to the 24 colour bits.
constexpr uint32_t kColorBits = 0x00FFFFFF;

void Blackness(uint32_t* d, const uint32_t*, uint32_t, int n, uint8_t) { std::fill_n(d, n, 0u); }
void Whiteness(uint32_t* d, const uint32_t*, uint32_t, int n, uint8_t) { std::fill_n(d, n, kColorBits); }
void PatCopy(uint32_t* d, const uint32_t*, uint32_t p, int n, uint8_t) { std::fill_n(d, n, p); }
// glibc's memcpy runs 8-9 times slower when the destination lies 1 to 31 bytes after the
// source modulo 4096 (measured on these machines), as a copy to a position a few pixels to
// the right does. Such rows take a plain vector loop, kept from being turned back into a
// memcpy call.
#if defined(__clang__)
[[clang::no_builtin("memcpy")]]
#else
[[gnu::optimize("no-tree-loop-distribute-patterns")]]
#endif
void CopyLoop(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
    for (int i = 0; i < n; ++i) d[i] = s[i];
}
void SrcCopy(uint32_t* d, const uint32_t* s, uint32_t, int n, uint8_t) {
    const size_t bytes = static_cast<size_t>(n) * 4;
    const uintptr_t to = reinterpret_cast<uintptr_t>(d), from = reinterpret_cast<uintptr_t>(s);
    const uintptr_t after = (to - from) & 4095;
    const bool overlap = to < from + bytes && from < to + bytes;
    if (after > 0 && after < 32 && !overlap)
        CopyLoop(d, s, n);
    else
        std::memmove(d, s, bytes);
}
void SrcAnd(uint32_t* __restrict d, const uint32_t* __restrict s, uint32_t, int n, uint8_t) {
    for (int i = 0; i < n; ++i) d[i] &= s[i];
}
void SrcPaint(uint32_t* __restrict d, const uint32_t* __restrict s, uint32_t, int n, uint8_t) {
    for (int i = 0; i < n; ++i) d[i] |= s[i];
}
void SrcInvert(uint32_t* __restrict d, const uint32_t* __restrict s, uint32_t, int n, uint8_t) {
    for (int i = 0; i < n; ++i) d[i] ^= s[i];
}
void NotSrcCopy(uint32_t* __restrict d, const uint32_t* __restrict s, uint32_t, int n, uint8_t) {
    for (int i = 0; i < n; ++i) d[i] = ~s[i] & kColorBits;
}
void DstInvert(uint32_t* d, const uint32_t*, uint32_t, int n, uint8_t) {
    for (int i = 0; i < n; ++i) d[i] ^= kColorBits;
}
void PatInvert(uint32_t* d, const uint32_t*, uint32_t p, int n, uint8_t) {
    for (int i = 0; i < n; ++i) d[i] ^= p;
}

// Any other code: the sum of its minterms, bit by bit.
void General(uint32_t* d, const uint32_t* s, uint32_t p, int n, uint8_t code) {
    for (int i = 0; i < n; ++i) {
        uint32_t src = s ? s[i] : 0, dst = d[i], r = 0;
        for (int k = 0; k < 8; ++k) {
            if (!((code >> k) & 1)) continue;
            r |= ((k & 4) ? p : ~p) & ((k & 2) ? src : ~src) & ((k & 1) ? dst : ~dst);
        }
        d[i] = r & kColorBits;
    }
}

struct Entry {
    uint8_t code;
    RowOp op;
};
constexpr Entry kOps[] = {
    {0x00, Blackness}, {0xFF, Whiteness}, {0xF0, PatCopy},    {0xCC, SrcCopy},   {0x88, SrcAnd},
    {0xEE, SrcPaint},  {0x66, SrcInvert}, {0x33, NotSrcCopy}, {0x55, DstInvert}, {0x5A, PatInvert},
};

const std::array<RowOp, 256>& Table() {
    static const std::array<RowOp, 256> table = [] {
        std::array<RowOp, 256> t;
        t.fill(General);
        for (const Entry& e : kOps) t[e.code] = e.op;
        return t;
    }();
    return table;
}

}  // namespace

RowOp RowOpFor(uint8_t code) { return Table()[code]; }

void Blit(Surface& dst, const IRect& r, const Surface* src, int sx, int sy, uint32_t pattern, uint8_t code) {
    if (r.Empty()) return;
    const int w = r.Width(), h = r.Height();
    RowOp op = RowOpFor(code);
    if (!UsesSource(code) || !src) {
        for (int y = r.top; y < r.bottom; ++y) op(dst.Row(y) + r.left, nullptr, pattern, w, code);
        return;
    }
    std::optional<Surface> copy;
    if (src == &dst) {
        IRect from{sx, sy, sx + w, sy + h};
        if (!from.Intersect(r).Empty()) {
            if (code == 0xCC) {
                dst.CopyFrom(dst, from, r.left, r.top);  // picks a safe row order itself
                return;
            }
            copy.emplace(w, h);
            copy->CopyFrom(dst, from, 0, 0);
            src = &*copy;
            sx = sy = 0;
        }
    }
    for (int y = 0; y < h; ++y) op(dst.Row(r.top + y) + r.left, src->Row(sy + y) + sx, pattern, w, code);
}

}  // namespace plat::raster
