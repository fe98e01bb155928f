// The colour chooser's colour arithmetic: hue, saturation and luminosity on the classic
// 0-240 scale and their conversion to and from RGB, and the 48 basic colours it offers.
#pragma once

#include <array>

#include "platform/win16.h"

namespace plat::comdlg {

// Hue runs 0-239 round the circle (red 0, green 80, blue 160); saturation and luminosity
// 0-240. A grey has no hue of its own and shows kGreyHue, as the classic chooser did.
inline constexpr int kHlsMax = 240;
inline constexpr int kHueCount = 240;
inline constexpr int kGreyHue = 160;

struct Hls {
    int hue = 0;
    int lum = 0;
    int sat = 0;
    bool operator==(const Hls&) const = default;
};

Hls RgbToHls(COLORREF rgb);
// Out-of-range components are clamped first (hue wraps round the circle).
COLORREF HlsToRgb(const Hls& hls);

inline constexpr int kBasicColumns = 8;
inline constexpr int kBasicRows = 6;
inline constexpr int kBasicCount = kBasicColumns * kBasicRows;
inline constexpr int kCustomCount = 16;

// Row by row, top-left first.
const std::array<COLORREF, kBasicCount>& BasicColors();
// The index of the basic colour closest to `rgb` (the first of equals).
int NearestBasic(COLORREF rgb);

}  // namespace plat::comdlg
