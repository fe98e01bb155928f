// The GDI object table and the object calls: stock objects, brushes, pens, font objects,
// DeleteObject, and the live count that tests use to prove teardown released everything.
#include "platform/gdi/objects.h"

#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/pixel_gate.h"

namespace plat::text {
// The text layer's stock system font, made once through AddFontObject.
HFONT SystemFontObject();
}  // namespace plat::text

namespace plat::gdi {

HandleTable<GdiObject>& Objects() {
    static HandleTable<GdiObject> table(ranges::kGdiBase, ranges::kGdiCap);
    return table;
}

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) { return Objects().Add(std::move(object)); }

namespace {

HGDIOBJ AddStock(std::unique_ptr<GdiObject> object) {
    object->stock = true;
    return AddObject(std::move(object));
}

HBRUSH StockBrush(COLORREF color, bool hollow) {
    auto b = std::make_unique<BrushObject>();
    b->color = color;
    b->hollow = hollow;
    return AddStock(std::move(b));
}

HPEN StockPen(int16_t style, COLORREF color) {
    auto p = std::make_unique<PenObject>();
    p->style = style;
    p->color = color;
    return AddStock(std::move(p));
}

}  // namespace

const StockHandles& Stock() {
    static const StockHandles stock = [] {
        StockHandles s;
        s.brushes[WHITE_BRUSH] = StockBrush(RGB(255, 255, 255), false);
        s.brushes[LTGRAY_BRUSH] = StockBrush(RGB(192, 192, 192), false);
        s.brushes[GRAY_BRUSH] = StockBrush(RGB(128, 128, 128), false);
        s.brushes[DKGRAY_BRUSH] = StockBrush(RGB(64, 64, 64), false);
        s.brushes[BLACK_BRUSH] = StockBrush(RGB(0, 0, 0), false);
        s.brushes[NULL_BRUSH] = StockBrush(0, true);
        s.whitePen = StockPen(PS_SOLID, RGB(255, 255, 255));
        s.blackPen = StockPen(PS_SOLID, RGB(0, 0, 0));
        s.nullPen = StockPen(PS_NULL, 0);
        s.defaultPalette = AddStock(MakePaletteObject(StaticColors().data(), StaticColors().size()));
        auto bitmap = std::make_unique<BitmapObject>();
        bitmap->MakeCleared(1, 1);
        s.defaultBitmap = AddStock(std::move(bitmap));
        return s;
    }();
    return stock;
}

HFONT SystemFont() {
    // The text layer makes its system font through AddFontObject like any other font, so
    // it is marked stock here the first time anyone asks for it. Only on first use: making
    // it loads the font configuration and a font file, which a program drawing no text
    // should not carry. Nothing else makes it, so it is never in the table unmarked.
    static HFONT font = 0;
    if (!font) {
        HFONT h = text::SystemFontObject();
        if (auto* f = ObjectAs<FontObject>(h)) {
            f->stock = true;
            font = h;
        }
    }
    return font;
}

void ResetObjects() {
    Stock();
    std::vector<HGDIOBJ> doomed;
    Objects().ForEach([&](uint16_t h, const GdiObject& o) {
        if (!o.stock) doomed.push_back(h);
    });
    for (HGDIOBJ h : doomed) Objects().Remove(h);
}

size_t LiveObjectCount() {
    Stock();
    size_t live = 0;
    Objects().ForEach([&](uint16_t, const GdiObject& o) { live += o.stock ? 0 : 1; });
    return live;
}

HFONT AddFontObject(std::shared_ptr<text::Font> font) {
    if (!font) return 0;
    auto f = std::make_unique<FontObject>();
    f->font = std::move(font);
    return AddObject(std::move(f));
}

std::shared_ptr<text::Font> FontOf(HFONT font) {
    const FontObject* f = ObjectAs<FontObject>(font);
    return f ? f->font : nullptr;
}

HBRUSH CreateStockBrush(COLORREF color) { return StockBrush(color & 0x00FFFFFF, false); }

bool BitmapObject::MakeCleared(int w, int h) {
    surface_.ResizeCleared(w, h);
    cleared_ = true;
    return HasPixels();
}

void ResetForTests() {
    PixelGate::Reset();
    ResetDeviceContexts();
    ResetObjects();
    ResetIcons();
    ResetPalettes();
    ResetDibCache();
}

}  // namespace plat::gdi

using namespace plat::gdi;

HGDIOBJ GetStockObject(int16_t index) {
    const StockHandles& s = Stock();
    switch (index) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH:
            return s.brushes[index];
        case WHITE_PEN:
            return s.whitePen;
        case BLACK_PEN:
            return s.blackPen;
        case NULL_PEN:
            return s.nullPen;
        case SYSTEM_FONT:
            return SystemFont();
        case DEFAULT_PALETTE:
            return s.defaultPalette;
        default:
            return 0;
    }
}

HBRUSH CreateSolidBrush(COLORREF color) {
    if (plat::ShouldFail(plat::Fault::CreateBrush)) return 0;
    auto b = std::make_unique<BrushObject>();
    b->color = color & 0x00FFFFFF;
    return AddObject(std::move(b));
}

HPEN CreatePen(int16_t style, int16_t width, COLORREF color) {
    if (style != PS_SOLID && style != PS_DOT && style != PS_NULL) return 0;
    auto p = std::make_unique<PenObject>();
    p->style = style;
    p->width = width < 1 ? 1 : width;  // width 0 means one pixel
    p->color = color & 0x00FFFFFF;
    return AddObject(std::move(p));
}

BOOL DeleteObject(HGDIOBJ obj) {
    GdiObject* o = Objects().Get(obj);
    if (!o) return FALSE;
    if (o->kind == ObjectKind::Font) SystemFont();
    if (o->stock) return TRUE;
    // An object that a DC still refers to stays, as a bitmap selected into a DC does on the
    // classic platform; deleting it would leave the DC drawing with a dead handle.
    if (ObjectInUse(obj)) return FALSE;
    if (o->kind == ObjectKind::Bitmap) PixelGate::Forget(*static_cast<BitmapObject*>(o));
    Objects().Remove(obj);
    return TRUE;
}
