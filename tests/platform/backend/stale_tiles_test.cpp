// The tiles a buffer lacks: each stale pixel handed out once, and an overwrite copying in only
// the tiles it covers in part.

#include "platform/backend/stale_tiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::IRect;
using plat::StaleTiles;

std::vector<IRect> Taken(StaleTiles& t, const IRect& r, bool overwrite) {
    std::vector<IRect> out;
    auto copy = [&](const IRect& c) { out.push_back(c); };
    if (overwrite)
        t.Overwrite(r, copy);
    else
        t.Take(r, copy);
    return out;
}

TEST(StaleTiles, TakingHandsOutEachRunOfTilesOnceClippedToThePicture) {
    StaleTiles t;
    t.Reset(100, 20, false);  // 4 x 3 tiles, the last column 4 wide, the last row 4 high
    EXPECT_TRUE(t.Empty());
    t.Add({5, 2, 40, 3});     // tiles (0,0) and (1,0)
    t.Add({30, 1, 34, 2});    // the same again
    t.Add({97, 17, 200, 90}); // (3,2), clipped
    EXPECT_FALSE(t.Empty());
    EXPECT_EQ(Taken(t, {0, 0, 100, 8}, false), (std::vector<IRect>{{0, 0, 64, 8}}));
    EXPECT_TRUE(Taken(t, {0, 0, 100, 8}, false).empty()) << "a tile was handed out twice";
    EXPECT_EQ(Taken(t, t.Bounds(), false), (std::vector<IRect>{{96, 16, 100, 20}}));
    EXPECT_TRUE(t.Empty());
}

TEST(StaleTiles, AnOverwriteCopiesOnlyTheTilesItCoversInPart) {
    struct Case {
        IRect overwrite;
        std::vector<IRect> copied;  // what it takes first
        std::vector<IRect> left;    // what a whole take hands out afterwards
    } cases[] = {
        // Whole tiles need nothing.
        {{32, 8, 96, 16}, {}, {{0, 0, 100, 8}, {0, 8, 32, 16}, {96, 8, 100, 16}, {0, 16, 100, 20}}},
        // Cut tiles are copied in first, then stay up to date.
        {{40, 8, 96, 16}, {{32, 8, 64, 16}}, {{0, 0, 100, 8}, {0, 8, 32, 16}, {96, 8, 100, 16}, {0, 16, 100, 20}}},
        // The picture's edges count as the tiles' edges.
        {{64, 16, 100, 20}, {}, {{0, 0, 100, 8}, {0, 8, 100, 16}, {0, 16, 64, 20}}},
        {{0, 0, 100, 20}, {}, {}},
        // Inside one tile: it is copied in.
        {{1, 1, 2, 2}, {{0, 0, 32, 8}}, {{32, 0, 100, 8}, {0, 8, 100, 16}, {0, 16, 100, 20}}},
    };
    for (const Case& c : cases) {
        StaleTiles t;
        t.Reset(100, 20, true);
        EXPECT_EQ(Taken(t, c.overwrite, true), c.copied)
            << c.overwrite.left << "," << c.overwrite.top << "," << c.overwrite.right << "," << c.overwrite.bottom;
        EXPECT_EQ(Taken(t, t.Bounds(), false), c.left)
            << c.overwrite.left << "," << c.overwrite.top << "," << c.overwrite.right << "," << c.overwrite.bottom;
        EXPECT_TRUE(t.Empty());
    }
}

}  // namespace
