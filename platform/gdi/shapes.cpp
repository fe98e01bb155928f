// Fills, frames, single pixels, lines and polygons, all in logical coordinates mapped
// through the DC, clipped, and reported as damage on window DCs.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

using namespace plat::gdi;
using plat::IRect;

namespace {

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

// Writes single pixels in device coordinates and remembers the area it touched.
class PixelWriter {
public:
    PixelWriter(const Canvas& c, uint32_t pixel) : c_(c), pixels_(c.WriteAll()), pixel_(pixel) {}

    void Put(int x, int y) {
        x += c_.originX;
        y += c_.originY;
        if (!c_.clip.Contains(x, y)) return;
        pixels_.Row(y)[x] = pixel_;
        touched_ = touched_.Union({x, y, x + 1, y + 1});
    }
    void Span(int y, int left, int right) {
        IRect r = IRect{left, y, right, y + 1}.Offset(c_.originX, c_.originY).Intersect(c_.clip);
        if (r.Empty()) return;
        std::fill_n(pixels_.Row(r.top) + r.left, r.Width(), pixel_);
        touched_ = touched_.Union(r);
    }
    ~PixelWriter() { c_.Damage(touched_); }

private:
    const Canvas& c_;
    plat::Surface& pixels_;
    uint32_t pixel_;
    IRect touched_;
};

// The device rectangle of a RECT argument; false when the RECT is empty, since fills and
// frames, unlike Rectangle, do not turn an inside-out rectangle round.
bool DeviceRectOf(const Canvas& c, const RECT* rect, IRect& out) {
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return false;
    out = c.dc->state().mapping.ToDevice(rect->left, rect->top, rect->right, rect->bottom);
    return !out.Empty();
}

void FillDevice(const Canvas& c, const IRect& device, uint32_t pixel) {
    IRect r = c.ToSurface(device).Intersect(c.clip);
    if (r.Empty()) return;
    c.Write(r).Fill(r, pixel);
    c.Damage(r);
}

// Every pixel of the line from (x0, y0) to (x1, y1) except the last, so that joined
// segments draw each shared end once.
template <typename Plot>
void WalkLine(int x0, int y0, int x1, int y1, Plot&& plot) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        plot(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void StrokeLine(const Canvas& c, const PenInfo& pen, DevicePoint a, DevicePoint b) {
    const int reach = pen.width;
    IRect box = IRect{std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach + 1,
                      std::max(a.y, b.y) + reach + 1}
                    .Offset(c.originX, c.originY);
    if (box.Intersect(c.clip).Empty()) return;  // nothing to walk for
    PixelWriter w(c, pen.pixel);
    const int half = (pen.width - 1) / 2;
    int step = 0;
    WalkLine(a.x, a.y, b.x, b.y, [&](int x, int y) {
        if (pen.dotted && (step++ & 1)) return;
        for (int j = 0; j < pen.width; ++j)
            for (int i = 0; i < pen.width; ++i) w.Put(x - half + i, y - half + j);
    });
}

// The rows [top, bottom) of a polygon that the clip lets show.
void ClippedRows(const Canvas& c, const std::vector<DevicePoint>& pts, int& top, int& bottom) {
    top = pts[0].y;
    bottom = pts[0].y;
    for (const DevicePoint& p : pts) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, c.clip.top - c.originY);
    bottom = std::min(bottom, c.clip.bottom - c.originY);
}

// Without an outline: the pixels whose centres lie inside the polygon by the alternate
// (even-odd) rule; left and top edges are inside, right and bottom ones outside, as for
// rectangles drawn without a pen.
void FillPolygonInside(const Canvas& c, const std::vector<DevicePoint>& pts, uint32_t pixel) {
    int top, bottom;
    ClippedRows(c, pts, top, bottom);
    PixelWriter w(c, pixel);
    std::vector<double> xs;
    const size_t n = pts.size();
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < n; ++i) {
            const DevicePoint& a = pts[i];
            const DevicePoint& b = pts[(i + 1) % n];
            if (a.y == b.y) continue;
            if (yc < std::min(a.y, b.y) || yc >= std::max(a.y, b.y)) continue;
            xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixel x is inside when its centre x + 0.5 lies in [xs[i], xs[i + 1]).
            const int from = static_cast<int>(std::ceil(xs[i] - 0.5));
            const int to = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
            if (to > from) w.Span(y, from, to);
        }
    }
}

