// What of the picture a buffer does not show yet, kept in tiles of 32 x 8 pixels: adding a
// rectangle marks every tile it touches, and taking a rectangle hands out each run of marked
// tiles in it once, so a pixel is never copied twice however the changes overlapped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/geometry.h"

namespace plat {

class StaleTiles {
public:
    static constexpr int kTileWidth = 32, kTileHeight = 8;

    // A picture of `width` x `height`, every tile stale (`all`) or none.
    void Reset(int width, int height, bool all) {
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        cols_ = (width_ + kTileWidth - 1) / kTileWidth;
        rows_ = (height_ + kTileHeight - 1) / kTileHeight;
        tiles_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), all ? 1 : 0);
        count_ = all ? tiles_.size() : 0;
    }
    void Add(const IRect& r) {
        ForTiles(r, [&](int col, int row) {
            uint8_t& t = At(col, row);
            count_ += !t;
            t = 1;
        });
    }
    bool Empty() const { return count_ == 0; }
    IRect Bounds() const { return {0, 0, width_, height_}; }

    // Calls copy(rect) for each run of stale tiles that `r` touches (the run clipped to the
    // picture), and marks them up to date.
    template <class Copy>
    void Take(const IRect& r, Copy&& copy) {
        if (count_ == 0) return;
        IRect c = r.Intersect(Bounds());
        if (c.Empty()) return;
        const int col0 = c.left / kTileWidth, col1 = (c.right - 1) / kTileWidth;
        for (int row = c.top / kTileHeight; row <= (c.bottom - 1) / kTileHeight; ++row) {
            for (int col = col0; col <= col1; ++col) {
                if (!At(col, row)) continue;
                int end = col;
                while (end <= col1 && At(end, row)) {
                    At(end, row) = 0;
                    --count_;
                    ++end;
                }
                copy(IRect{col * kTileWidth, row * kTileHeight, end * kTileWidth, (row + 1) * kTileHeight}.Intersect(Bounds()));
                col = end;
            }
        }
    }
    // `r` is about to be overwritten: its stale tiles lying wholly inside it need nothing; the
    // ones it covers only in part are taken (copy(rect) as in Take) first.
    template <class Copy>
    void Overwrite(const IRect& r, Copy&& copy) {
        if (count_ == 0) return;
        IRect c = r.Intersect(Bounds());
        if (c.Empty()) return;
        // The tiles wholly inside: a tile cut by the picture's edge counts as whole there.
        auto inside = [&](int col, int row) {
            const IRect t = IRect{col * kTileWidth, row * kTileHeight, (col + 1) * kTileWidth, (row + 1) * kTileHeight}.Intersect(Bounds());
            return t.left >= c.left && t.right <= c.right && t.top >= c.top && t.bottom <= c.bottom;
        };
        ForTiles(c, [&](int col, int row) {
            uint8_t& t = At(col, row);
            if (t && inside(col, row)) {
                t = 0;
                --count_;
            }
        });
        Take(c, copy);
    }

private:
    uint8_t& At(int col, int row) { return tiles_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)]; }
    template <class F>
    void ForTiles(const IRect& r, F&& f) {
        IRect c = r.Intersect(Bounds());
        if (c.Empty()) return;
        for (int row = c.top / kTileHeight; row <= (c.bottom - 1) / kTileHeight; ++row)
            for (int col = c.left / kTileWidth; col <= (c.right - 1) / kTileWidth; ++col) f(col, row);
    }

    int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
    std::vector<uint8_t> tiles_;
    size_t count_ = 0;
};

}  // namespace plat
