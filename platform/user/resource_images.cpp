// LoadIcon, LoadCursor and LoadBitmap: the module's images made into GDI objects. Icons are
// decoded from their resources or, for the system's own, drawn in code, each made into a GDI
// icon once and handed out again on every later load; bitmaps become device bitmaps.
#include <cstring>
#include <map>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/resources.h"
#include "platform/user/icon_images.h"

namespace plat::user {
namespace {

using kernel::FindModuleResource;
using kernel::IsModuleInstance;

// A cached icon with the image the GDI held for it, so that a handle the GDI has since
// dropped, or reused after a reset of its own, is recognised as no longer ours.
struct CachedIcon {
    HICON handle = 0;
    const gdi::IconImage* image = nullptr;
    bool StillOurs() const { return handle && gdi::GetIconImage(handle) == image; }
};

struct IconCache {
    std::map<const ResourceData*, CachedIcon> module;
    std::map<SystemImage, CachedIcon> system;
    uint32_t moduleGeneration = 0;  // the module the icons were made from
};

IconCache& TheCache() {
    static IconCache cache;
    return cache;
}

IconCache& Cache() {
    IconCache& cache = TheCache();
    if (cache.moduleGeneration != kernel::ModuleGeneration()) {
        ResetIconCache();
        cache.moduleGeneration = kernel::ModuleGeneration();
    }
    return cache;
}

template <typename Key, typename Make>
HICON Cached(std::map<Key, CachedIcon>& cache, const Key& key, Make make) {
    auto it = cache.find(key);
    if (it != cache.end() && it->second.StillOurs()) return it->second.handle;
    HICON icon = make();
    if (icon)
        cache[key] = CachedIcon{icon, gdi::GetIconImage(icon)};
    else if (it != cache.end())
        cache.erase(it);
    return icon;
}

struct SystemName {
    bool cursor;
    uintptr_t id;
    SystemImage kind;
};
// The numbers behind IDI_APPLICATION..IDI_ASTERISK and IDC_ARROW, IDC_IBEAM (the macros are
// pointer casts, not constants). IDC_ARROW shares a number with IDI_APPLICATION, so the kind
// of load takes part in the lookup.
constexpr SystemName kSystemNames[] = {
    {false, 32512, SystemImage::Application}, {false, 32513, SystemImage::Hand},
    {false, 32514, SystemImage::Question},    {false, 32515, SystemImage::Exclamation},
    {false, 32516, SystemImage::Asterisk},    {true, 32512, SystemImage::ArrowCursor},
    {true, 32513, SystemImage::IBeamCursor},
};

// Where a packed DIB's pixels start and whether the resource holds all of them.
bool LocateDibBits(const ResourceData& r, BITMAPINFOHEADER& header, uint32_t& bitsOffset) {
    if (r.size < sizeof(BITMAPINFOHEADER)) return false;
    std::memcpy(&header, r.data, sizeof header);
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > r.size) return false;
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1 || header.biCompression != 0)
        return false;
    uint32_t bpp = header.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    uint64_t colors = header.biClrUsed ? header.biClrUsed : (bpp <= 8 ? 1u << bpp : 0u);
    uint64_t rows = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    uint64_t stride = (static_cast<uint64_t>(header.biWidth) * bpp + 31) / 32 * 4;
    uint64_t offset = header.biSize + colors * 4;
    if (offset + stride * rows > r.size) return false;
    bitsOffset = static_cast<uint32_t>(offset);
    return true;
}

HICON LoadSystemImage(LPCSTR name, bool cursor) {
    if (!IS_INTRESOURCE(name)) return 0;
    for (const SystemName& s : kSystemNames) {
        if (s.cursor != cursor || s.id != reinterpret_cast<uintptr_t>(name)) continue;
        return Cached(Cache().system, s.kind, [&] { return gdi::CreateIconObject(DrawSystemImage(s.kind)); });
    }
    return 0;
}

