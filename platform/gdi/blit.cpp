// BitBlt, PatBlt and StretchDIBits: the rectangle arithmetic (mapping, clipping to both
// sides, DIB orientation) in front of the raster loops.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

using namespace plat::gdi;
namespace raster = plat::raster;
using plat::IRect;
using plat::Surface;

namespace {

constexpr uint8_t kSrcCopy = raster::Rop3(SRCCOPY), kSrcAnd = raster::Rop3(SRCAND), kSrcPaint = raster::Rop3(SRCPAINT);

// The pattern a raster code combines with; false when it needs the DC's brush and that
// brush paints nothing.
bool PatternOf(const Canvas& c, uint8_t code, uint32_t& pattern) {
    pattern = 0;
    if (!raster::UsesPattern(code)) return true;
    auto p = BrushPixel(c.dc->state().brush);
    if (!p) return false;
    pattern = *p;
    return true;
}

// Nearest-neighbour scaling of `count` destination pixels onto `srcCount` source pixels
// from `srcStart`: the source index for destination index i, taken at the pixel's centre.
struct NearestMap {
    long long count;
    int srcStart, srcCount;
    bool mirror;
    int operator()(long long i) const {
        if (mirror) i = count - 1 - i;
        return srcStart + static_cast<int>((2 * i + 1) * srcCount / (2 * count));
    }
};

}  // namespace

BOOL PatBlt(HDC dst, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop) {
    Canvas c;
    const uint8_t code = raster::Rop3(rop);
    if (!ResolveCanvas(dst, c) || raster::UsesSource(code)) return FALSE;
    uint32_t pattern;
    if (!PatternOf(c, code, pattern)) return TRUE;
    IRect r = c.ToSurface(c.dc->state().mapping.ToDevice(x, y, x + width, y + height)).Intersect(c.clip);
    raster::Blit(c.WriteAll(), r, nullptr, 0, 0, pattern, code);
    c.Damage(r);
    return TRUE;
}

BOOL BitBlt(HDC dst, int16_t x, int16_t y, int16_t width, int16_t height, HDC src, int16_t srcX, int16_t srcY,
            DWORD rop) {
    const uint8_t code = raster::Rop3(rop);
    if (!raster::UsesSource(code)) return PatBlt(dst, x, y, width, height, rop);
    Canvas d, s;
    if (!ResolveCanvas(dst, d) || !ResolveCanvas(src, s)) return FALSE;
    IRect dr = d.ToSurface(d.dc->state().mapping.ToDevice(x, y, x + width, y + height));
    IRect sr = s.ToSurface(s.dc->state().mapping.ToDevice(srcX, srcY, srcX + width, srcY + height));
    // Mappings that scale one side differently would need stretching, which BitBlt does not do.
    if (dr.Width() != sr.Width() || dr.Height() != sr.Height()) return FALSE;
    uint32_t pattern;
    if (!PatternOf(d, code, pattern)) return TRUE;
    // Pixels that fall outside either side are dropped; the two stay aligned.
    const int dx = dr.left - sr.left, dy = dr.top - sr.top;
    IRect r = dr.Intersect(d.clip).Intersect(s.clip.Offset(dx, dy));
    if (r.Empty()) return TRUE;
    if (code == kSrcCopy && d.Memory() && s.Memory() && PixelGate::DeferCopy(d, r, s, r.left - dx, r.top - dy))
        return TRUE;
    if (code == kSrcCopy && dx == 0 && dy == 0 && r == s.Bounds() && !d.SameSurface(s) && s.Memory()) {
        // A whole memory bitmap copied again: only what changed since the last time.
        std::vector<IRect> copied;
        PixelGate::CopyWhole(d, s, copied);
        d.DamageAll(copied);
        return TRUE;
    }
    if (code == kSrcCopy && s.Memory() && !d.Memory() && PixelGate::CopyOut(d, r, s, r.left - dx, r.top - dy)) {
        d.Damage(r);
        return TRUE;
    }
    if (code == kSrcCopy && PixelGate::CopyOntoCleared(d, r, s, r.left - dx, r.top - dy)) {
        d.Damage(r);
        return TRUE;
    }
    const Surface& from = s.Read();
    raster::Blit(d.Write(r), r, &from, r.left - dx, r.top - dy, pattern, code);
    d.Damage(r);
    return TRUE;
}

