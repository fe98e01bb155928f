// A set of 32 x 8 pixel tiles of a surface: where it changed since a whole fill or copy (the
// change history), which tiles a deferred whole fill covers, which a copy wants. Tiles are
// whole rows of a cache line's pixels, and a band of a frame is a whole number of them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/geometry.h"

namespace plat::gdi {

class TileMap {
public:
    static constexpr int kTileW = 32, kTileH = 8;

    // A map of a w x h surface, no tile marked.
    void Size(int w, int h) {
        w_ = w;
        h_ = h;
        cols_ = (w + kTileW - 1) / kTileW;
        rows_ = (h + kTileH - 1) / kTileH;
        bits_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), 0);
        any_ = all_ = false;
    }
    int Width() const { return w_; }
    int Height() const { return h_; }

    // Marks every tile that `rect` (clipped to the surface) meets.
    void Mark(const IRect& rect) {
        if (all_) return;
        const IRect r = rect.Intersect({0, 0, w_, h_});
        if (r.Empty()) return;
        // The whole surface is the usual case, and then no tile needs reading one by one.
        if (r == IRect{0, 0, w_, h_}) {
            all_ = true;
            return;
        }
        const int c0 = r.left / kTileW, c1 = (r.right + kTileW - 1) / kTileW;
        for (int row = r.top / kTileH; row < (r.bottom + kTileH - 1) / kTileH; ++row)
            std::memset(&bits_[Index(c0, row)], 1, static_cast<size_t>(c1 - c0));
        any_ = true;
    }
    // Every tile, without marking them one by one.
    void MarkAll() { all_ = true; }
    // Every tile that `other`, a map of a surface of the same size, marks.
    void Mark(const TileMap& other) {
        if (all_ || !other.Any()) return;
        if (other.all_) {
            all_ = true;
            return;
        }
        // Eight tiles at a time: a map of a screen holds thousands.
        const size_t n = bits_.size();
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t a, b;
            std::memcpy(&a, &bits_[i], 8);
            std::memcpy(&b, &other.bits_[i], 8);
            a |= b;
            std::memcpy(&bits_[i], &a, 8);
        }
        for (; i < n; ++i) bits_[i] |= other.bits_[i];
        any_ = true;
    }
    void Swap(TileMap& other) noexcept {
        std::swap(w_, other.w_);
        std::swap(h_, other.h_);
        std::swap(cols_, other.cols_);
        std::swap(rows_, other.rows_);
        bits_.swap(other.bits_);
        std::swap(any_, other.any_);
        std::swap(all_, other.all_);
    }
    bool All() const { return all_; }
    bool Any() const { return any_ || all_; }
    void Clear() {
        if (any_) std::fill(bits_.begin(), bits_.end(), 0);
        any_ = all_ = false;
    }
    bool Marked(int col, int row) const { return all_ || (any_ && bits_[Index(col, row)]); }

    // Whether every tile that `rect` (clipped to the surface) meets is marked.
    bool Covers(const IRect& rect) const {
        const IRect r = rect.Intersect({0, 0, w_, h_});
        if (r.Empty() || all_) return true;
        if (!any_) return false;
        const int c0 = r.left / kTileW, c1 = (r.right + kTileW - 1) / kTileW;
        for (int row = r.top / kTileH; row < (r.bottom + kTileH - 1) / kTileH; ++row)
            if (RunEnd(&bits_[Index(0, row)], c0, c1, 1) != c1) return false;
        return true;
    }

    // `area` (clipped to the surface) cut along the tiles into the longest runs of one tile
    // row whose tiles are all marked or all not: f(run, marked) for each, left to right,
    // top to bottom.
    template <typename F>
    void ForEachRun(const IRect& area, F&& f) const {
        const IRect a = area.Intersect({0, 0, w_, h_});
        if (a.Empty()) return;
        const int c0 = a.left / kTileW, c1 = (a.right + kTileW - 1) / kTileW;
        for (int row = a.top / kTileH; row < (a.bottom + kTileH - 1) / kTileH; ++row) {
            const int y0 = std::max(a.top, row * kTileH), y1 = std::min(a.bottom, (row + 1) * kTileH);
            if (all_ || !any_) {
                f(IRect{a.left, y0, a.right, y1}, all_);
                continue;
            }
            const uint8_t* line = &bits_[Index(0, row)];
            for (int c = c0; c < c1;) {
                const uint8_t marked = line[c];
                const int start = c;
                c = RunEnd(line, c, c1, marked);
                f(IRect{std::max(a.left, start * kTileW), y0, std::min(a.right, c * kTileW), y1}, marked != 0);
            }
        }
    }
    // The same, for the marked runs only.
    template <typename F>
    void ForEachMarkedRun(const IRect& area, F&& f) const {
        if (!Any()) return;
        ForEachRun(area, [&](const IRect& r, bool marked) {
            if (marked) f(r);
        });
    }

    // The marked tiles as few rectangles: the runs of each tile row, each carried down for as
    // long as the rows below have the same run.
    void Rects(std::vector<IRect>& out) const {
        if (all_) {
            out.push_back({0, 0, w_, h_});
            return;
        }
        if (!any_) return;
        struct Open {
            int c0, c1, row0;
        };
        std::vector<Open> open, next;
        auto emit = [&](const Open& o, int row1) {
            out.push_back({o.c0 * kTileW, o.row0 * kTileH, std::min(o.c1 * kTileW, w_), std::min(row1 * kTileH, h_)});
        };
        for (int row = 0; row <= rows_; ++row) {
            next.clear();
            size_t k = 0;  // open runs are in column order, as are this row's
            const uint8_t* line = row < rows_ ? &bits_[Index(0, row)] : nullptr;
            for (int c = 0; line && c < cols_;) {
                if (!line[c]) {
                    c = RunEnd(line, c, cols_, 0);
                    continue;
                }
                const int c0 = c;
                c = RunEnd(line, c, cols_, 1);
                while (k < open.size() && open[k].c0 < c0) emit(open[k++], row);
                if (k < open.size() && open[k].c0 == c0 && open[k].c1 == c)
                    next.push_back(open[k++]);
                else
                    next.push_back({c0, c, row});
            }
            while (k < open.size()) emit(open[k++], row);
            open.swap(next);
        }
    }

private:
    // The first column from c on (c1 at most) whose tile is not `marked` (0 or 1): eight
    // tiles at a time, as a map's rows hold long runs of either.
    static int RunEnd(const uint8_t* line, int c, int c1, uint8_t marked) {
        if constexpr (std::endian::native == std::endian::little) {
            const uint64_t all = marked ? 0x0101010101010101ull : 0;
            for (; c + 8 <= c1; c += 8) {
                uint64_t eight;
                std::memcpy(&eight, line + c, 8);
                if (const uint64_t differ = eight ^ all) return c + std::countr_zero(differ) / 8;
            }
        }
        while (c < c1 && line[c] == marked) ++c;
        return c;
    }

    size_t Index(int col, int row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
    }

    int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
    std::vector<uint8_t> bits_;
    bool any_ = false, all_ = false;
};

}  // namespace plat::gdi
