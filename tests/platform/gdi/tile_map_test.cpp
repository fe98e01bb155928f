// The tile map's rectangles: they cover exactly the marked tiles, never meet, and a run that
// goes on down the rows is one rectangle however often the rows repeat.

#include "platform/gdi/tile_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using plat::IRect;
using plat::gdi::TileMap;

constexpr int kW = 20 * TileMap::kTileW + 5, kH = 30 * TileMap::kTileH + 3;  // edge tiles cut short

// How many rectangles cover each pixel of a kW x kH surface.
std::vector<int> Coverage(const std::vector<IRect>& rects) {
    std::vector<int> n(static_cast<size_t>(kW) * kH, 0);
    for (const IRect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) ++n[static_cast<size_t>(y) * kW + x];
    return n;
}

TEST(TileMap, RectanglesCoverTheMarkedTilesOnceEach) {
    uint32_t seed = 7;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int trial = 0; trial < 40; ++trial) {
        TileMap map;
        map.Size(kW, kH);
        std::vector<IRect> marked;
        for (int i = 0, n = 1 + static_cast<int>(next() % 12); i < n; ++i) {
            const int x = static_cast<int>(next() % kW), y = static_cast<int>(next() % kH);
            // Tall rectangles, as sprites are, so that rows repeat for long stretches.
            marked.push_back({x, y, x + 1 + static_cast<int>(next() % 300), y + 1 + static_cast<int>(next() % 90)});
            map.Mark(marked.back());
        }
        std::vector<IRect> rects;
        map.Rects(rects);
        const std::vector<int> got = Coverage(rects);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(got[static_cast<size_t>(y) * kW + x], map.Marked(x / TileMap::kTileW, y / TileMap::kTileH) ? 1 : 0)
                    << "trial " << trial << " at " << x << "," << y;
    }
}

TEST(TileMap, ARunDownRepeatedRowsIsOneRectangle) {
    TileMap map;
    map.Size(kW, kH);
    map.Mark(IRect{40, 20, 300, 200});  // tile columns 1..9, tile rows 2..24
    map.Mark(IRect{400, 60, 500, 70});  // beside it: tile columns 12..15, tile rows 7..8
    std::vector<IRect> rects;
    map.Rects(rects);
    const std::vector<IRect> expected = {{384, 56, 512, 72}, {32, 16, 320, 200}};
    EXPECT_EQ(rects, expected);
}

}  // namespace
