// The drawing layer as tests and tools see it: live counts that prove a teardown released
// everything, a reset between runs, the palette device of the tests, and reading pixels back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/surface.h"
#include "platform/win16.h"

namespace plat::gdi {

// Live counts, for tests that prove teardown released everything.
size_t LiveObjectCount();  // bitmaps, brushes, pens, fonts, palettes (stock objects excluded)
size_t LiveDCCount();
size_t LiveIconCount();

// The palette device: a true-colour screen (realizing changes nothing and returns 0), or,
// for tests, a 256-entry system palette whose realization reports the entries it changed.
void SetPaletteDevice(bool paletteDevice);

// Deletes every DC, object and icon that is not stock, forgets converted DIBs and puts the
// palette device back to true colour. The window hooks stay registered (tests).
void ResetForTests();

// Reads a DC's pixel at device coordinates (tests and tools).
bool ReadPixel(HDC hdc, int x, int y, uint32_t& xrgb);
// The pixels of a DC's surface as they stand now, for reading (tools and benchmarks); read
// them again through this after any later drawing.
const Surface* SurfaceOfDC(HDC hdc);

}  // namespace plat::gdi
