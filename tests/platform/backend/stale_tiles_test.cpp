// The tiles a buffer lacks: each stale pixel handed out once, an overwrite copying in only
// the tiles it covers in part, and a damage list as few rectangles as the tiles allow.

#include "platform/backend/stale_tiles.h"

#include <gtest/gtest.h>

#include <random>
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

std::vector<IRect> Rects(StaleTiles& t) {
    std::vector<IRect> out;
    t.TakeRects([&](const IRect& r) { out.push_back(r); });
    return out;
}

TEST(StaleTiles, RectanglesJoinRunsOfTheSameColumnsDown) {
    struct Case {
        const char* what;
        std::vector<IRect> added;
        std::vector<IRect> rects;
    } cases[] = {
        {"a column of tiles is one rectangle", {{0, 0, 40, 20}}, {{0, 0, 64, 20}}},
        {"the whole picture, clipped", {{-5, -5, 500, 500}}, {{0, 0, 100, 20}}},
        {"an L: the wider row ends where the narrower starts", {{0, 0, 90, 8}, {0, 8, 40, 16}},
         {{0, 0, 96, 8}, {0, 8, 64, 16}}},
        {"side by side, each its own", {{0, 0, 10, 16}, {70, 0, 80, 16}}, {{0, 0, 32, 16}, {64, 0, 96, 16}}},
        {"a row between, two rectangles", {{0, 0, 10, 4}, {0, 17, 10, 18}}, {{0, 0, 32, 8}, {0, 16, 32, 20}}},
        {"a run that narrows mid-way closes the one above", {{0, 0, 96, 8}, {32, 8, 96, 20}, {32, 0, 40, 4}},
         {{0, 0, 96, 8}, {32, 8, 96, 20}}},
        {"nothing stale", {}, {}},
    };
    for (const Case& c : cases) {
        StaleTiles t;
        t.Reset(100, 20, false);
        for (const IRect& r : c.added) t.Add(r);
        EXPECT_EQ(Rects(t), c.rects) << c.what;
        EXPECT_TRUE(t.Empty()) << c.what;
        EXPECT_TRUE(Rects(t).empty()) << c.what << ": handed out twice";
    }
}

TEST(StaleTiles, RectanglesCoverEveryStalePixelOnce) {
    // Against taking run by run: the same pixels, none twice, for scattered changes.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        const int width = 50 + static_cast<int>(random() % 300), height = 20 + static_cast<int>(random() % 200);
        StaleTiles byRuns, byRects;
        byRuns.Reset(width, height, false);
        byRects.Reset(width, height, false);
        for (int i = static_cast<int>(random() % 40); i > 0; --i) {
            const int x = static_cast<int>(random() % static_cast<unsigned>(width));
            const int y = static_cast<int>(random() % static_cast<unsigned>(height));
            const IRect r{x, y, x + 1 + static_cast<int>(random() % 90), y + 1 + static_cast<int>(random() % 40)};
            byRuns.Add(r);
            byRects.Add(r);
        }
        std::vector<int> want(static_cast<size_t>(width * height)), got(want.size());
        auto mark = [&](std::vector<int>& m, const IRect& r) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) ++m[static_cast<size_t>(y * width + x)];
        };
        byRuns.Take(byRuns.Bounds(), [&](const IRect& r) { mark(want, r); });
        byRects.TakeRects([&](const IRect& r) {
            EXPECT_FALSE(r.Empty());
            mark(got, r);
        });
        ASSERT_EQ(got, want) << "round " << round;
        EXPECT_TRUE(byRects.Empty());
    }
}

}  // namespace
