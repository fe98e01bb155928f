// The masked draw's kernels: a mask row compiled to runs, one row drawn over them, and the
// row copy that writes past the cache.
// Built with -O3 like the other raster loops; the row loop has an AVX2 version, taken when
// the processor has it.
#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gdi/mask_runs.h"

namespace plat::gdi {

namespace {

// Every pixel keeps its top byte clear, so a mask of all colour bits keeps the destination.
constexpr uint32_t kAllColorBits = 0x00FFFFFF;
// Runs with fewer transparent pixels than this between them are drawn as one.
constexpr int kJoinGap = 8;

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
        const MaskRun run{static_cast<uint16_t>(start), static_cast<uint16_t>(x - start), opaque, 0};
        // A run that starts close behind the one before joins it as one mixed run: (d & m) | c
        // leaves the transparent pixels between them as they are and gives the opaque ones
        // their colour, and one longer run costs less than two short ones with their branches.
        if (n > 0 && start - (out[n - 1].start + out[n - 1].length) < kJoinGap) {
            out[n - 1].length = static_cast<uint16_t>(x - out[n - 1].start);
            out[n - 1].opaque = false;
            continue;
        }
        out[n++] = run;
    }
    return n;
}

namespace {

// The part of a run inside columns [lo, hi), as an offset from lo and a count.
inline bool ClipRun(const MaskRun& run, int lo, int hi, int& offset, int& count) {
    const int s = std::max<int>(run.start, lo), e = std::min<int>(run.start + run.length, hi);
    offset = s - lo;
    count = e - s;
    return count > 0;
}

// Where a run's colour and mask pixels are: in the images, at the destination's columns, or
// packed with the compiled runs.
struct ImagePixels {
    const uint32_t* m;
    const uint32_t* c;
    const uint32_t* Color(const MaskRun&, int o, int) const { return c + o; }
    const uint32_t* Mask(const MaskRun&, int o, int) const { return m + o; }
};
struct PackedPixels {
    const uint32_t* pixels;
    const uint32_t* Color(const MaskRun& run, int o, int lo) const { return pixels + run.pixels + (lo + o - run.start); }
    const uint32_t* Mask(const MaskRun& run, int o, int lo) const { return Color(run, o, lo) + run.length; }
};

template <typename Source>
inline void DrawMaskedRowPlain(uint32_t* __restrict d, const Source& src, const MaskRun* runs, int count, int lo,
                               int hi) {
    for (int i = 0; i < count; ++i) {
        int o, n;
        if (!ClipRun(runs[i], lo, hi, o, n)) continue;
        uint32_t* dd = d + o;
        const uint32_t* cc = src.Color(runs[i], o, lo);
        if (runs[i].opaque) {
            for (int k = 0; k < n; ++k) dd[k] = cc[k];
        } else {
            const uint32_t* mm = src.Mask(runs[i], o, lo);
            for (int k = 0; k < n; ++k) dd[k] = (dd[k] & mm[k]) | cc[k];
        }
    }
}

#if defined(__x86_64__)
// Runs average about a dozen pixels: a library copy call for each costs more than the copy,
// so the runs are done eight pixels at a time, the last part through masked loads and stores.
template <typename Source>
[[gnu::target("avx2"), gnu::always_inline]] inline void DrawMaskedRowAvx2(uint32_t* __restrict d, const Source& src,
                                                                          const MaskRun* runs, int count, int lo,
                                                                          int hi) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int i = 0; i < count; ++i) {
        int o, n;
        if (!ClipRun(runs[i], lo, hi, o, n)) continue;
        uint32_t* dd = d + o;
        const uint32_t* cc = src.Color(runs[i], o, lo);
        int k = 0;
        if (runs[i].opaque) {
            for (; k + 8 <= n; k += 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dd + k),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cc + k)));
            if (k < n) {
                const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - k), lanes);
                _mm256_maskstore_epi32(reinterpret_cast<int*>(dd + k), tail,
                                       _mm256_maskload_epi32(reinterpret_cast<const int*>(cc + k), tail));
            }
        } else {
            const uint32_t* mm = src.Mask(runs[i], o, lo);
            for (; k + 8 <= n; k += 8) {
                const __m256i v = _mm256_or_si256(
                    _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dd + k)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mm + k))),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cc + k)));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dd + k), v);
            }
            if (k < n) {
                const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - k), lanes);
                const __m256i v = _mm256_or_si256(
                    _mm256_and_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(dd + k), tail),
                                     _mm256_maskload_epi32(reinterpret_cast<const int*>(mm + k), tail)),
                    _mm256_maskload_epi32(reinterpret_cast<const int*>(cc + k), tail));
                _mm256_maskstore_epi32(reinterpret_cast<int*>(dd + k), tail, v);
            }
        }
    }
}

