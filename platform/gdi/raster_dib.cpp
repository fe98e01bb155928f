// Expansion of stored DIB rows into XRGB pixels, one loop per bit count. Kept beside the
// raster loops so that it is built with -O3 too.
#include <cstdint>
#include <cstring>

#include "platform/gdi/dib.h"

namespace plat::gdi {

void ExpandDibRow(const uint8_t* src, int bitCount, int width, const uint32_t* lut, uint32_t* dst) {
    switch (bitCount) {
        case 1:
            for (int x = 0; x < width; ++x) dst[x] = lut[(src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < width; ++x) dst[x] = lut[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
            break;
        case 8:
            for (int x = 0; x < width; ++x) dst[x] = lut[src[x]];
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                uint32_t v = static_cast<uint32_t>(src[2 * x]) | (static_cast<uint32_t>(src[2 * x + 1]) << 8);
                uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                // Widen 5 bits to 8 by repeating the high bits, so 31 becomes 255.
                dst[x] = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x)
                dst[x] = (uint32_t{src[3 * x + 2]} << 16) | (uint32_t{src[3 * x + 1]} << 8) | src[3 * x];
            break;
        case 32:
            std::memcpy(dst, src, static_cast<size_t>(width) * 4);
            for (int x = 0; x < width; ++x) dst[x] &= 0x00FFFFFF;
            break;
        default:
            break;
    }
}

}  // namespace plat::gdi
