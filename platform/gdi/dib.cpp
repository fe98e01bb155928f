// DIB headers, colour lookups, whole-image conversion, DIB images and their cache,
// plus CreateBitmapFromDIB, which LoadBitmap uses to make device bitmaps.
#include "platform/gdi/dib.h"

#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace plat::gdi {
namespace {

constexpr long kMaxSide = 32767;
// Caps the area at 67,108,864 pixels, since two sides that each pass kMaxSide could still multiply
// to more than a billion. At 4 bytes a pixel, the largest accepted XRGB image takes 256 MB.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// Copies the bytes out rather than casting the pointer, so the address needs no particular
// alignment.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t ReadU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

// Writes `out` only on success; after a false return the caller's format is as it was.
bool ParseDib(const BITMAPINFO* info, UINT usage, DibFormat& out) {
    if (!info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
    const auto* raw = reinterpret_cast<const uint8_t*>(info);
    const uint32_t size = ReadU32(raw);
    DibFormat f;
    long width, height;
    int planes;
    // The first field of either header is its own size, which tells the two layouts apart. The
    // core header's sides are 16-bit and unsigned, so such a DIB cannot have a negative height and
    // is taken as bottom-up.
    if (size == sizeof(BITMAPCOREHEADER)) {
        f.coreHeader = true;
        width = ReadU16(raw + 4);
        height = ReadU16(raw + 6);
        planes = ReadU16(raw + 8);
        f.bitCount = ReadU16(raw + 10);
    } else if (size >= sizeof(BITMAPINFOHEADER)) {
        const BITMAPINFOHEADER& h = info->bmiHeader;
        if (h.biCompression != 0) return false;  // run-length and bit-field forms are not drawn
        width = h.biWidth;
        height = h.biHeight;
        planes = h.biPlanes;
        f.bitCount = h.biBitCount;
    } else {
        return false;
    }
    if (planes != 1) return false;
    switch (f.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    f.topDown = height < 0;
    // The sign must be taken off before the range checks below, which would otherwise refuse every
    // top-down DIB.
    if (f.topDown) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (static_cast<long long>(width) * height > kMaxPixels) return false;
    f.width = static_cast<int>(width);
    f.height = static_cast<int>(height);
    // Rounds the row's bits up to whole 32-bit words: 10 pixels at 4 bits are 40 bits, (40 + 31) /
    // 32 gives 2 words, so 8 bytes.
    f.stride = ((static_cast<size_t>(f.width) * f.bitCount + 31) / 32) * 4;

    if (f.bitCount <= 8) {
        int full = 1 << f.bitCount;
        uint32_t used = f.coreHeader ? 0 : info->bmiHeader.biClrUsed;
        // A count of zero, or one not below the full table, means the full table. At 8 bits a
        // biClrUsed of 16 gives 16 entries, while 0 or 300 gives 256. The cap keeps the count
        // within the 256 slots that BuildColorLookup fills.
        f.colorCount = used != 0 && used < static_cast<uint32_t>(full) ? static_cast<int>(used) : full;
    }
    size_t entryBytes = usage == DIB_PAL_COLORS ? 2 : (f.coreHeader ? 3 : 4);
    // For a 40-byte header with 16 colours this is 40 + 64 = 104 bytes with RGB entries, or 40 +
    // 32 = 72 with palette indexes. Above 8 bits colorCount is 0 and the header stands alone. The
    // cache compares and copies exactly this many bytes.
    f.headerBytes = size + static_cast<size_t>(f.colorCount) * entryBytes;
    out = f;
    return true;
}

void BuildColorLookup(const BITMAPINFO* info, const DibFormat& fmt, UINT usage, const PaletteObject* palette,
                      uint32_t lut[256]) {
    // The table begins where the header says it ends, so headers longer than BITMAPINFOHEADER work
    // too.
    const auto* table =
        reinterpret_cast<const uint8_t*>(info) + ReadU32(reinterpret_cast<const uint8_t*>(info));
    for (int i = 0; i < fmt.colorCount; ++i) {
        if (usage == DIB_PAL_COLORS) {
            // With no palette to look in, each entry becomes 0, which is black.
            lut[i] = palette ? PaletteXrgb(*palette, ReadU16(table + 2 * i)) : 0;
        } else {
            const uint8_t* e = table + i * (fmt.coreHeader ? 3 : 4);  // blue, green, red
            // Stored bytes 0x10, 0x20, 0x30 become 0x302010; the fourth byte of a 4-byte entry is
            // ignored.
            lut[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
        }
    }
    // Pixel values past the colour table take its first entry.
    for (int i = fmt.colorCount; i < 256; ++i) lut[i] = fmt.colorCount ? lut[0] : 0;
}

// Expects `fmt` to be what ParseDib made of this same header and usage, as it repeats none of
// those checks.
static bool ConvertWith(const BITMAPINFO* info, const DibFormat& fmt, const void* bits, UINT usage,
                        const PaletteObject* palette, Surface& out) {
    uint32_t lut[256];
    if (fmt.bitCount <= 8) BuildColorLookup(info, fmt, usage, palette, lut);
    out.Resize(fmt.width, fmt.height);
    if (!out.Pixels()) return false;
    const auto* rows = static_cast<const uint8_t*>(bits);
    for (int r = 0; r < fmt.height; ++r) {
        // Bottom-up rows are flipped here: with a height of 4, stored row 0 lands on y = 3.
        int y = fmt.topDown ? r : fmt.height - 1 - r;
        ExpandDibRow(rows + static_cast<size_t>(r) * fmt.stride, fmt.bitCount, fmt.width, lut, out.Row(y));
    }
    return true;
}

bool ConvertDib(const BITMAPINFO* info, const void* bits, UINT usage, const PaletteObject* palette,
                Surface& out) {
    DibFormat fmt;
    if (!bits || !ParseDib(info, usage, fmt)) return false;
    return ConvertWith(info, fmt, bits, usage, palette, out);
}

namespace {

// Whether [p, p + n) lies in a read-only segment of the program itself, where its
// compiled-in resources are: such bytes neither change nor go away while it runs. The
// program is the first object the dynamic linker reports; libraries may be unloaded.
bool InProgramReadOnlyData(const void* p, size_t n) {
    struct Query {
        uintptr_t lo, hi;
        bool inside;
    } q{reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(p) + n, false};
    // Returning 1 from the callback ends the walk after its first object, so libraries are not
    // looked at.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            Query& query = *static_cast<Query*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& h = info->dlpi_phdr[i];
                if (h.p_type != PT_LOAD || (h.p_flags & PF_W)) continue;
                const uintptr_t lo = info->dlpi_addr + h.p_vaddr;
                // The range must fit inside a single segment; one that runs across two counts as
                // outside, and its rows are simply copied.
                if (query.lo >= lo && query.hi <= lo + h.p_memsz) query.inside = true;
            }
            return 1;
        },
        &q);
    return q.inside;
}

}  // namespace

std::shared_ptr<DibImage> DibImage::Make(const BITMAPINFO* info, const DibFormat& fmt, const void* bits,
                                         UINT usage, const PaletteObject* palette) {
    auto image = std::make_shared<DibImage>();
    image->width_ = fmt.width;
    image->height_ = fmt.height;
    image->fmt_ = fmt;
    if (fmt.bitCount > 8) {
        if (!ConvertWith(info, fmt, bits, usage, palette, image->whole_)) return nullptr;
        return image;
    }
    BuildColorLookup(info, fmt, usage, palette, image->lut_);
    const auto* from = static_cast<const uint8_t*>(bits);
    const size_t bytes = fmt.stride * static_cast<size_t>(fmt.height);
    // Rows elsewhere may be freed or rewritten by their owner, so they are copied, and rows_ then
    // points into this object's own stored_. That buffer must stay unchanged for as long as rows_
    // is read.
    if (!InProgramReadOnlyData(from, bytes)) {
        image->stored_.assign(from, from + bytes);
        from = image->stored_.data();
    }
    image->rows_ = from;
    return image;
}

// Reads through rows_, so it may be called only until KeepWhole has given the stored rows back.
// Row keeps to this by looking for the whole image first.
void DibImage::Expand(int y, uint32_t* line) const {
    const int stored = fmt_.topDown ? y : height_ - 1 - y;
    ExpandDibRow(rows_ + static_cast<size_t>(stored) * fmt_.stride, fmt_.bitCount, width_, lut_, line);
}

const uint32_t* DibImage::Row(int y, uint32_t* line) const {
    if (whole_.Pixels()) return whole_.Row(y);
    Expand(y, line);
    return line;
}

// Calling it again does nothing. If the surface cannot be had, stored_ and rows_ are left alone
// and Row goes on expanding.
void DibImage::KeepWhole() const {
    if (whole_.Pixels()) return;
    whole_.Resize(width_, height_);
    if (!whole_.Pixels()) return;
    // Uses Expand and not Row, because whole_ already has pixels and Row would hand back its
    // unfilled rows. The loop must finish before the swap below frees the buffer that rows_ may
    // point into.
    for (int y = 0; y < height_; ++y) Expand(y, whole_.Row(y));
    // The stored rows are not read again; a copy of them goes back.
    std::vector<uint8_t>().swap(stored_);
}

// Rows read in place in the program's data count as nothing, so such an image reports 0 until it
// is made whole.
size_t DibImage::Bytes() const {
    return stored_.size() + static_cast<size_t>(whole_.Stride()) * static_cast<size_t>(whole_.Height()) * 4;
}

namespace {

class DibCache {
public:
    std::shared_ptr<const DibImage> Get(const BITMAPINFO* info, const void* bits, UINT usage,
                                        const PaletteObject* palette, const DibFormat& fmt) {
        const auto* header = reinterpret_cast<const uint8_t*>(info);
        // Only indexed pixels with palette usage depend on the palette. Others are keyed with 0
        // and 0, so a palette change does not make them convert again.
        const bool byPalette = usage == DIB_PAL_COLORS && fmt.bitCount <= 8;
        const uint64_t serial = byPalette && palette ? palette->serial : 0;
        const uint32_t version = byPalette && palette ? palette->version : 0;
        ++clock_;
        for (auto& e : entries_) {
            // Pixels are matched by address alone, not by content. The header sizes are compared
            // before memcmp so that it cannot read past the stored copy.
            if (e->bits == bits && e->usage == usage && e->paletteSerial == serial &&
                e->paletteVersion == version && e->header.size() == fmt.headerBytes &&
                std::memcmp(e->header.data(), header, fmt.headerBytes) == 0) {
                e->lastUse = clock_;
                return e->image;
            }
        }
        auto e = std::make_unique<Entry>();
        e->image = DibImage::Make(info, fmt, bits, usage, palette);
        // A failure is neither stored nor counted, so the next request for the same DIB tries
        // again.
        if (!e->image) return nullptr;
        ++conversions_;
        e->bits = bits;
        e->usage = usage;
        e->paletteSerial = serial;
        e->paletteVersion = version;
        // The header is copied because the caller may change its colour table in place; the next
        // lookup then differs and makes a new entry.
        e->header.assign(header, header + fmt.headerBytes);
        e->lastUse = clock_;
        entries_.push_back(std::move(e));
        Trim();
        return entries_.back()->image;
    }