[[gnu::target("avx2")]] void DrawMaskedRowOnceAvx2(uint32_t* d, const uint32_t* m, const uint32_t* c,
                                                   const MaskRun* runs, int count, int lo, int hi) {
    DrawMaskedRowAvx2(d, ImagePixels{m, c}, runs, count, lo, hi);
}

// A run of kMinRun to kMaxRun pixels, or the part of one inside a draw's columns: its first
// and last eight pixels, the same ones or overlapping when it is shorter than 16. Both steps
// are read before either is stored, so that no load waits for a store it overlaps in part,
// and a pixel done twice gets the same value both times.
[[gnu::target("avx2"), gnu::always_inline]] inline void DrawOpaqueRunAvx2(uint32_t* dd, const uint32_t* cc, int n) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cc));
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cc + n - 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dd), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dd + n - 8), last);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i MaskedStepAvx2(const uint32_t* dd, const uint32_t* mm,
                                                                          const uint32_t* cc) {
    return _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dd)),
                                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mm))),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cc)));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void DrawMixedRunAvx2(uint32_t* dd, const uint32_t* cc,
                                                                         const uint32_t* mm, int n) {
    const __m256i first = MaskedStepAvx2(dd, mm, cc);
    const __m256i last = MaskedStepAvx2(dd + n - 8, mm + n - 8, cc + n - 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dd), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dd + n - 8), last);
}

// Columns [s, e) of a run (inside it and the draw's columns [lo, hi)), row `d` at lo.
template <bool kOpaque>
[[gnu::target("avx2"), gnu::always_inline]] inline void DrawRunPartAvx2(uint32_t* d, const uint32_t* pixels,
                                                                        const MaskRun& run, int s, int e, int lo) {
    uint32_t* const dd = d + (s - lo);
    const uint32_t* const cc = pixels + run.pixels + (s - run.start);
    const uint32_t* const mm = cc + run.length;
    const int n = e - s;
    if (n >= 8) {
        if (kOpaque)
            DrawOpaqueRunAvx2(dd, cc, n);
        else
            DrawMixedRunAvx2(dd, cc, mm, n);
        return;
    }
    const __m256i part = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i v = _mm256_maskload_epi32(reinterpret_cast<const int*>(cc), part);
    if (!kOpaque)
        v = _mm256_or_si256(_mm256_and_si256(_mm256_maskload_epi32(reinterpret_cast<const int*>(dd), part),
                                             _mm256_maskload_epi32(reinterpret_cast<const int*>(mm), part)),
                            v);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dd), part, v);
}

