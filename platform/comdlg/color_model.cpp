// Hue/luminosity/saturation on the 0-240 scale, rounded to the nearest step both ways, and
// the basic palette of the colour chooser.
#include "platform/comdlg/color_model.h"

#include <algorithm>

namespace plat::comdlg {

namespace {

constexpr int kRgbMax = 255;

// a / b rounded to the nearest integer, for a >= 0 and b > 0.
int DivRound(long a, long b) { return static_cast<int>((a + b / 2) / b); }

// One channel from the two ends of the colour's range and the hue, all on the 0-240 scale
// (m1 and m2 scaled by kHlsMax again, so no precision is lost before the final rounding).
long Channel(long m1, long m2, int hue) {
    hue = ((hue % kHueCount) + kHueCount) % kHueCount;
    const int sextant = kHueCount / 6;
    if (hue < sextant) return m1 + (m2 - m1) * hue / sextant;
    if (hue < kHueCount / 2) return m2;
    if (hue < 4 * sextant) return m1 + (m2 - m1) * (4 * sextant - hue) / sextant;
    return m1;
}

constexpr std::array<COLORREF, kBasicCount> kBasic = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

}  // namespace

Hls RgbToHls(COLORREF rgb) {
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const int sum = hi + lo, range = hi - lo;
    Hls out;
    out.lum = DivRound(static_cast<long>(sum) * kHlsMax, 2 * kRgbMax);
    if (range == 0) {
        out.hue = kGreyHue;
        return out;
    }
    const int denominator = sum <= kRgbMax ? sum : 2 * kRgbMax - sum;
    out.sat = std::min(kHlsMax, DivRound(static_cast<long>(range) * kHlsMax, denominator));
    // Where the colour sits between the two primaries around its largest channel, in
    // sixths of the circle scaled to 1/240 of a turn.
    const long sextant = kHueCount / 6;
    long hue;
    if (hi == r)
        hue = (g - b) * sextant * 2;
    else if (hi == g)
        hue = 2 * sextant * 2 * range + (b - r) * sextant * 2;
    else
        hue = 4 * sextant * 2 * range + (r - g) * sextant * 2;
    // hue / (2 * range), rounded, wrapped onto 0-239.
    long twice = 2L * range;
    long q = hue >= 0 ? (hue + range) / twice : -((-hue + range) / twice);
    out.hue = static_cast<int>(((q % kHueCount) + kHueCount) % kHueCount);
    return out;
}

COLORREF HlsToRgb(const Hls& in) {
    const int lum = std::clamp(in.lum, 0, kHlsMax);
    const int sat = std::clamp(in.sat, 0, kHlsMax);
    if (sat == 0) {
        int v = DivRound(static_cast<long>(lum) * kRgbMax, kHlsMax);
        return RGB(v, v, v);
    }
    // m2 is the largest channel and m1 the smallest, both times kHlsMax.
    long m2 = lum <= kHlsMax / 2 ? static_cast<long>(lum) * (kHlsMax + sat)
                                 : static_cast<long>(lum + sat) * kHlsMax - static_cast<long>(lum) * sat;
    long m1 = 2L * lum * kHlsMax - m2;
    auto scale = [](long v) { return std::clamp(DivRound(v * kRgbMax, static_cast<long>(kHlsMax) * kHlsMax), 0, kRgbMax); };
    const int sextant = kHueCount / 6;
    return RGB(scale(Channel(m1, m2, in.hue + 2 * sextant)), scale(Channel(m1, m2, in.hue)),
               scale(Channel(m1, m2, in.hue - 2 * sextant)));
}

const std::array<COLORREF, kBasicCount>& BasicColors() { return kBasic; }

int NearestBasic(COLORREF rgb) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < kBasicCount; ++i) {
        long dr = GetRValue(kBasic[i]) - GetRValue(rgb), dg = GetGValue(kBasic[i]) - GetGValue(rgb),
             db = GetBValue(kBasic[i]) - GetBValue(rgb);
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace plat::comdlg
