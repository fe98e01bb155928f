// Device contexts: memory DCs over a selected bitmap and window DCs resolved through the
// window layer's hooks, their saved states, object selection, mapping modes, and the
// entry points the text layer draws through.
#include "platform/gdi/device_context.h"

#include <algorithm>

#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/core/handle_table.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/pixel_gate.h"

namespace plat::gdi {
namespace {

// Built on first use, so that no other static initialiser can reach the table before it exists.
// The table owns the contexts, which the rest of the file finds by handle through Dc.
HandleTable<DeviceContext>& Dcs() {
    static HandleTable<DeviceContext> table(ranges::kDcBase, ranges::kDcCap);
    return table;
}

WindowHooks& Hooks() {
    static WindowHooks hooks;
    return hooks;
}

// Also keeps every level SaveDC returns well inside its int16_t result.
constexpr size_t kMaxSavedStates = 1024;
// Bitmaps above this many bytes are refused rather than half made.
constexpr size_t kMaxBitmapBytes = size_t{1} << 30;

// v * num / den rounded to the nearest integer, halves away from zero.
int ScaleRounded(int v, int num, int den) {
    // The product is taken in 64 bits, since two ints multiplied can overflow 32. The sign is then
    // moved onto the numerator, so that the rounding below has a positive divisor. `den` must not
    // be zero; the extent setters refuse a zero for this.
    long long p = static_cast<long long>(v) * num, q = den;
    if (q < 0) {
        p = -p;
        q = -q;
    }
    // Division truncates towards zero, so the negative case is rounded as a positive one and
    // negated: 3 * 1 / 2 gives (3 + 1) / 2 = 2, and -3 * 1 / 2 gives -2.
    return static_cast<int>(p >= 0 ? (p + q / 2) / q : -((-p + q / 2) / q));
}

DWORD PackPoint(int x, int y) {
    // Each coordinate keeps its low 16 bits, x in the low word and y in the high one, as callers
    // of the origin and extent setters expect.
    return static_cast<DWORD>(MAKELONG(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

}  // namespace

DevicePoint Mapping::ToDevice(int x, int y) const {
    // Outside MM_ANISOTROPIC the extents are not read at all: the mapping is a plain shift.
    if (mode != MM_ANISOTROPIC) return {x - windowOrgX + viewportOrgX, y - windowOrgY + viewportOrgY};
    // The window origin comes off before scaling and the viewport origin goes on after it. With x
    // = 10, window origin 0, extents 3 over 4 and viewport origin 5: 30 / 4 rounds to 8, and the
    // result is 13.
    return {ScaleRounded(x - windowOrgX, viewportExtX, windowExtX) + viewportOrgX,
            ScaleRounded(y - windowOrgY, viewportExtY, windowExtY) + viewportOrgY};
}

IRect Mapping::ToDevice(int left, int top, int right, int bottom) const {
    DevicePoint a = ToDevice(left, top), b = ToDevice(right, bottom);
    // Extents of opposite sign mirror an axis, which swaps the mapped corners; sorting them keeps
    // the rectangle from coming out inverted and so empty.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

DeviceContext::DeviceContext(Kind kind, HWND hwnd, bool clientArea)
    : kind_(kind), hwnd_(hwnd), clientArea_(clientArea) {
    const StockHandles& s = Stock();
    // A window DC holds no bitmap: its surface comes from the resolve hook each time it is used.
    state_.bitmap = kind == Kind::Memory ? s.defaultBitmap : 0;
    state_.brush = s.brushes[WHITE_BRUSH];
    state_.pen = s.blackPen;
    state_.palette = s.defaultPalette;
}

int DeviceContext::Save() {
    if (saved_.size() >= kMaxSavedStates) return 0;
    saved_.push_back(state_);
    // The depth after the push is the saved state's level, so levels count from 1 and 0 is free to
    // mean failure.
    return static_cast<int>(saved_.size());
}

bool DeviceContext::Restore(int level) {
    const int depth = static_cast<int>(saved_.size());
    // A negative level counts back from the newest: with three saved states, -1 gives 3 + 1 - 1 =
    // 3 and -3 gives 1, while -4 gives 0 and is refused.
    const int target = level < 0 ? depth + 1 + level : level;
    if (level == 0 || target < 1 || target > depth) return false;
    state_ = saved_[target - 1];
    // The restored level goes too, along with those above it: restoring level 2 of 3 leaves just
    // level 1.
    saved_.resize(target - 1);
    return true;
}

bool DeviceContext::Refers(HGDIOBJ object) const {
    auto refers = [object](const DcState& s) {
        return s.bitmap == object || s.brush == object || s.pen == object || s.palette == object ||
               s.text.font == object;
    };
    // Saved states count as uses, because Restore can bring any of their handles back into the
    // current state.
    return refers(state_) || std::any_of(saved_.begin(), saved_.end(), refers);
}

DeviceContext* Dc(HDC hdc) { return Dcs().Get(hdc); }

bool ObjectInUse(HGDIOBJ object, HDC except) {
    bool used = false;
    Dcs().ForEach([&](uint16_t h, const DeviceContext& dc) {
        if (h != except && dc.Refers(object)) used = true;
    });
    return used;
}

// Finds the surface, origin and clip afresh on each call. `out` is written on success alone, and
// success does not mean there is anything to draw on: the clip may be empty.
bool ResolveCanvas(HDC hdc, Canvas& out) {
    DeviceContext* dc = Dc(hdc);
    if (!dc) return false;
    Canvas c;
    c.hdc = hdc;
    c.dc = dc;
    if (dc->kind() == DeviceContext::Kind::Memory) {
        BitmapObject* bitmap = ObjectAs<BitmapObject>(dc->state().bitmap);
        if (!bitmap || !bitmap->HasPixels()) return false;
        c.surface_ = &bitmap->surface_;
        c.bitmap_ = bitmap;
        c.clip = c.surface_->Bounds();
    } else {
        WindowTarget t;
        if (!Hooks().resolve || !Hooks().resolve(dc->hwnd(), dc->clientArea(), t) || !t.surface) return false;
        c.surface_ = t.surface;
        c.originX = t.originX;
        c.originY = t.originY;
        c.clip = t.clip.Intersect(c.surface_->Bounds());
    }
    // The DC's own clip is in device coordinates, so it is shifted by the origin before it meets
    // the surface clip.
    if (dc->state().clip) c.clip = c.clip.Intersect(dc->state().clip->Offset(c.originX, c.originY));
    out = c;
    return true;
}

// Reports drawn pixels to the window layer, cut to the clip. Memory DCs have no window to tell.
void Canvas::Damage(const IRect& surfaceRect) const {
    if (dc->kind() != DeviceContext::Kind::Window || !Hooks().damaged) return;
    IRect r = surfaceRect.Intersect(clip);
    if (!r.Empty()) Hooks().damaged(dc->hwnd(), r);
}

void Canvas::DamageAll(const std::vector<IRect>& rects) const {
    if (dc->kind() != DeviceContext::Kind::Window || !Hooks().damaged) return;
    if (!Hooks().damagedMany) {
        for (const IRect& r : rects) Damage(r);
        return;
    }
    // Kept between calls to reuse its storage, so the pointer given to the hook holds good just
    // for that call.
    static std::vector<IRect> clipped;
    clipped.clear();
    for (const IRect& r : rects)
        if (const IRect c = r.Intersect(clip); !c.Empty()) clipped.push_back(c);
    if (!clipped.empty()) Hooks().damagedMany(dc->hwnd(), clipped.data(), static_cast<int>(clipped.size()));
}

std::optional<uint32_t> BrushPixel(HBRUSH brush) {
    const BrushObject* b = ObjectAs<BrushObject>(brush);
    if (!b || b->hollow) return std::nullopt;
    return ColorToPixel(b->color);
}

std::optional<PenInfo> PenOf(const DcState& state) {
    const PenObject* p = ObjectAs<PenObject>(state.pen);
    if (!p || p->style == PS_NULL) return std::nullopt;
    // A pen of width 0 still draws one pixel wide.
    return PenInfo{ColorToPixel(p->color), std::max<int>(1, p->width), p->style == PS_DOT};
}

void ResetDeviceContexts() { Dcs().Clear(); }

// Replaces all the hooks at once and hands back the old set, so that a caller can put it back
// later.
WindowHooks SetWindowHooks(const WindowHooks& hooks) {
    WindowHooks previous = Hooks();
    Hooks() = hooks;
    return previous;
}

HDC CreateWindowDC(HWND hwnd, bool clientArea) {
    return Dcs().Add(std::make_unique<DeviceContext>(DeviceContext::Kind::Window, hwnd, clientArea));
}

void SetWindowDCClip(HDC hdc, const IRect& clipInDevice) {
    if (DeviceContext* dc = Dc(hdc)) dc->state().clip = clipInDevice;
}

HWND WindowOfDC(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    return dc && dc->kind() == DeviceContext::Kind::Window ? dc->hwnd() : 0;
}

size_t LiveDCCount() { return Dcs().LiveCount(); }

bool BeginDraw(HDC hdc, DrawTarget& out) {
    Canvas c;
    if (!ResolveCanvas(hdc, c)) return false;
    // Text positions are logical: fold the origins in so that they add straight on.
    DevicePoint o = c.dc->state().mapping.ToDevice(0, 0);
    // The caller writes to the surface directly, so nothing is reported as damaged until it calls
    // EndDraw with the rectangle it touched, in surface coordinates.
    out.surface = &c.WriteAll();
    out.originX = c.originX + o.x;
    out.originY = c.originY + o.y;
    out.clip = c.clip;
    return true;
}

void EndDraw(HDC hdc, const IRect& surfaceRectTouched) {
    Canvas c;
    if (ResolveCanvas(hdc, c)) c.Damage(surfaceRectTouched);
}

TextState* GetTextState(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    // Points into the DC's current state, so changes made through it are saved and restored by
    // SaveDC and RestoreDC.
    return dc ? &dc->state().text : nullptr;
}

bool ReadPixel(HDC hdc, int x, int y, uint32_t& xrgb) {
    Canvas c;
    if (!ResolveCanvas(hdc, c)) return false;
    // The point is in device coordinates: the mapping mode and its origins are not applied.
    x += c.originX;
    y += c.originY;
    if (!c.clip.Contains(x, y)) return false;
    xrgb = c.Read().At(x, y);
    return true;
}

void SurfaceReplaced(const Surface* surface) { PixelGate::Replaced(surface); }

const Surface* SurfaceOfDC(HDC hdc) {
    Canvas c;
    return ResolveCanvas(hdc, c) ? &c.Read() : nullptr;
}

}  // namespace plat::gdi

using namespace plat::gdi;

HDC CreateCompatibleDC(HDC hdc) {
    // Zero is accepted, but a handle that names no live DC is refused. Nothing else is taken from
    // `hdc`.
    if (hdc && !Dc(hdc)) return 0;
    if (plat::ShouldFail(plat::Fault::CreateDC)) return 0;
    return Dcs().Add(std::make_unique<DeviceContext>(DeviceContext::Kind::Memory, 0, false));
}

BOOL DeleteDC(HDC hdc) { return Dcs().Remove(hdc) ? TRUE : FALSE; }

int16_t SaveDC(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    return dc ? static_cast<int16_t>(dc->Save()) : 0;
}

BOOL RestoreDC(HDC hdc, int16_t saved) {
    DeviceContext* dc = Dc(hdc);
    return dc && dc->Restore(saved) ? TRUE : FALSE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int16_t width, int16_t height) {
    if ((hdc && !Dc(hdc)) || width < 0 || height < 0) return 0;
    if (plat::ShouldFail(plat::Fault::CreateBitmap)) return 0;
    // Every bitmap has the screen's format, 32-bit XRGB; a zero size gives one pixel.
    const int w = std::max<int>(width, 1), h = std::max<int>(height, 1);
    // The size is judged with 15 spare pixels a row: 20000 by 20000 counts as 20015 * 20000 * 4 =
    // 1,601,200,000 bytes, over the limit of 1,073,741,824.
    if (static_cast<size_t>(w + 15) * static_cast<size_t>(h) * 4 > kMaxBitmapBytes) return 0;
    auto bitmap = std::make_unique<BitmapObject>();
    if (!bitmap->MakeCleared(w, h)) return 0;
    PixelGate::Forget(*bitmap);  // it may sit where a freed surface was
    return AddObject(std::move(bitmap));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    DeviceContext* dc = Dc(hdc);
    GdiObject* o = plat::gdi::Objects().Get(obj);
    if (!dc || !o) return 0;
    DcState& s = dc->state();
    HGDIOBJ previous = 0;
    switch (o->kind) {
        case ObjectKind::Bitmap:
            // A bitmap lives in one memory DC at a time; the shared 1x1 default is stock.
            if (dc->kind() != DeviceContext::Kind::Memory) return 0;
            // This DC is left out of the search, so selecting the bitmap it already holds
            // succeeds. A bitmap found just in another DC's saved states is still refused.
            if (!o->stock && ObjectInUse(obj, hdc)) return 0;
            previous = s.bitmap;
            s.bitmap = obj;
            break;
        case ObjectKind::Brush:
            previous = s.brush;
            s.brush = obj;
            break;
        case ObjectKind::Pen:
            previous = s.pen;
            s.pen = obj;
            break;
        case ObjectKind::Font:
            // A font of zero stands for the system font; its real handle is returned, so that the
            // caller can select it back and does not read zero as failure.
            previous = s.text.font ? s.text.font : SystemFont();
            s.text.font = obj;
            break;
        case ObjectKind::Palette:
            return 0;  // palettes go through SelectPalette
    }
    return previous;
}

int16_t SetMapMode(HDC hdc, int16_t mode) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
    Mapping& m = dc->state().mapping;
    int16_t previous = m.mode;
    m.mode = mode;
    // Puts the extents back to 1:1 but leaves both origins as they are.
    if (mode == MM_TEXT) m.windowExtX = m.windowExtY = m.viewportExtX = m.viewportExtY = 1;
    return previous;
}

DWORD SetViewportOrg(HDC hdc, int16_t x, int16_t y) {
    DeviceContext* dc = Dc(hdc);
    if (!dc) return 0;
    Mapping& m = dc->state().mapping;
    DWORD previous = PackPoint(m.viewportOrgX, m.viewportOrgY);
    m.viewportOrgX = x;
    m.viewportOrgY = y;
    return previous;
}

DWORD SetWindowOrg(HDC hdc, int16_t x, int16_t y) {
    DeviceContext* dc = Dc(hdc);
    if (!dc) return 0;
    Mapping& m = dc->state().mapping;
    DWORD previous = PackPoint(m.windowOrgX, m.windowOrgY);
    // The window origin is subtracted in ToDevice, so raising it moves drawing left and up, the
    // opposite of the viewport origin.
    m.windowOrgX = x;
    m.windowOrgY = y;
    return previous;
}

// Extents mean something only in MM_ANISOTROPIC; elsewhere they stay 1:1, and a zero
// extent is refused because it would divide by zero.
DWORD SetViewportExt(HDC hdc, int16_t x, int16_t y) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || x == 0 || y == 0) return 0;
    Mapping& m = dc->state().mapping;
    DWORD previous = PackPoint(m.viewportExtX, m.viewportExtY);
    // The mode must be set first: in MM_TEXT the call changes nothing, yet still returns the
    // current extents.
    if (m.mode == MM_ANISOTROPIC) {
        m.viewportExtX = x;
        m.viewportExtY = y;
    }
    return previous;
}

DWORD SetWindowExt(HDC hdc, int16_t x, int16_t y) {
    DeviceContext* dc = Dc(hdc);
    // The window extents are the divisors in ToDevice, so a zero must never reach the mapping.
    if (!dc || x == 0 || y == 0) return 0;
    Mapping& m = dc->state().mapping;
    DWORD previous = PackPoint(m.windowExtX, m.windowExtY);
    if (m.mode == MM_ANISOTROPIC) {
        m.windowExtX = x;
        m.windowExtY = y;
    }
    return previous;
}
