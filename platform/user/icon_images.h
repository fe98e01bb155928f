// Icon images the windowing layer hands to the GDI: decoded from the module's icon resources, or
// drawn in code for the system's own icons and cursors.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_internal.h"

namespace plat::user {

// An icon resource: a BITMAPINFOHEADER whose height counts both images, a colour table,
// the colour rows and then the 1-bit mask rows (1 = transparent), both bottom-up with rows
// padded to 4 bytes. False when the bytes do not hold a whole icon of 1, 4 or 8 bits.
bool DecodeIconResource(const uint8_t* data, uint32_t size, gdi::IconImage& out);

enum class SystemImage : uint8_t {
    Application,
    Hand,
    Question,
    Exclamation,
    Asterisk,
    ArrowCursor,
    IBeamCursor,
};
constexpr int kSystemImageSize = 32;

// A 32 by 32 image of the kind; transparent pixels are black in the colour image.
gdi::IconImage DrawSystemImage(SystemImage kind);

// Destroys the icons LoadIcon and LoadCursor made and forgets them.
void ResetIconCache();

}  // namespace plat::user
