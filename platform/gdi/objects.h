// The GDI object table: bitmaps, brushes, pens, fonts and palettes behind one range of
// 16-bit handles, with the stock objects that are never counted live and never deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/handle_table.h"
#include "platform/core/surface.h"
#include "platform/win16.h"

namespace plat::text {
class Font;
}

namespace plat::gdi {

enum class ObjectKind : uint8_t { Bitmap, Brush, Pen, Font, Palette };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    const ObjectKind kind;
    bool stock = false;
};

class Canvas;
class PixelGate;

// A memory bitmap. Its pixels are drawn on and read only through a Canvas, by way of the
// pixel gate.
class BitmapObject : public GdiObject {
public:
    static constexpr ObjectKind kKind = ObjectKind::Bitmap;
    BitmapObject() : GdiObject(kKind) {}
    // New pixels, before anything drew on them: w x h black, or a packed DIB converted.
    // False when they could not be had.
    bool MakeCleared(int w, int h);
    bool MakeFromDib(const BITMAPINFO* info, const void* bits);
    bool HasPixels() const { return surface_.Pixels() != nullptr; }

private:
    friend class PixelGate;
    friend bool ResolveCanvas(HDC hdc, Canvas& out);
    Surface surface_;
    bool cleared_ = false;  // all black, and nothing drawn on it since
};

struct BrushObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::Brush;
    BrushObject() : GdiObject(kKind) {}
    COLORREF color = 0;
    bool hollow = false;  // NULL_BRUSH: fills nothing
};

struct PenObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::Pen;
    PenObject() : GdiObject(kKind) {}
    int16_t style = PS_SOLID;
    int16_t width = 1;
    COLORREF color = 0;
};

struct FontObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::Font;
    FontObject() : GdiObject(kKind) {}
    std::shared_ptr<text::Font> font;
};

struct PaletteObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::Palette;
    PaletteObject() : GdiObject(kKind) {}
    std::vector<PALETTEENTRY> entries;
    // A number never given to another palette, and a count of changes to the entries, so
    // that caches keyed on a palette notice a new palette behind a reused handle.
    uint64_t serial = 0;
    uint32_t version = 0;
};

HandleTable<GdiObject>& Objects();

template <typename T>
T* ObjectAs(HGDIOBJ handle) {
    GdiObject* o = Objects().Get(handle);
    return o && o->kind == T::kKind ? static_cast<T*>(o) : nullptr;
}

// Adds an object made by this layer; stock objects are flagged before they are added.
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object);

// The handles of the stock objects, made on first use.
struct StockHandles {
    HBRUSH brushes[6] = {};  // WHITE_BRUSH .. NULL_BRUSH
    HPEN whitePen = 0, blackPen = 0, nullPen = 0;
    HPALETTE defaultPalette = 0;
    HBITMAP defaultBitmap = 0;  // the 1x1 bitmap every memory DC starts with
};
const StockHandles& Stock();

// The stock system font; 0 when no font could be made.
HFONT SystemFont();

// Removes every object that is not stock, and every icon (tests).
void ResetObjects();
void ResetIcons();

}  // namespace plat::gdi
