// What of the picture a buffer does not show yet, kept in tiles of 32 x 8 pixels: adding a
// rectangle marks every tile it touches, and taking a rectangle hands out each run of marked
// tiles in it once, so a pixel is never copied twice however the changes overlapped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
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
        any_ = all && !tiles_.empty();
    }
    void Add(const IRect& r) {
        Span t;
        if (!Touched(r, t)) return;
        for (int row = t.row0; row < t.row1; ++row) std::memset(&At(t.col0, row), 1, static_cast<size_t>(t.col1 - t.col0));
        any_ = true;
    }
    bool Empty() const { return !any_; }
    IRect Bounds() const { return {0, 0, width_, height_}; }

    // Calls copy(rect) for each run of stale tiles that `r` touches (the run clipped to the
    // picture), and marks them up to date.
    template <class Copy>
    void Take(const IRect& r, Copy&& copy) {
        Span t;
        if (!any_ || !Touched(r, t)) return;
        for (int row = t.row0; row < t.row1; ++row) {
            uint8_t* line = &At(0, row);
            uint8_t* end = line + t.col1;
            for (uint8_t* p = Next(line + t.col0, end, 1); p != end; p = Next(p, end, 1)) {
                uint8_t* q = Next(p, end, 0);
                std::memset(p, 0, static_cast<size_t>(q - p));
                const int col0 = static_cast<int>(p - line), col1 = static_cast<int>(q - line);
                copy(IRect{col0 * kTileWidth, row * kTileHeight, col1 * kTileWidth, (row + 1) * kTileHeight}.Intersect(Bounds()));
                p = q;
            }
        }
        if (t.col0 == 0 && t.row0 == 0 && t.col1 == cols_ && t.row1 == rows_) any_ = false;
    }
    // Takes every stale tile, handed out to emit(rect) as few rectangles as runs of the same
    // columns in consecutive rows make (clipped to the picture): a damage list to send.
    template <class Emit>
    void TakeRects(Emit&& emit) {
        if (!any_) return;
        // Rectangles still growing downwards, left to right: columns and first row.
        struct Open {
            int col0, col1, row0;
        };
        std::vector<Open> above, here;
        auto close = [&](const Open& o, int row1) {
            emit(IRect{o.col0 * kTileWidth, o.row0 * kTileHeight, o.col1 * kTileWidth, row1 * kTileHeight}.Intersect(Bounds()));
        };
        for (int row = 0; row < rows_; ++row) {
            uint8_t* line = &At(0, row);
            uint8_t* end = line + cols_;
            size_t a = 0;
            for (uint8_t* p = Next(line, end, 1); p != end; p = Next(p, end, 1)) {
                uint8_t* q = Next(p, end, 0);
                std::memset(p, 0, static_cast<size_t>(q - p));
                const int col0 = static_cast<int>(p - line), col1 = static_cast<int>(q - line);
                for (; a < above.size() && above[a].col0 < col0; ++a) close(above[a], row);
                if (a < above.size() && above[a].col0 == col0 && above[a].col1 == col1)
                    here.push_back(above[a++]);
                else
                    here.push_back({col0, col1, row});
                p = q;
            }
            for (; a < above.size(); ++a) close(above[a], row);
            above.swap(here);
            here.clear();
        }
        for (const Open& o : above) close(o, rows_);
        any_ = false;
    }
    // `r` is about to be overwritten: its stale tiles lying wholly inside it need nothing; the
    // ones it covers only in part are taken (copy(rect) as in Take) first.
    template <class Copy>
    void Overwrite(const IRect& r, Copy&& copy) {
        Span t;
        if (!any_ || !Touched(r, t)) return;
        const IRect c = r.Intersect(Bounds());
        // The tiles wholly inside; a tile cut by the picture's edge is whole up to that edge.
        const int col0 = (c.left + kTileWidth - 1) / kTileWidth, row0 = (c.top + kTileHeight - 1) / kTileHeight;
        const int col1 = c.right == width_ ? cols_ : c.right / kTileWidth;
        const int row1 = c.bottom == height_ ? rows_ : c.bottom / kTileHeight;
        if (col0 < col1)
            for (int row = row0; row < row1; ++row) std::memset(&At(col0, row), 0, static_cast<size_t>(col1 - col0));
        if (col0 == 0 && row0 == 0 && col1 == cols_ && row1 == rows_) {
            any_ = false;
            return;
        }
        Take(c, copy);
    }

private:
    // The tiles a rectangle touches: columns [col0, col1), rows [row0, row1).
    struct Span {
        int col0, col1, row0, row1;
    };
    bool Touched(const IRect& r, Span& t) const {
        const IRect c = r.Intersect(Bounds());
        if (c.Empty()) return false;
        t = {c.left / kTileWidth, (c.right - 1) / kTileWidth + 1, c.top / kTileHeight, (c.bottom - 1) / kTileHeight + 1};
        return true;
    }
    // The first tile from `p` on whose mark is `mark`, else `end`; memchr scans a row of
    // mostly clean tiles many at a time.
    static uint8_t* Next(uint8_t* p, uint8_t* end, int mark) {
        void* found = std::memchr(p, mark, static_cast<size_t>(end - p));
        return found ? static_cast<uint8_t*>(found) : end;
    }
    uint8_t& At(int col, int row) { return tiles_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)]; }

    int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
    std::vector<uint8_t> tiles_;
    bool any_ = false;  // false: no tile is stale (true may still mean none)
};

}  // namespace plat
