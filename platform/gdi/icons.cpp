// Icons: colour images with a transparency mask in their own handle table, and DrawIcon,
// which ANDs the mask into the destination and then XORs the colour image over it.
#include "platform/core/handle_ranges.h"
#include "platform/core/handle_table.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"

namespace plat::gdi {
namespace {

// Every handle operation below goes through this one table, built on first use: creation admits
// only images whose arrays fit their size, and drawing looks them up again by handle.
HandleTable<IconImage>& Icons() {
    static HandleTable<IconImage> table(ranges::kIconBase, ranges::kIconCap);
    return table;
}

}  // namespace

HICON CreateIconObject(IconImage image) {
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // DrawIcon indexes both arrays without checking, so each must hold exactly width times height
    // entries; a negative size is refused here whatever the unsigned product came to.
    if (image.width <= 0 || image.height <= 0 || image.color.size() != pixels || image.mask.size() != pixels)
        return 0;
    return Icons().Add(std::make_unique<IconImage>(std::move(image)));
}

const IconImage* GetIconImage(HICON icon) { return Icons().Get(icon); }

void DestroyIconObject(HICON icon) { Icons().Remove(icon); }

size_t LiveIconCount() { return Icons().LiveCount(); }

void ResetIcons() { Icons().Clear(); }

}  // namespace plat::gdi

using namespace plat::gdi;

BOOL DrawIcon(HDC hdc, int16_t x, int16_t y, HICON icon) {
    const IconImage* image = GetIconImage(icon);
    Canvas c;
    if (!image || !ResolveCanvas(hdc, c)) return FALSE;
    DevicePoint p = c.dc->state().mapping.ToDevice(x, y);
    const int left = p.x + c.originX, top = p.y + c.originY;
    // Only r is clipped; left and top stay at the icon's own corner, so with left 10 and a clip
    // from 14, reading starts at column 4.
    plat::IRect r = plat::IRect{left, top, left + image->width, top + image->height}.Intersect(c.clip);
    plat::Surface& pixels = c.WriteAll();
    for (int sy = r.top; sy < r.bottom; ++sy) {
        uint32_t* row = pixels.Row(sy);
        const size_t base = static_cast<size_t>(sy - top) * static_cast<size_t>(image->width);
        for (int sx = r.left; sx < r.right; ++sx) {
            const size_t i = base + static_cast<size_t>(sx - left);
            const uint32_t keep = image->mask[i] ? 0x00FFFFFFu : 0u;
            // Under mask 1, black leaves the screen pixel and white inverts it (0x123456 becomes
            // 0xEDCBA9); under mask 0 the colour replaces it.
            row[sx] = (row[sx] & keep) ^ (image->color[i] & 0x00FFFFFFu);
        }
    }
    c.Damage(r);
    return TRUE;
}
