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
    void Resize(int width, int height, int stride = 0) {
        width_ = width < 0 ? 0 : width;
        height_ = height < 0 ? 0 : height;
        stride_ = stride >= width_ ? stride : (width_ + 15) & ~15;
        size_t bytes = static_cast<size_t>(stride_) * static_cast<size_t>(height_ ? height_ : 1) * 4;
        bytes = (bytes + 4095) & ~static_cast<size_t>(4095);
        owned_.reset(static_cast<uint32_t*>(std::aligned_alloc(4096, bytes)));
        external_ = nullptr;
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
    struct FreeDeleter {
        void operator()(uint32_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint32_t, FreeDeleter> owned_;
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