// With an outline: the rows are bounded by the very pixels the pen puts on each edge, so
// fill and outline meet with no gap and no pixel beyond. An edge crosses the rows from its
// upper end up to, not including, its lower one, which counts a vertex that a boundary
// passes through once and a peak twice or not at all; the alternate rule pairs the
// crossings, and each pair is filled from the left one's first pixel to the right one's last.
void FillPolygonToOutline(const Canvas& c, const std::vector<DevicePoint>& pts, uint32_t pixel) {
    struct Edge {
        int top = 0, bottom = 0;       // crossing rows [top, bottom)
        std::vector<int> left, right;  // the outline's extent on each of them
    };
    struct Crossing {
        int left, right;
    };
    const size_t n = pts.size();
    std::vector<Edge> edges;
    for (size_t i = 0; i < n; ++i) {
        const DevicePoint a = pts[i], b = pts[(i + 1) % n];
        if (a.y == b.y) continue;
        Edge e;
        e.top = std::min(a.y, b.y);
        e.bottom = std::max(a.y, b.y);
        const size_t rows = static_cast<size_t>(e.bottom - e.top);
        e.left.assign(rows, INT_MAX);
        e.right.assign(rows, INT_MIN);
        auto mark = [&](int x, int y) {
            if (y >= e.bottom) return;
            const size_t r = static_cast<size_t>(y - e.top);
            e.left[r] = std::min(e.left[r], x);
            e.right[r] = std::max(e.right[r], x);
        };
        // Walked in the direction the pen strokes it, with its last pixel, which the next
        // edge's stroke draws.
        WalkLine(a.x, a.y, b.x, b.y, mark);
        mark(b.x, b.y);
        edges.push_back(std::move(e));
    }
    int top, bottom;
    ClippedRows(c, pts, top, bottom);
    PixelWriter w(c, pixel);
    std::vector<Crossing> xs;
    for (int y = top; y < bottom; ++y) {
        xs.clear();
        for (const Edge& e : edges) {
            if (y < e.top || y >= e.bottom) continue;
            const size_t r = static_cast<size_t>(y - e.top);
            xs.push_back({e.left[r], e.right[r]});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) {
            return p.left != q.left ? p.left < q.left : p.right < q.right;
        });
        for (size_t i = 0; i + 1 < xs.size(); i += 2) w.Span(y, xs[i].left, std::max(xs[i].left, xs[i + 1].right) + 1);
    }
}

}  // namespace

int16_t FillRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    Canvas c;
    if (!rect || !ObjectAs<BrushObject>(brush) || !ResolveCanvas(hdc, c)) return 0;
    IRect r;
    auto pixel = BrushPixel(brush);
    if (!pixel || !DeviceRectOf(c, rect, r)) return 1;
    const IRect s = c.ToSurface(r).Intersect(c.clip);
    if (s == c.Bounds() && c.Memory()) {
        // A whole memory bitmap filled again: only what was drawn since the last time, and
        // deferred until the bitmap is read.
        PixelGate::FillWhole(c, *pixel);
        return 1;
    }
    if (c.Memory() && PixelGate::DeferFill(c, s, *pixel)) return 1;
    FillDevice(c, r, *pixel);
    return 1;
}

void FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    Canvas c;
    IRect r;
    auto pixel = BrushPixel(brush);
    if (!pixel || !ResolveCanvas(hdc, c) || !DeviceRectOf(c, rect, r)) return;
    FillDevice(c, {r.left, r.top, r.right, r.top + 1}, *pixel);
    FillDevice(c, {r.left, r.bottom - 1, r.right, r.bottom}, *pixel);
    FillDevice(c, {r.left, r.top, r.left + 1, r.bottom}, *pixel);
    FillDevice(c, {r.right - 1, r.top, r.right, r.bottom}, *pixel);
}

void InvertRect(HDC hdc, LPCRECT rect) {
    Canvas c;
    IRect device;
    if (!ResolveCanvas(hdc, c) || !DeviceRectOf(c, rect, device)) return;
    IRect r = c.ToSurface(device).Intersect(c.clip);
    plat::raster::Blit(c.Write(r), r, nullptr, 0, 0, 0, plat::raster::Rop3(DSTINVERT));
    c.Damage(r);
}

