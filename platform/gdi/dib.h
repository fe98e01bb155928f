// Device-independent bitmaps: reading their headers, turning their pixels into XRGB rows,
// and a small cache of converted DIBs so that drawing the same sheet again is a plain
// 32-bit loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi/palette.h"
#include "platform/core/surface.h"
#include "platform/win16.h"

namespace plat::gdi {

struct DibFormat {
    int width = 0, height = 0;  // height counts rows, always positive
    bool topDown = false;       // a negative biHeight: the first stored row is the top one
    int bitCount = 0;           // 1, 4, 8, 16 (5-5-5), 24 or 32
    int colorCount = 0;         // colour-table entries (bit counts up to 8)
    bool coreHeader = false;    // BITMAPCOREHEADER: RGB triples in the colour table
    size_t headerBytes = 0;     // header plus colour table, as the usage reads it
    size_t stride = 0;          // bytes per stored row (rows end on a 4-byte boundary)
};

// Reads the header; false for anything this layer cannot draw (compressed, odd sizes).
bool ParseDib(const BITMAPINFO* info, UINT usage, DibFormat& out);

// The colour of each pixel value: from the RGB colour table, or for DIB_PAL_COLORS from
// the palette entry that each 16-bit table value names.
void BuildColorLookup(const BITMAPINFO* info, const DibFormat& fmt, UINT usage, const PaletteObject* palette,
                      uint32_t lut[256]);

// Expands one stored row into XRGB pixels (raster_dib.cpp).
void ExpandDibRow(const uint8_t* src, int bitCount, int width, const uint32_t* lut, uint32_t* dst);

// The whole DIB as a top-down XRGB image.
bool ConvertDib(const BITMAPINFO* info, const void* bits, UINT usage, const PaletteObject* palette,
                Surface& out);

// The converted image of a DIB, from the cache when the same pixels were drawn before
// with the same header, colour table, usage and (for DIB_PAL_COLORS) palette contents.
// The pixels behind `bits` are taken to stay the same while they are cached, as loaded
// resources do. Null when the DIB cannot be drawn.
std::shared_ptr<const Surface> ConvertedDib(const BITMAPINFO* info, const void* bits, UINT usage,
                                           const PaletteObject* palette, DibFormat& fmt);

// Forgets every converted image (tests, and owners that rewrite pixels in place).
void ResetDibCache();
// How many conversions the cache has made since the last reset (tests, benchmarks).
size_t DibConversions();

}  // namespace plat::gdi
