// The change history of surfaces that were filled or copied whole: a few records, each
// with two sets of changed tiles.
#include "platform/gdi/surface_history.h"

#include <algorithm>
#include <memory>

namespace plat::gdi::history {

namespace {

// The two claims stand apart: `uniform` gives sinceFill its meaning, and a non-null `copiedTo`
// gives sinceCopy its. A map whose claim was dropped may still hold old marks, so the claim is
// tested before the map is used.
struct Record {
    const Surface* surface = nullptr;
    int width = 0, height = 0;
    bool uniform = false;  // all one colour outside sinceFill
    uint32_t color = 0;
    TileMap sinceFill;
    const Surface* copiedTo = nullptr;  // which holds a copy of this one outside sinceCopy
    TileMap sinceCopy;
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
    // A new record is 0 x 0, so any non-empty surface comes through here once, and again after a
    // resize. Tiles of the old size say nothing about the new one, so both claims go.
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
    // The surface may be the target of another's copy as well as a source. No map is kept of
    // changes on the target side, so that claim is lost whole.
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

void PlanFillAll(Surface& surface, uint32_t pixel, TileMap& filled) {
    CopiesSpoilt(&surface);
    Record& r = FindOrAdd(surface);
    if (r.uniform && r.color == pixel && !r.sinceFill.All()) {
        // The changed tiles are handed over whole, and the map starts empty again.
        filled.Swap(r.sinceFill);
        // The swap leaves the caller's old map here, which may be of another size.
        if (r.sinceFill.Width() != r.width || r.sinceFill.Height() != r.height)
            r.sinceFill.Size(r.width, r.height);
        // Refilling alters tiles drawn before the last copy, which sinceCopy does not have yet.
        if (r.copiedTo) r.sinceCopy.Mark(filled);
    } else {
        filled.Size(surface.Width(), surface.Height());
        filled.MarkAll();
        r.uniform = true;
        r.color = pixel;
        if (r.copiedTo) r.sinceCopy.MarkAll();
    }
    r.sinceFill.Clear();
}

void PlanCopyAll(Surface& dst, const Surface& src, std::vector<IRect>& copied) {
    Record* r = Find(&src);
    // Settled before ChangedAll(&dst), which drops r->copiedTo; the marks in sinceCopy outlive
    // that call.
    const bool known = r && r->copiedTo == &dst && r->width == src.Width() && r->height == src.Height() &&
                       !r->sinceCopy.All();
    ChangedAll(&dst);
    if (known)
        r->sinceCopy.Rects(copied);
    else
        copied.push_back(src.Bounds());
    Record& rec = FindOrAdd(src);
    // One target is kept per source, so copying to two targets by turns copies everything each
    // time.
    rec.copiedTo = &dst;
    rec.sinceCopy.Clear();
}

void Forget(const Surface* surface) {
    auto& records = Records();
    // Surfaces are known by address, so a later one at the same address must not inherit a claim.
    CopiesSpoilt(surface);
    std::erase_if(records, [&](const std::unique_ptr<Record>& r) { return r->surface == surface; });
}

void Reset() { Records().clear(); }

}  // namespace plat::gdi::history
