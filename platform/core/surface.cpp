#include "platform/core/surface.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include <sys/mman.h>

namespace plat {

namespace {
constexpr size_t kMapAtLeast = size_t{1} << 20;
}  // namespace

bool Surface::Allocate(int width, int height, int stride) {
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    stride_ = stride >= width_ ? stride : (width_ + 15) & ~15;
    size_t bytes = static_cast<size_t>(stride_) * static_cast<size_t>(height_ ? height_ : 1) * 4;
    bytes = (bytes + 4095) & ~static_cast<size_t>(4095);
    external_ = nullptr;
    owned_.reset();
    if (bytes >= kMapAtLeast) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            owned_ = std::unique_ptr<uint32_t, PixelRelease>(static_cast<uint32_t*>(p), PixelRelease{bytes});
            return true;
        }
    }
    owned_ = std::unique_ptr<uint32_t, PixelRelease>(static_cast<uint32_t*>(std::aligned_alloc(4096, bytes)), PixelRelease{0});
    // Pixels that cannot be had make an empty surface, which every drawing clips to nothing,
    // rather than one whose rows point nowhere.
    if (!owned_) width_ = height_ = stride_ = 0;
    return false;
}

void PixelRelease::operator()(uint32_t* p) const {
    if (mapped)
        munmap(p, mapped);
    else
        std::free(p);
}

void Surface::Fill(const IRect& r, uint32_t value) {
    IRect c = r.Intersect(Bounds());
    if (c.Empty()) return;
    // wmemset is glibc's vector fill for 32-bit units (wchar_t is 32 bits here).
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    for (int y = c.top; y < c.bottom; ++y)
        std::wmemset(reinterpret_cast<wchar_t*>(Row(y) + c.left), static_cast<wchar_t>(value), static_cast<size_t>(c.Width()));
}

void Surface::CopyFrom(const Surface& src, const IRect& srcRect, int dx, int dy) {
    // Clip the source to its surface, then the destination to ours, keeping them aligned.
    IRect s = srcRect.Intersect(src.Bounds());
    dx += s.left - srcRect.left;
    dy += s.top - srcRect.top;
    IRect d = IRect{dx, dy, dx + s.Width(), dy + s.Height()}.Intersect(Bounds());
    if (d.Empty()) return;
    int sx = s.left + (d.left - dx), sy = s.top + (d.top - dy);
    size_t bytes = static_cast<size_t>(d.Width()) * 4;
    if (&src == this && sy < d.top) {
        for (int y = d.Height() - 1; y >= 0; --y)
            std::memmove(Row(d.top + y) + d.left, src.Row(sy + y) + sx, bytes);
        return;
    }
    for (int y = 0; y < d.Height(); ++y)
        std::memmove(Row(d.top + y) + d.left, src.Row(sy + y) + sx, bytes);
}

}  // namespace plat