uint32_t ReadPaletteColor(const uint8_t* entry) {
    // RGBQUAD: blue, green, red, reserved.
    return (static_cast<uint32_t>(entry[2]) << 16) | (static_cast<uint32_t>(entry[1]) << 8) | entry[0];
}

}  // namespace

bool DecodeIconResource(const uint8_t* data, uint32_t size, gdi::IconImage& out) {
    if (!data || size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != 0) return false;
    if (h.biWidth <= 0 || h.biWidth > 256 || h.biHeight <= 0 || h.biHeight > 512 || h.biHeight % 2 != 0)
        return false;
    uint32_t bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8) return false;
    uint32_t width = static_cast<uint32_t>(h.biWidth);
    uint32_t height = static_cast<uint32_t>(h.biHeight) / 2;
    uint64_t colors = h.biClrUsed ? h.biClrUsed : 1u << bpp;
    if (colors > 256) return false;
    uint64_t colorStride = (width * bpp + 31) / 32 * 4;
    uint64_t maskStride = (width + 31) / 32 * 4;
    uint64_t paletteAt = h.biSize;
    uint64_t colorAt = paletteAt + colors * 4;
    uint64_t maskAt = colorAt + colorStride * height;
    if (maskAt + maskStride * height > size) return false;

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.color.assign(width * height, 0);
    out.mask.assign(width * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const uint8_t* colorRow = data + colorAt + colorStride * (height - 1 - y);
        const uint8_t* maskRow = data + maskAt + maskStride * (height - 1 - y);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t index;
            if (bpp == 8)
                index = colorRow[x];
            else if (bpp == 4)
                index = (x % 2 == 0) ? colorRow[x / 2] >> 4 : colorRow[x / 2] & 0x0F;
            else
                index = (colorRow[x / 8] >> (7 - x % 8)) & 1;
            out.color[y * width + x] = index < colors ? ReadPaletteColor(data + paletteAt + index * 4) : 0;
            out.mask[y * width + x] = (maskRow[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return true;
}

void ResetIconCache() {
    IconCache& cache = TheCache();
    for (auto& [resource, icon] : cache.module)
        if (icon.StillOurs()) gdi::DestroyIconObject(icon.handle);
    for (auto& [kind, icon] : cache.system)
        if (icon.StillOurs()) gdi::DestroyIconObject(icon.handle);
    cache.module.clear();
    cache.system.clear();
}

}  // namespace plat::user

using namespace plat::user;

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (instance == 0) return LoadSystemImage(name, false);
    if (!IsModuleInstance(instance)) return 0;
    const plat::ResourceData* resource = FindModuleResource(name, RT_ICON);
    if (!resource) return 0;
    return Cached(Cache().module, resource, [&]() -> HICON {
        plat::gdi::IconImage image;
        if (!DecodeIconResource(resource->data, resource->size, image)) return 0;
        return plat::gdi::CreateIconObject(std::move(image));
    });
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // The module has no cursors of its own; the system's two are icon objects of their shape.
    return instance == 0 ? LoadSystemImage(name, true) : 0;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    if (!plat::kernel::IsModuleInstance(instance)) return 0;
    const plat::ResourceData* resource = plat::kernel::FindModuleResource(name, RT_BITMAP);
    BITMAPINFOHEADER header;
    uint32_t bitsOffset = 0;
    if (!resource || !LocateDibBits(*resource, header, bitsOffset)) return 0;
    // The GDI reads the header as a record, so it gets an aligned copy when the
    // compiled-in bytes are not aligned for one.
    const uint8_t* data = resource->data;
    std::vector<uint32_t> aligned;
    if (reinterpret_cast<uintptr_t>(data) % alignof(BITMAPINFOHEADER) != 0) {
        aligned.resize((resource->size + 3) / 4);
        std::memcpy(aligned.data(), data, resource->size);
        data = reinterpret_cast<const uint8_t*>(aligned.data());
    }
    return plat::gdi::CreateBitmapFromDIB(reinterpret_cast<const BITMAPINFO*>(data), data + bitsOffset);
}
