// The change history of surfaces that were filled or copied whole: a few records, each
// with two sets of changed tiles.
#include "platform/gdi/surface_history.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace plat::gdi::history {

namespace {

class Tiles {
public:
    void Size(int w, int h) {
        w_ = w;
        h_ = h;
        cols_ = (w + kTileW - 1) / kTileW;
        rows_ = (h + kTileH - 1) / kTileH;
        bits_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), 0);
        any_ = all_ = false;
    }
    void Mark(const IRect& rect) {
        if (all_) return;
        const IRect r = rect.Intersect({0, 0, w_, h_});
        if (r.Empty()) return;
        const int c0 = r.left / kTileW, c1 = (r.right + kTileW - 1) / kTileW;
        for (int row = r.top / kTileH; row < (r.bottom + kTileH - 1) / kTileH; ++row)
            std::memset(&bits_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(c0)], 1,
                        static_cast<size_t>(c1 - c0));
        any_ = true;
    }
    void MarkAll() { all_ = true; }
    bool All() const { return all_; }
    void Clear() {
        if (any_) std::fill(bits_.begin(), bits_.end(), 0);
        any_ = all_ = false;
    }
    // The marked tiles as rectangles: the runs of each tile row, each carried down for as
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
            const uint8_t* line = row < rows_ ? &bits_[static_cast<size_t>(row) * static_cast<size_t>(cols_)] : nullptr;
            for (int c = 0; line && c < cols_;) {
                if (!line[c]) {
                    ++c;
                    continue;
                }
                const int c0 = c;
                while (c < cols_ && line[c]) ++c;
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
    int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
    std::vector<uint8_t> bits_;
    bool any_ = false, all_ = false;
};

struct Record {
    const Surface* surface = nullptr;
    int width = 0, height = 0;
    bool uniform = false;  // all one colour outside sinceFill
    uint32_t color = 0;
    Tiles sinceFill;
    const Surface* copiedTo = nullptr;  // which holds a copy of this one outside sinceCopy
    Tiles sinceCopy;
};

std::vector<std::unique_ptr<Record>>& Records() {
    static std::vector<std::unique_ptr<Record>> records;
    return records;
}

Record* Find(const Surface* s) {
    for (auto& r : Records())
        if (r->surface == s) return r.get();
    return nullptr;
}

Record& FindOrAdd(const Surface& s) {
    Record* r = Find(&s);
    if (!r) {
        Records().push_back(std::make_unique<Record>());
        r = Records().back().get();
        r->surface = &s;
    }
    if (r->width != s.Width() || r->height != s.Height()) {
        r->width = s.Width();
        r->height = s.Height();
        r->sinceFill.Size(r->width, r->height);
        r->sinceCopy.Size(r->width, r->height);
        r->uniform = false;
        r->copiedTo = nullptr;
    }
    return *r;
}

// A copy made earlier into `s` no longer holds.
void CopiesSpoilt(const Surface* s) {
    for (auto& r : Records())
        if (r->copiedTo == s) r->copiedTo = nullptr;
}

}  // namespace

void Changed(const Surface* surface, const IRect& rect) {
    if (Records().empty()) return;
    CopiesSpoilt(surface);
    Record* r = Find(surface);
    if (!r) return;
    if (r->uniform) r->sinceFill.Mark(rect);
    if (r->copiedTo) r->sinceCopy.Mark(rect);
}

void ChangedAll(const Surface* surface) {
    if (Records().empty()) return;
    CopiesSpoilt(surface);
    if (Record* r = Find(surface)) {
        r->uniform = false;
        r->copiedTo = nullptr;
    }
}

void PlanFillAll(Surface& surface, uint32_t pixel, std::vector<IRect>& filled) {
    CopiesSpoilt(&surface);
    Record& r = FindOrAdd(surface);
    const size_t first = filled.size();
    if (r.uniform && r.color == pixel && !r.sinceFill.All()) {
        r.sinceFill.Rects(filled);
        if (r.copiedTo)
            for (size_t i = first; i < filled.size(); ++i) r.sinceCopy.Mark(filled[i]);
    } else {
        filled.push_back(surface.Bounds());
        r.uniform = true;
        r.color = pixel;
        if (r.copiedTo) r.sinceCopy.MarkAll();
    }
    r.sinceFill.Clear();
}

void PlanCopyAll(Surface& dst, const Surface& src, std::vector<IRect>& copied) {
    Record* r = Find(&src);
    const bool known = r && r->copiedTo == &dst && r->width == src.Width() && r->height == src.Height() &&
                       !r->sinceCopy.All();
    ChangedAll(&dst);
    if (known)
        r->sinceCopy.Rects(copied);
    else
        copied.push_back(src.Bounds());
    Record& rec = FindOrAdd(src);
    rec.copiedTo = &dst;
    rec.sinceCopy.Clear();
}

void Forget(const Surface* surface) {
    auto& records = Records();
    CopiesSpoilt(surface);
    std::erase_if(records, [&](const std::unique_ptr<Record>& r) { return r->surface == surface; });
}

void Reset() { Records().clear(); }

}  // namespace plat::gdi::history
