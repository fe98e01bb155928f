// Logical palettes, the system palette of the palette device, and the palette calls.
#include "platform/gdi/palette.h"

#include <vector>

#include "platform/core/faults.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_internal.h"

namespace plat::gdi {
namespace {

constexpr uint64_t kStatic = ~uint64_t{0};
constexpr uint64_t kFree = 0;
constexpr size_t kMaxEntries = 1024;

uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

struct DeviceMode {
    bool paletteDevice = false;
};
DeviceMode& Mode() {
    static DeviceMode mode;
    return mode;
}

uint32_t Rgb(const PALETTEENTRY& e) {
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
}

}  // namespace

const std::array<PALETTEENTRY, 20>& StaticColors() {
    static const std::array<PALETTEENTRY, 20> colors = {{
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
        {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
        {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
        {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
        {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    }};
    return colors;
}

void SystemPalette::Reset() {
    colors_.fill(0);
    owner_.fill(kFree);
    for (int i = 0; i < 10; ++i) {
        colors_[i] = Rgb(StaticColors()[i]);
        colors_[246 + i] = Rgb(StaticColors()[10 + i]);
        owner_[i] = owner_[246 + i] = kStatic;
    }
}

unsigned SystemPalette::Realize(const PaletteObject& palette, bool background) {
    const uint64_t me = palette.serial;
    // The foreground palette takes over every entry that is not static; the entries it
    // finds still holding its colours keep them, so realizing it again changes nothing.
    if (!background)
        for (auto& o : owner_)
            if (o != kStatic) o = kFree;
    auto usable = [&](int i) {
        return owner_[i] == kStatic || owner_[i] == me || (background && owner_[i] != kFree);
    };
    // First every colour the system palette already shows, so that a colour still to be
    // placed never takes an entry that a later one of ours would have found unchanged.
    std::vector<bool> placed(palette.entries.size(), false);
    for (size_t k = 0; k < palette.entries.size(); ++k) {
        const uint32_t c = Rgb(palette.entries[k]);
        for (int i = 0; i < 256 && !placed[k]; ++i) placed[k] = colors_[i] == c && usable(i);
        for (int i = 0; i < 256 && !placed[k]; ++i) {
            if (owner_[i] != kFree || colors_[i] != c) continue;
            owner_[i] = me;
            placed[k] = true;
        }
    }
    unsigned changed = 0;
    int next = 0;
    for (size_t k = 0; k < palette.entries.size(); ++k) {
        if (placed[k]) continue;
        const uint32_t c = Rgb(palette.entries[k]);
        bool found = false;  // an earlier entry of this pass may have brought the colour
        for (int i = 0; i < 256 && !found; ++i) found = owner_[i] == me && colors_[i] == c;
        if (found) continue;
        while (next < 256 && owner_[next] != kFree) ++next;
        if (next == 256) continue;  // full: the entry maps to the nearest colour, no change
        colors_[next] = c;
        owner_[next] = me;
        ++changed;
    }
    return changed;
}

SystemPalette& TheSystemPalette() {
    static SystemPalette palette;
    return palette;
}

bool IsPaletteDevice() { return Mode().paletteDevice; }

void SetPaletteDevice(bool paletteDevice) {
    Mode().paletteDevice = paletteDevice;
    TheSystemPalette().Reset();
}

std::unique_ptr<PaletteObject> MakePaletteObject(const PALETTEENTRY* entries, size_t count) {
    auto p = std::make_unique<PaletteObject>();
    p->entries.assign(entries, entries + count);
    p->serial = NextSerial();
    return p;
}

void ResetPalettes() { SetPaletteDevice(false); }

}  // namespace plat::gdi

using namespace plat::gdi;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300) return 0;
    if (palette->palNumEntries == 0 || palette->palNumEntries > kMaxEntries) return 0;
    if (plat::ShouldFail(plat::Fault::CreatePalette)) return 0;
    return AddObject(MakePaletteObject(palette->palPalEntry, palette->palNumEntries));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !ObjectAs<PaletteObject>(palette)) return 0;
    HPALETTE previous = dc->state().palette;
    dc->state().palette = palette;
    dc->state().paletteBackground = background != FALSE;
    return previous;
}

UINT RealizePalette(HDC hdc) {
    DeviceContext* dc = Dc(hdc);
    if (!dc || !IsPaletteDevice()) return 0;
    const PaletteObject* p = ObjectAs<PaletteObject>(dc->state().palette);
    if (!p) return 0;
    return static_cast<UINT>(TheSystemPalette().Realize(*p, dc->state().paletteBackground));
}
