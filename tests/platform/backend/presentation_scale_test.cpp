// The presentation scale read from the environment and the desktop's font resolution, the
// largest of it at which a window fits, and the nearest-neighbour copy that shows the
// platform's pixels at that scale.

#include "platform/backend/presentation_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace plat {
namespace {

// A null value removes the variable, while an empty string sets it to empty; the cases below use
// both.
void SetOrUnset(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(PresentationScale, OwnSettingThenToolkitsThenFontResolution) {
    struct Case {
        const char* own;
        const char* gdk;
        int dpi;
        int want;
        int asked;  // what the environment alone asks for (0: nothing)
    } cases[] = {
        {"2", "3", 288, 2, 2},          {nullptr, "3", 96, 3, 3},       {nullptr, nullptr, 192, 2, 0},
        {nullptr, nullptr, 191, 1, 0},  {nullptr, nullptr, 0, 1, 0},    {nullptr, nullptr, 5000, kMaxPresentationScale, 0},
        {"0", "2", 96, 2, 2},           {"-1", nullptr, 192, 2, 0},     {"2x", nullptr, 96, 1, 0},
        {"9", nullptr, 96, 1, 0},       {"", "", 288, 3, 0},            {"1", nullptr, 192, 1, 1},
    };
    // The rows without a usable setting show the font resolution counting in whole steps of 96:
    // 191 still gives 1, 192 gives 2 and 288 gives 3. Zero gives 1, and 5000 stops at
    // kMaxPresentationScale. A value such as "0", "-1", "2x" or "9" is passed over rather than
    // clamped, so "0" lets GDK_SCALE's 2 through.
    for (const Case& c : cases) {
        SetOrUnset("MARIVELLE_SCALE", c.own);
        SetOrUnset("GDK_SCALE", c.gdk);
        EXPECT_EQ(PresentationScale(c.dpi), c.want)
            << "MARIVELLE_SCALE=" << (c.own ? c.own : "(unset)") << " GDK_SCALE=" << (c.gdk ? c.gdk : "(unset)")
            << " dpi=" << c.dpi;
        // No resolution is passed here, so rows that the font resolution decides expect 0.
        EXPECT_EQ(RequestedPresentationScale(), c.asked)
            << "MARIVELLE_SCALE=" << (c.own ? c.own : "(unset)") << " GDK_SCALE=" << (c.gdk ? c.gdk : "(unset)");
    }
    // Leaves neither variable set, so the last row cannot affect a later test in this process.
    unsetenv("MARIVELLE_SCALE");
    unsetenv("GDK_SCALE");
}

TEST(PresentationScale, TheLargestScaleAtMostTheAskedOneAtWhichTheWindowFits) {
    // The settings dialog is 666 x 303 platform pixels, the password prompt 261 x 181.
    struct Case {
        int asked, width, height;
        IRect area;
        int want;
    } cases[] = {
        {2, 666, 303, {0, 0, 1024, 768}, 1},     {8, 261, 181, {0, 0, 1024, 768}, 3},
        {2, 666, 303, {0, 0, 1366, 768}, 2},     {8, 666, 303, {0, 0, 1366, 768}, 2},
        {8, 261, 181, {0, 0, 1366, 768}, 4},     {8, 666, 303, {0, 0, 3840, 2160}, 5},
        {3, 666, 303, {0, 0, 3840, 2160}, 3},    {8, 261, 181, {0, 0, 3840, 2160}, 8},
        {2, 666, 303, {0, 40, 1366, 640}, 1},    {2, 683, 384, {0, 0, 1366, 768}, 2},  // exactly
        {2, 684, 384, {0, 0, 1366, 768}, 1},     {4, 5000, 5000, {0, 0, 640, 480}, 1},  // never below 1
        {1, 10, 10, {0, 0, 3840, 2160}, 1},
    };
    // Both sides must fit, measured by the area's size and not its right and bottom edges: 666 x
    // 303 doubled is 1332 x 606, which fits 1366 x 768 but not the area from 40 to 640, only 600
    // high.
    for (const Case& c : cases)
        EXPECT_EQ(LargestScaleThatFits(c.asked, c.width, c.height, c.area), c.want)
            << c.width << "x" << c.height << " asked " << c.asked << " in " << c.area.Width() << "x" << c.area.Height();
}

TEST(PresentationScale, EachPixelBecomesABlockAtTwiceItsPlace) {
    Surface src(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) src.Row(y)[x] = static_cast<uint32_t>(0x100 * y + x + 1);
    // Each source pixel has its own value, none of them 0xDEAD, so a misplaced or unwritten pixel
    // shows.
    for (int scale : {1, 2, 3}) {
        const int w = 4 * scale, h = 3 * scale;
        std::vector<uint32_t> dst(static_cast<size_t>(w * h), 0xDEADu);
        const IRect r{1, 1, 3, 3};
        // The rectangle is in source pixels, the destination pointer is the whole picture's
        // origin, and the stride is in bytes, four per pixel.
        PresentScaled(src, r, scale, dst.data(), w * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Integer division leads back to the source pixel: at scale 3, columns 3 to 5 all
                // come from column 1. Outside the rectangle the fill must survive.
                const bool inside = r.Contains(x / scale, y / scale);
                EXPECT_EQ(dst[static_cast<size_t>(y * w + x)], inside ? src.At(x / scale, y / scale) : 0xDEADu)
                    << "scale " << scale << " at " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace plat
