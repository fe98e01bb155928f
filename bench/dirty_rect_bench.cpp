// The dirty-rectangle list of a frame of few rows: each row's old and new place added to
// the list in the local heap, merged, then freed, as a frame of 50 rows does at 1080p. What
// it costs is the platform's calls: local blocks made and freed, near pointers followed,
// rectangles met and joined.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "animation/animation.h"

namespace {

void BM_DirtyRectsOfFrame(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    constexpr int kW = 1920, kH = 1080, kSheetW = 280, kSheetH = 75;
    std::vector<RECT> before, after;
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < rows; ++i) {
        const auto x = static_cast<int16_t>(next(kW - kSheetW)), y = static_cast<int16_t>(next(kH - kSheetH));
        const auto dx = static_cast<int16_t>(next(9) - 4), dy = static_cast<int16_t>(next(9) - 4);
        before.push_back({x, y, static_cast<int16_t>(x + kSheetW), static_cast<int16_t>(y + kSheetH)});
        after.push_back({static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy),
                         static_cast<int16_t>(x + dx + kSheetW), static_cast<int16_t>(y + dy + kSheetH)});
    }
    DIRTYRECTLIST list{};
    size_t merged = 0;
    for (auto _ : state) {
        for (const RECT& r : before) DirtyRectAdd(&list, &r);
        for (const RECT& r : after) DirtyRectAdd(&list, &r);
        DirtyRectMerge(&list);
        for (NPDIRTYRECT h = list.head; h; h = static_cast<DIRTYRECT*>(LocalPointer(h))->next) ++merged;
        DirtyRectClear(&list);
    }
    benchmark::DoNotOptimize(merged);
    state.SetItemsProcessed(state.iterations() * 2 * rows);
}
BENCHMARK(BM_DirtyRectsOfFrame)->Arg(25)->Arg(50);

}  // namespace
