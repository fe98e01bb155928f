// The masked draw's kernels: a mask row compiled to runs, and one row drawn over them.
// Built with -O3 like the other raster loops; the row loop has an AVX2 version that the
// loader picks when the processor has it.
#include <algorithm>

#include "platform/gdi/masked_draw.h"

namespace plat::gdi::masked {

namespace {

// Every pixel keeps its top byte clear, so a mask of all colour bits keeps the destination.
constexpr uint32_t kAllColorBits = 0x00FFFFFF;

}  // namespace

int CompileMaskRow(const uint32_t* m, const uint32_t* c, int width, MaskRun* out) {
    int n = 0;
    int x = 0;
    while (x < width) {
        if (m[x] == kAllColorBits && c[x] == 0) {
            ++x;
            continue;
        }
        const bool opaque = m[x] == 0;
        const int start = x;
        while (x < width && !(m[x] == kAllColorBits && c[x] == 0) && (m[x] == 0) == opaque) ++x;
        out[n++] = {static_cast<uint16_t>(start), static_cast<uint16_t>(x - start), opaque};
    }
    return n;
}

[[gnu::target_clones("avx2", "default")]] void DrawMaskedRow(uint32_t* __restrict d, const uint32_t* __restrict m,
                                                            const uint32_t* __restrict c, const MaskRun* runs,
                                                            int count, int lo, int hi) {
    for (int i = 0; i < count; ++i) {
        const int s = std::max<int>(runs[i].start, lo), e = std::min<int>(runs[i].start + runs[i].length, hi);
        if (s >= e) continue;
        uint32_t* dd = d + (s - lo);
        const uint32_t* cc = c + (s - lo);
        const int n = e - s;
        if (runs[i].opaque) {
            for (int k = 0; k < n; ++k) dd[k] = cc[k];
        } else {
            const uint32_t* mm = m + (s - lo);
            for (int k = 0; k < n; ++k) dd[k] = (dd[k] & mm[k]) | cc[k];
        }
    }
}

}  // namespace plat::gdi::masked
