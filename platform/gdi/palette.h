// Logical palettes and the palette device: on a true-colour screen realizing changes
// nothing; as a 256-entry palette device it maps logical entries into the system palette
// and reports how many system entries changed.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gdi/objects.h"

namespace plat::gdi {

// The 20 static colours of the system palette: the first ten and the last ten entries.
const std::array<PALETTEENTRY, 20>& StaticColors();

class SystemPalette {
public:
    SystemPalette() { Reset(); }
    void Reset();

    // Maps the palette's entries into the system palette and returns the number of system
    // entries whose colour changed. A foreground palette may take over every non-static
    // entry; a background one only uses entries no other palette holds.
    unsigned Realize(const PaletteObject& palette, bool background);

    uint32_t ColorAt(int index) const { return colors_[index]; }  // 0x00RRGGBB

private:
    std::array<uint32_t, 256> colors_{};
    std::array<uint64_t, 256> owner_{};  // palette serial; kStatic for the static entries
};

SystemPalette& TheSystemPalette();
bool IsPaletteDevice();

// The XRGB colour a palette index stands for; out-of-range indexes take entry 0.
inline uint32_t PaletteXrgb(const PaletteObject& palette, unsigned index) {
    if (palette.entries.empty()) return 0;
    const PALETTEENTRY& e = palette.entries[index < palette.entries.size() ? index : 0];
    return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
}

std::unique_ptr<PaletteObject> MakePaletteObject(const PALETTEENTRY* entries, size_t count);

void ResetPalettes();

}  // namespace plat::gdi
