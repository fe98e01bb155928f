// Plain integer rectangles for the platform's inside (32-bit, right and bottom exclusive).
#pragma once

#include <algorithm>

namespace plat {

struct IRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    IRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Rectangles that only touch give the all-zero rectangle: 0 to 10 and 10 to 20 meet with left
    // = right = 10, which is Empty.
    IRect Intersect(const IRect& o) const {
        IRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
        return r.Empty() ? IRect{} : r;
    }
    // Empty sides are left out, as an all-zero one would otherwise stretch the result to the
    // origin.
    IRect Union(const IRect& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    // Compares coordinates, so two empty rectangles at different places are unequal.
    bool operator==(const IRect&) const = default;
};

}  // namespace plat