// The runs of one kind of a row, in order of their columns, limited to columns [lo, hi):
// those wholly inside are drawn whole, the one that crosses lo and the one that crosses hi in
// part. `ended` counts the runs that end by each kBlock-th column: the first run to end after
// lo is the one it gives at lo's block or the next (a run ends in a block at most once), and
// the same for hi, so no run outside is passed over one by one.
template <bool kOpaque>
[[gnu::target("avx2"), gnu::always_inline]] inline void DrawClippedRunsAvx2(uint32_t* d, const uint32_t* pixels,
                                                                            const MaskRun* runs, const MaskRun* end,
                                                                            const uint16_t* ended, int lo, int hi) {
    const MaskRun* run = runs + ended[lo / kBlock];
    if (run != end && run->start + run->length <= lo) ++run;
    const MaskRun* after = runs + ended[hi / kBlock];  // the first to end after hi
    if (after != end && after->start + after->length <= hi) ++after;
    if (run != after && run->start < lo) {
        DrawRunPartAvx2<kOpaque>(d, pixels, *run, lo, run->start + run->length, lo);
        ++run;
    }
    for (; run != after; ++run) {
        if (kOpaque)
            DrawOpaqueRunAvx2(d + (run->start - lo), pixels + run->pixels, run->length);
        else
            DrawMixedRunAvx2(d + (run->start - lo), pixels + run->pixels, pixels + run->pixels + run->length,
                             run->length);
    }
    if (after != end && after->start < hi)
        DrawRunPartAvx2<kOpaque>(d, pixels, *after, std::max<int>(after->start, lo), hi, lo);
}

// A sprite row has about five runs: the rows are looped here, so that each costs no call.
// Where the draw's columns take in every run, none is tested for clipping.
// The fields are read into locals once: the stores could otherwise alias them, and each
// run would read them again.
[[gnu::target("avx2")]] void DrawMaskedRowsAvx2(const MaskedRows& r) {
    const MaskRun* const runs = r.runs;
    const uint32_t* const rowStart = r.rowStart;
    const uint32_t* const rowMixed = r.rowMixed;
    const uint32_t* const pixels = r.pixels;
    const ptrdiff_t stride = r.dStride;
    const int rows = r.rows, lo = r.lo, hi = r.hi;
    if (r.width < kMinRun) {  // runs of any length, from a mask too narrow to widen them
        const PackedPixels src{pixels};
        uint32_t* d = r.d;
        for (int i = 0; i < rows; ++i, d += stride)
            DrawMaskedRowAvx2(d, src, runs + rowStart[i], static_cast<int>(rowStart[i + 1] - rowStart[i]), lo, hi);
        return;
    }
    if (lo <= 0 && hi >= r.width) {
        uint32_t* row = r.d - lo;
        for (int i = 0; i < rows; ++i, row += stride) {
            const MaskRun* const mixed = runs + rowMixed[i];
            const MaskRun* const end = runs + rowStart[i + 1];
            for (const MaskRun* run = runs + rowStart[i]; run != mixed; ++run)
                DrawOpaqueRunAvx2(row + run->start, pixels + run->pixels, run->length);
            for (const MaskRun* run = mixed; run != end; ++run)
                DrawMixedRunAvx2(row + run->start, pixels + run->pixels, pixels + run->pixels + run->length,
                                 run->length);
        }
        return;
    }
    // Cut to some columns: each row's runs inside them found from its counts of runs ended.
    const int perKind = RunsEndedPerKind(r.width);
    const int cutLo = std::max(lo, 0), cutHi = std::min(hi, r.width);
    uint32_t* d = r.d + (cutLo - lo);
    const uint16_t* ended = r.runsEnded;
    for (int i = 0; i < rows; ++i, d += stride, ended += 2 * perKind) {
        DrawClippedRunsAvx2<true>(d, pixels, runs + rowStart[i], runs + rowMixed[i], ended, cutLo, cutHi);
        DrawClippedRunsAvx2<false>(d, pixels, runs + rowMixed[i], runs + rowStart[i + 1], ended + perKind, cutLo,
                                   cutHi);
    }
}
#endif

bool HasAvx2() {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

MaskKernel BestKernel() { return HasAvx2() ? MaskKernel::kAvx2 : MaskKernel::kPlain; }

MaskKernel& ChosenKernel() {
    static MaskKernel kernel = BestKernel();
    return kernel;
}

}  // namespace

