// The masked draw's kernels: a mask row compiled to runs, one row drawn over them, and the
// row copy that writes past the cache.
// Built with -O3 like the other raster loops; the row loop has an AVX2 version that the
// loader picks when the processor has it.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void StreamRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
#if defined(__SSE2__)
    // Up to the first 16-byte boundary as usual, then whole 16-byte stores past the cache.
    int head = static_cast<int>(((16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15) / 4);
    if (head > n) head = n;
    for (int k = 0; k < head; ++k) d[k] = s[k];
    int k = head;
    for (; k + 16 <= n; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 8));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 12));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + k), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + k + 4), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + k + 8), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + k + 12), e);
    }
    for (; k + 4 <= n; k += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k)));
    for (; k < n; ++k) d[k] = s[k];
#else
    std::memcpy(d, s, static_cast<size_t>(n) * 4);
#endif
}

void StreamFence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace plat::gdi::masked