COLORREF SetPixel(HDC hdc, int16_t x, int16_t y, COLORREF color) {
    Canvas c;
    if (!ResolveCanvas(hdc, c)) return kInvalidColor;
    DevicePoint p = c.dc->state().mapping.ToDevice(x, y);
    const int sx = p.x + c.originX, sy = p.y + c.originY;
    if (!c.clip.Contains(sx, sy)) return kInvalidColor;
    c.Write({sx, sy, sx + 1, sy + 1}).Row(sy)[sx] = plat::ColorToPixel(color & 0x00FFFFFF);
    c.Damage({sx, sy, sx + 1, sy + 1});
    return color & 0x00FFFFFF;
}

COLORREF GetPixel(HDC hdc, int16_t x, int16_t y) {
    Canvas c;
    if (!ResolveCanvas(hdc, c)) return kInvalidColor;
    DevicePoint p = c.dc->state().mapping.ToDevice(x, y);
    const int sx = p.x + c.originX, sy = p.y + c.originY;
    if (!c.clip.Contains(sx, sy)) return kInvalidColor;
    return plat::PixelToColor(c.Read().At(sx, sy) & 0x00FFFFFF);
}

DWORD MoveTo(HDC hdc, int16_t x, int16_t y) {
    DeviceContext* dc = Dc(hdc);
    if (!dc) return 0;
    DcState& s = dc->state();
    DWORD previous =
        static_cast<DWORD>(MAKELONG(static_cast<int16_t>(s.currentX), static_cast<int16_t>(s.currentY)));
    s.currentX = x;
    s.currentY = y;
    return previous;
}

BOOL LineTo(HDC hdc, int16_t x, int16_t y) {
    Canvas c;
    if (!ResolveCanvas(hdc, c)) return FALSE;
    DcState& s = c.dc->state();
    if (auto pen = PenOf(s))
        StrokeLine(c, *pen, s.mapping.ToDevice(s.currentX, s.currentY), s.mapping.ToDevice(x, y));
    s.currentX = x;
    s.currentY = y;
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int16_t count) {
    Canvas c;
    if (!points || count < 2 || !ResolveCanvas(hdc, c)) return FALSE;
    const DcState& s = c.dc->state();
    std::vector<DevicePoint> pts;
    pts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) pts.push_back(s.mapping.ToDevice(points[i].x, points[i].y));
    const auto pen = PenOf(s);
    if (auto fill = BrushPixel(s.brush)) {
        if (pen)
            FillPolygonToOutline(c, pts, *fill);
        else
            FillPolygonInside(c, pts, *fill);
    }
    if (pen)
        for (size_t i = 0; i < pts.size(); ++i) StrokeLine(c, *pen, pts[i], pts[(i + 1) % pts.size()]);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    Canvas c;
    if (!ResolveCanvas(hdc, c)) return FALSE;
    const DcState& s = c.dc->state();
    IRect r = s.mapping.ToDevice(left, top, right, bottom);
    auto fill = BrushPixel(s.brush);
    auto pen = PenOf(s);
    if (!pen) {
        // Without an outline the filled area is one pixel smaller to the right and below.
        if (fill) FillDevice(c, {r.left, r.top, r.right - 1, r.bottom - 1}, *fill);
        return TRUE;
    }
    const int w = std::min({pen->width, r.Width(), r.Height()});
    if (fill) FillDevice(c, {r.left + w, r.top + w, r.right - w, r.bottom - w}, *fill);
    if (w <= 0) return TRUE;
    if (pen->dotted) {
        const DevicePoint corners[] = {
            {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
        for (int i = 0; i < 4; ++i) StrokeLine(c, *pen, corners[i], corners[(i + 1) % 4]);
        return TRUE;
    }
    FillDevice(c, {r.left, r.top, r.right, r.top + w}, pen->pixel);
    FillDevice(c, {r.left, r.bottom - w, r.right, r.bottom}, pen->pixel);
    FillDevice(c, {r.left, r.top + w, r.left + w, r.bottom - w}, pen->pixel);
    FillDevice(c, {r.right - w, r.top + w, r.right, r.bottom - w}, pen->pixel);
    return TRUE;
}
