// The chooser's colour arithmetic: RGB to hue/saturation/luminosity on the 0-240 scale and
// back, the basic palette and the nearest basic colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/comdlg/color_model.h"

namespace plat::comdlg {
namespace {

TEST(ColorModel, ConvertsTheKnownColoursBothWays) {
    struct Case {
        const char* what;
        COLORREF rgb;
        Hls hls;
    } cases[] = {
        {"red", RGB(255, 0, 0), {.hue = 0, .lum = 120, .sat = 240}},
        {"yellow", RGB(255, 255, 0), {.hue = 40, .lum = 120, .sat = 240}},
        {"green", RGB(0, 255, 0), {.hue = 80, .lum = 120, .sat = 240}},
        {"cyan", RGB(0, 255, 255), {.hue = 120, .lum = 120, .sat = 240}},
        {"blue", RGB(0, 0, 255), {.hue = 160, .lum = 120, .sat = 240}},
        {"magenta", RGB(255, 0, 255), {.hue = 200, .lum = 120, .sat = 240}},
        {"black", RGB(0, 0, 0), {.hue = 160, .lum = 0, .sat = 0}},
        {"white", RGB(255, 255, 255), {.hue = 160, .lum = 240, .sat = 0}},
        {"light grey", RGB(192, 192, 192), {.hue = 160, .lum = 181, .sat = 0}},
        {"dark red", RGB(128, 0, 0), {.hue = 0, .lum = 60, .sat = 240}},
        {"orange", RGB(255, 128, 0), {.hue = 20, .lum = 120, .sat = 240}},
        {"pale blue", RGB(128, 128, 255), {.hue = 160, .lum = 180, .sat = 240}},
        {"olive grey", RGB(128, 128, 64), {.hue = 40, .lum = 90, .sat = 80}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RgbToHls(c.rgb), c.hls) << c.what;
        COLORREF back = HlsToRgb(c.hls);
        EXPECT_LE(std::abs(GetRValue(back) - GetRValue(c.rgb)), 1) << c.what;
        EXPECT_LE(std::abs(GetGValue(back) - GetGValue(c.rgb)), 1) << c.what;
        EXPECT_LE(std::abs(GetBValue(back) - GetBValue(c.rgb)), 1) << c.what;
    }
}

// RGB has finer steps than the 0-240 scale, so a colour given by its hue, saturation and
// luminosity survives a trip through RGB: the luminosity always exactly, and the hue and
// saturation within one step wherever the colour is well away from grey, black and white.
TEST(ColorModel, HlsRoundTripsThroughRgb) {
    for (int hue = 0; hue < kHueCount; ++hue)
        for (int sat = 0; sat <= kHlsMax; sat += 2)
            for (int lum = 0; lum <= kHlsMax; lum += 2) {
                Hls in{.hue = hue, .lum = lum, .sat = sat};
                Hls out = RgbToHls(HlsToRgb(in));
                ASSERT_EQ(out.lum, lum) << hue << " " << sat << " " << lum;
                if (sat < 120 || lum < 80 || lum > 160) continue;
                int dh = std::abs(out.hue - hue);
                ASSERT_LE(std::min(dh, kHueCount - dh), 1) << hue << " " << sat << " " << lum;
                ASSERT_LE(std::abs(out.sat - sat), 1) << hue << " " << sat << " " << lum;
            }
}

TEST(ColorModel, ClampsAndWrapsOutOfRangeComponents) {
    EXPECT_EQ(HlsToRgb({.hue = 240, .lum = 120, .sat = 240}), RGB(255, 0, 0)) << "hue 240 is hue 0";
    EXPECT_EQ(HlsToRgb({.hue = -80, .lum = 120, .sat = 240}), RGB(0, 0, 255));
    EXPECT_EQ(HlsToRgb({.hue = 0, .lum = 999, .sat = 240}), RGB(255, 255, 255));
    EXPECT_EQ(HlsToRgb({.hue = 0, .lum = -5, .sat = 999}), RGB(0, 0, 0));
    // Whatever the hue, no saturation is grey, and the extreme luminosities black and white.
    for (int hue : {0, 77, 239}) {
        EXPECT_EQ(HlsToRgb({.hue = hue, .lum = 120, .sat = 0}), RGB(128, 128, 128));
        EXPECT_EQ(HlsToRgb({.hue = hue, .lum = 0, .sat = 240}), RGB(0, 0, 0));
        EXPECT_EQ(HlsToRgb({.hue = hue, .lum = 240, .sat = 240}), RGB(255, 255, 255));
    }
}

TEST(ColorModel, BasicPaletteAndNearestBasic) {
    const auto& basic = BasicColors();
    EXPECT_EQ(basic[0], RGB(255, 128, 128));
    EXPECT_EQ(basic[8], RGB(255, 0, 0));
    EXPECT_EQ(basic[40], RGB(0, 0, 0));
    EXPECT_EQ(basic[47], RGB(255, 255, 255));
    for (int i = 0; i < kBasicCount; ++i) {
        // A basic colour is its own nearest; the one repeated entry finds its first place.
        int expected = static_cast<int>(std::find(basic.begin(), basic.end(), basic[i]) - basic.begin());
        EXPECT_EQ(NearestBasic(basic[i]), expected) << i;
    }
    EXPECT_EQ(NearestBasic(RGB(250, 5, 3)), 8);
    EXPECT_EQ(NearestBasic(RGB(200, 200, 200)), 45);
    EXPECT_EQ(NearestBasic(RGB(10, 10, 20)), 40);
}

}  // namespace
}  // namespace plat::comdlg
