// The one hash of pictures that the frame tests pin and the tick benchmark prints: FNV-1a's
// multiply and xor over 64-bit words (two pixels at a time), which keeps hashing every frame
// of a 4K screen cheap. A picture's hash depends on its pixels only, not on row padding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/surface.h"

namespace support {

class PixelHash {
public:
    // Every row in order, two pixels to a word; an odd row's last pixel is a word alone.
    void Add(const plat::Surface& s) {
        for (int y = 0; y < s.Height(); ++y) {
            const uint32_t* row = s.Row(y);
            int x = 0;
            for (; x + 1 < s.Width(); x += 2) Mix(uint64_t{row[x]} | uint64_t{row[x + 1]} << 32);
            if (x < s.Width()) Mix(row[x]);
        }
    }
    void Add(uint64_t v) { Mix(v); }
    uint64_t value() const { return h_; }

private:
    void Mix(uint64_t v) { h_ = (h_ ^ v) * kPrime; }

    static constexpr uint64_t kPrime = 0x100000001B3ull;
    uint64_t h_ = 0xCBF29CE484222325ull;
};

inline uint64_t HashPixels(const plat::Surface& s) {
    PixelHash h;
    h.Add(s);
    return h.value();
}

// Plain FNV-1a over bytes, for keys made of files (which fonts drew a picture's text).
inline uint64_t HashBytes(const void* data, size_t size) {
    uint64_t h = 0xCBF29CE484222325ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

}  // namespace support