bool UseMaskKernel(MaskKernel kernel) {
    if (kernel == MaskKernel::kBest) kernel = BestKernel();
    if (kernel == MaskKernel::kAvx2 && !HasAvx2()) return false;
    ChosenKernel() = kernel;
    return true;
}

void DrawMaskedRow(uint32_t* d, const uint32_t* m, const uint32_t* c, const MaskRun* runs, int count, int lo, int hi) {
#if defined(__x86_64__)
    if (ChosenKernel() == MaskKernel::kAvx2) return DrawMaskedRowOnceAvx2(d, m, c, runs, count, lo, hi);
#endif
    DrawMaskedRowPlain(d, ImagePixels{m, c}, runs, count, lo, hi);
}

void DrawMaskedRows(const MaskedRows& r) {
#if defined(__x86_64__)
    if (ChosenKernel() == MaskKernel::kAvx2) return DrawMaskedRowsAvx2(r);
#endif
    const PackedPixels src{r.pixels};
    for (int i = 0; i < r.rows; ++i) {
        const uint32_t first = r.rowStart[i], count = r.rowStart[i + 1] - first;
        if (count) DrawMaskedRowPlain(r.d + i * r.dStride, src, r.runs + first, static_cast<int>(count), r.lo, r.hi);
    }
}

#if defined(__x86_64__)
namespace {

// The same with 32-byte stores: half the instructions for the bytes of a frame. Only whole
// cache lines go past the cache: a line the stores fill in part would be written to memory
// in pieces, each costing about as much as a whole line. The row's first and last lines,
// when it covers them in part, are stored as usual.
[[gnu::target("avx2")]] void StreamRowAvx2(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
    int head = static_cast<int>(((64 - (reinterpret_cast<uintptr_t>(d) & 63)) & 63) / 4);
    if (head > n) head = n;
    for (int k = 0; k < head; ++k) d[k] = s[k];
    int k = head;
    for (; k + 16 <= n; k += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k + 8));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + k), a);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + k + 8), b);
    }
    for (; k < n; ++k) d[k] = s[k];
}

}  // namespace
#endif

void StreamRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return StreamRowAvx2(d, s, n);
#endif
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

namespace {

// The pages of a destination row looked up: one prefetch a page, the line it reads is all it
// costs.
inline void LookUpRow(const uint32_t* d, int n) {
    constexpr ptrdiff_t kPage = 4096;
    if (n <= 0) return;
    const char* p = reinterpret_cast<const char*>(d);
    const char* const last = p + static_cast<ptrdiff_t>(n) * 4 - 1;
    for (; p < last; p += kPage) __builtin_prefetch(p, 0, 0);
    __builtin_prefetch(last, 0, 0);
}

}  // namespace

void StreamRect(uint32_t* d, ptrdiff_t dStride, const uint32_t* s, ptrdiff_t sStride, int n, int rows) {
    constexpr int kAhead = static_cast<int>(kStreamAhead);
    if (n <= 0) return;
    for (int y = 0; y < std::min(kAhead, rows); ++y) LookUpRow(d + y * dStride, n);
    for (int y = 0; y < rows; ++y) {
        if (y + kAhead < rows) LookUpRow(d + (y + kAhead) * dStride, n);
        StreamRow(d + y * dStride, s + y * sStride, n);
    }
}

void LookUpStreamedRows(const StreamedRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) LookUpRow(rows[i].d, rows[i].n);
}

void StreamRows(const StreamedRow* rows, size_t count, size_t lookedUp) {
    for (size_t i = std::min(lookedUp, count); i < std::min(kStreamAhead, count); ++i) LookUpRow(rows[i].d, rows[i].n);
    for (size_t i = 0; i < count; ++i) {
        if (i + kStreamAhead < count && i + kStreamAhead >= lookedUp)
            LookUpRow(rows[i + kStreamAhead].d, rows[i + kStreamAhead].n);
        if (rows[i].n > 0) StreamRow(rows[i].d, rows[i].s, rows[i].n);
    }
}

void StreamFence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace plat::gdi
