// Rectangle helpers: signed 16-bit, right and bottom exclusive.

#include <algorithm>

#include "platform/win16.h"

namespace {
// Zero or negative width or height counts as empty, so inverted rectangles do too.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

BOOL PtInRect(LPCRECT r, POINT pt) {
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom ? TRUE : FALSE;
}

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    // Disjoint inputs come out inverted: spans 0..10 and 20..30 give left 20, right 10, which
    // Empty catches. Building in a local lets dst alias a or b.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (Empty(r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    // An empty input is left out, since its coordinates would otherwise stretch the union:
    // {0,0,0,0} with {50,50,60,60} gives the latter.
    if (Empty(*a)) {
        *dst = Empty(*b) ? RECT{} : *b;
    } else if (Empty(*b)) {
        *dst = *a;
    } else {
        *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    }
    return Empty(*dst) ? FALSE : TRUE;
}

void SetRect(LPRECT r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (r) *r = {left, top, right, bottom};
}

void SetRectEmpty(LPRECT r) {
    if (r) *r = {};
}

// A null pointer counts as empty.
BOOL IsRectEmpty(LPCRECT r) { return !r || Empty(*r) ? TRUE : FALSE; }

void OffsetRect(LPRECT r, int16_t dx, int16_t dy) {
    if (!r) return;
    r->left = static_cast<int16_t>(r->left + dx);
    r->right = static_cast<int16_t>(r->right + dx);
    r->top = static_cast<int16_t>(r->top + dy);
    r->bottom = static_cast<int16_t>(r->bottom + dy);
}

void InflateRect(LPRECT r, int16_t dx, int16_t dy) {
    if (!r) return;
    // Each side moves, so the width changes by twice dx. A negative dx can invert the rectangle:
    // 0..10 with -6 becomes 6..4, which IsRectEmpty reports as empty.
    r->left = static_cast<int16_t>(r->left - dx);
    r->right = static_cast<int16_t>(r->right + dx);
    r->top = static_cast<int16_t>(r->top - dy);
    r->bottom = static_cast<int16_t>(r->bottom + dy);
}

// Compares coordinates only, so two empty rectangles at different positions are unequal; null
// equals nothing, not even null.
BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE : FALSE;
}

void CopyRect(LPRECT dst, LPCRECT src) {
    if (dst && src) *dst = *src;
}
