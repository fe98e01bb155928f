// A 32-bit XRGB pixel image. Rows start on 64-byte boundaries and the buffer on a page
// boundary, so two equally sized surfaces have the same offset within a page and
// large row copies between them avoid glibc's slow "4K aliasing" case.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/core/geometry.h"

namespace plat {

// Gives a surface's pixels back to where they came from.
struct PixelRelease {
    size_t mapped = 0;  // bytes mapped from the system; 0 for the C heap
    void operator()(uint32_t* p) const;
};

class Surface {
public:
    Surface() = default;
    Surface(int width, int height) { Resize(width, height); }

    // Wraps pixels owned by someone else (the display's own buffer); `stride` in pixels.
    static std::unique_ptr<Surface> Wrap(uint32_t* pixels, int width, int height, int stride) {
        auto s = std::make_unique<Surface>();
        s->external_ = pixels;
        s->width_ = width;
        s->height_ = height;
        s->stride_ = stride;
        return s;
    }

    // `stride` (in pixels, at least the width) lets a surface share another's row layout, so
    // row copies between the two keep the same offset within a page on every row.
    void Resize(int width, int height, int stride = 0) { Allocate(width, height, stride); }
    // The same with every pixel 0 (black). Large surfaces get fresh pages from the system,
    // which are zero already and cost no memory until drawn on: a window surface that is
    // never drawn (one that draws straight into the screen) never takes its megabytes.
    void ResizeCleared(int width, int height, int stride = 0) {
        if (!Allocate(width, height, stride) && Pixels()) Fill(Bounds(), 0);
    }

    // Draws from now on straight into `pixels` (someone else's, as large as this surface, rows
    // `stride` pixels apart), which must already hold this surface's picture.
    void Adopt(uint32_t* pixels, int stride) {
        owned_.reset();
        external_ = pixels;
        stride_ = stride;
    }
    // Takes the pixels back into storage of its own, as they are now.
    void Detach() {
        if (!external_) return;
        Surface copy;
        copy.Resize(width_, height_, stride_);
        for (int y = 0; y < height_; ++y) std::copy_n(Row(y), width_, copy.Row(y));
        *this = std::move(copy);
    }
    bool Borrowed() const { return external_ != nullptr; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }  // in pixels
    IRect Bounds() const { return {0, 0, width_, height_}; }
    uint32_t* Pixels() { return external_ ? external_ : owned_.get(); }
    const uint32_t* Pixels() const { return external_ ? external_ : owned_.get(); }
    uint32_t* Row(int y) { return Pixels() + static_cast<ptrdiff_t>(y) * stride_; }
    const uint32_t* Row(int y) const { return Pixels() + static_cast<ptrdiff_t>(y) * stride_; }
    uint32_t At(int x, int y) const { return Row(y)[x]; }

    void Fill(const IRect& r, uint32_t value);
    // Copies `src` (clipped to both surfaces) so that its top-left lands at (dx, dy).
    void CopyFrom(const Surface& src, const IRect& srcRect, int dx, int dy);

private:
    // Returns whether the pixels came zeroed from the system.
    bool Allocate(int width, int height, int stride);

    std::unique_ptr<uint32_t, PixelRelease> owned_;
    uint32_t* external_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
};

// COLORREF (0x00BBGGRR) and the surface's XRGB (0x00RRGGBB) convert by swapping bytes.
inline uint32_t ColorToPixel(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}
inline uint32_t PixelToColor(uint32_t pixel) {
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

}  // namespace plat
