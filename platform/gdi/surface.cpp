#include "platform/gdi/surface.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace plat {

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