    // Images still held by pending drawing survive this through their shared pointers.
    void Clear() {
        entries_.clear();
        conversions_ = 0;
    }
    size_t conversions() const { return conversions_; }
    size_t whole() const {
        return static_cast<size_t>(
            std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->image->Whole(); }));
    }

private:
    struct Entry {
        const void* bits = nullptr;
        UINT usage = 0;
        uint64_t paletteSerial = 0;
        uint32_t paletteVersion = 0;
        std::vector<uint8_t> header;
        // Shared with drawing that is still pending, which may outlive the entry.
        std::shared_ptr<DibImage> image;
        uint64_t lastUse = 0;
    };
    // A handful of sheets at a time; large images are let go first by age.
    static constexpr size_t kMaxEntries = 8;
    static constexpr size_t kMaxBytes = 64u << 20;

    // Images grow when they are made whole, so their sizes are summed afresh.
    size_t Bytes() const {
        size_t sum = 0;
        for (const auto& e : entries_) sum += e->image->Bytes();
        return sum;
    }

    // Drops the least recently used entries, but never the newest one.
    void Trim() {
        // Sizes are summed again on each pass. A lone image above kMaxBytes stays, since Get
        // returns the last entry right after trimming.
        while (entries_.size() > 1 && (entries_.size() > kMaxEntries || Bytes() > kMaxBytes)) {
            size_t oldest = 0;
            // Stops one short of the end to spare the newest entry. With nine entries, indexes 0
            // to 7 compete and 8 is left out.
            for (size_t i = 1; i + 1 < entries_.size(); ++i)
                if (entries_[i]->lastUse < entries_[oldest]->lastUse) oldest = i;
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(oldest));
        }
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t clock_ = 0;
    size_t conversions_ = 0;
};

DibCache& Cache() {
    static DibCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const DibImage> ConvertedDib(const BITMAPINFO* info, const void* bits, UINT usage,
                                            const PaletteObject* palette, DibFormat& fmt) {
    if (!bits || !ParseDib(info, usage, fmt)) return nullptr;
    return Cache().Get(info, bits, usage, palette, fmt);
}

void ResetDibCache() { Cache().Clear(); }
size_t DibConversions() { return Cache().conversions(); }
size_t WholeDibImages() { return Cache().whole(); }

// Returns 0 when the DIB cannot be converted, and the half-made object is freed on the way out;
// otherwise AddObject takes ownership.
HBITMAP CreateBitmapFromDIB(const BITMAPINFO* info, const void* bits) {
    auto bitmap = std::make_unique<BitmapObject>();
    if (!bitmap->MakeFromDib(info, bits)) return 0;
    return AddObject(std::move(bitmap));
}

// Colours are read as RGB with no palette, so a table of palette indexes would be misread here.
bool BitmapObject::MakeFromDib(const BITMAPINFO* info, const void* bits) {
    return ConvertDib(info, bits, DIB_RGB_COLORS, nullptr, surface_);
}

}  // namespace plat::gdi