int16_t StretchDIBits(HDC hdc, int16_t dstX, int16_t dstY, int16_t dstWidth, int16_t dstHeight, int16_t srcX,
                      int16_t srcY, int16_t srcWidth, int16_t srcHeight, const void* bits,
                      const BITMAPINFO* info, UINT usage, DWORD rop) {
    Canvas c;
    if (!ResolveCanvas(hdc, c) || !bits || !info) return 0;
    if (dstWidth == 0 || dstHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
    const uint8_t code = raster::Rop3(rop);
    uint32_t pattern;
    if (!PatternOf(c, code, pattern)) return static_cast<int16_t>(std::abs(srcHeight));
    const DcState& state = c.dc->state();
    DibFormat fmt;
    const std::shared_ptr<const DibImage> image =
        ConvertedDib(info, bits, usage, ObjectAs<PaletteObject>(state.palette), fmt);
    if (!image) return 0;

    // The source rectangle in the image's top-down rows: for a bottom-up DIB the source y
    // counts from the bottom row, so y h of a 2h-high DIB is its upper half as displayed.
    const int sw = std::abs(srcWidth), sh = std::abs(srcHeight);
    const int sLeft = std::min<int>(srcX, srcX + srcWidth);
    const int sLow = std::min<int>(srcY, srcY + srcHeight);
    const int sTop = fmt.topDown ? sLow : fmt.height - sLow - sh;

    // A negative size on one side only, or a mapping that flips, mirrors the picture.
    DevicePoint p0 = state.mapping.ToDevice(dstX, dstY);
    DevicePoint p1 = state.mapping.ToDevice(dstX + dstWidth, dstY + dstHeight);
    const bool mirrorX = (p1.x < p0.x) != (srcWidth < 0);
    const bool mirrorY = (p1.y < p0.y) != (srcHeight < 0);
    const IRect dr =
        c.ToSurface({std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)});
    const IRect clipped = dr.Intersect(c.clip);
    if (clipped.Empty()) return static_cast<int16_t>(sh);

    if (!mirrorX && !mirrorY && dr.Width() == sw && dr.Height() == sh) {
        const int offX = dr.left - sLeft, offY = dr.top - sTop;
        IRect r = clipped.Intersect(image->Bounds().Offset(offX, offY));
        if (r.Empty()) return static_cast<int16_t>(sh);
        if ((code == kSrcAnd || code == kSrcPaint) && c.Memory() && PixelGate::DeferDib(c, r, image, offX, offY, code))
            return static_cast<int16_t>(sh);
        image->KeepWhole();
        std::vector<uint32_t> line(image->Whole() ? 0 : static_cast<size_t>(image->Width()));
        Surface& pixels = c.Write(r);
        for (int y = r.top; y < r.bottom; ++y)
            raster::ApplyRow(code, pixels.Row(y) + r.left, image->Row(y - offY, line.data()) + (r.left - offX),
                             pattern, r.Width());
        c.Damage(r);
        return static_cast<int16_t>(sh);
    }

    Surface& pixels = c.Write(clipped);
    const NearestMap colOf{dr.Width(), sLeft, sw, mirrorX}, rowOf{dr.Height(), sTop, sh, mirrorY};
    std::vector<int> cols(static_cast<size_t>(clipped.Width()));
    for (int x = clipped.left; x < clipped.right; ++x)
        cols[static_cast<size_t>(x - clipped.left)] = colOf(x - dr.left);
    std::vector<uint32_t> line(cols.size());
    image->KeepWhole();
    std::vector<uint32_t> imageLine(image->Whole() ? 0 : static_cast<size_t>(image->Width()));
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        const int sy = rowOf(y - dr.top);
        if (sy < 0 || sy >= image->Height()) continue;
        const uint32_t* from = image->Row(sy, imageLine.data());
        // Columns outside the image are dropped; the rest form one run either way round.
        int first = -1, count = 0;
        for (int x = clipped.left; x < clipped.right; ++x) {
            const int sx = cols[static_cast<size_t>(x - clipped.left)];
            if (sx < 0 || sx >= image->Width()) continue;
            if (first < 0) first = x;
            line[static_cast<size_t>(count++)] = from[sx];
        }
        if (count) raster::ApplyRow(code, pixels.Row(y) + first, line.data(), pattern, count);
    }
    c.Damage(clipped);
    return static_cast<int16_t>(sh);
}
