// The presentation scale from the environment, and the scaled copy to the display.

#include "platform/backend/presentation_scale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// A whole number from 1 to the largest scale, or 0 for anything else.
int ScaleFrom(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end || v < 1 || v > kMaxPresentationScale) return 0;
    return static_cast<int>(v);
}

}  // namespace

int RequestedPresentationScale() {
    if (int s = ScaleFrom(std::getenv("MARIVELLE_SCALE"))) return s;
    return ScaleFrom(std::getenv("GDK_SCALE"));
}

int PresentationScale(int xftDpi) {
    if (int s = RequestedPresentationScale()) return s;
    return std::clamp(xftDpi / 96, 1, kMaxPresentationScale);
}

int LargestScaleThatFits(int asked, int width, int height, const IRect& area) {
    int s = asked;
    // 64-bit products: a 16-bit size times a scale times a display cannot overflow them.
    while (s > 1 && (int64_t{width} * s > area.Width() || int64_t{height} * s > area.Height())) --s;
    return std::max(s, 1);
}

void PresentScaled(const Surface& src, const IRect& r, int scale, void* dst, int pitch) {
    const size_t rowBytes = static_cast<size_t>(r.Width()) * static_cast<size_t>(scale) * 4;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* in = src.Row(y) + r.left;
        if (scale == 1) {
            std::memcpy(static_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(r.left) * 4,
                        in, rowBytes);
            continue;
        }
        auto* first = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst) +
                                                  static_cast<ptrdiff_t>(y) * scale * pitch) +
                      static_cast<ptrdiff_t>(r.left) * scale;
        uint32_t* out = first;
        for (int x = 0; x < r.Width(); ++x)
            for (int k = 0; k < scale; ++k) *out++ = in[x];
        // The other rows of the block are copies of the first.
        for (int k = 1; k < scale; ++k)
            std::memcpy(reinterpret_cast<uint8_t*>(first) + static_cast<ptrdiff_t>(k) * pitch, first, rowBytes);
    }
}

}  // namespace plat
