// Device-independent bitmaps: reading their headers, turning their pixels into XRGB rows,
// and a small cache of DIB images so that drawing the same sheet again converts nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

// A DIB's pixels as drawing reads them, in top-down rows of XRGB. A DIB of up to 8 bits a
// pixel keeps its stored rows and their colour lookup, a quarter of its XRGB image or less
// (nothing at all for rows in the program's own read-only data, its compiled-in resources,
// which are read where they are): rows are expanded as they are read where few are read
// once (compiling a mask, settling a step), and the whole XRGB image is made only for
// drawing that reads the pixels over and over. Deeper DIBs are converted whole at once.
class DibImage {
public:
    // Null when the pixels cannot be had.
    static std::shared_ptr<DibImage> Make(const BITMAPINFO* info, const DibFormat& fmt, const void* bits,
                                          UINT usage, const PaletteObject* palette);

    int Width() const { return width_; }
    int Height() const { return height_; }
    IRect Bounds() const { return {0, 0, width_, height_}; }
    // Row y: from the whole image when it is made, else expanded into `line`, which holds
    // Width() pixels (and may be null when Whole()).
    const uint32_t* Row(int y, uint32_t* line) const;
    // For drawing that reads the pixels many times: the whole image is made and kept (when
    // memory allows; rows are expanded as before when it does not).
    void KeepWhole() const;
    bool Whole() const { return whole_.Pixels() != nullptr; }
    // What the image holds in memory.
    size_t Bytes() const;

private:
    // Stored row y (top-down) expanded into `line`.
    void Expand(int y, uint32_t* line) const;

    int width_ = 0, height_ = 0;
    DibFormat fmt_;
    const uint8_t* rows_ = nullptr;         // the rows as stored, until the whole image is made
    mutable std::vector<uint8_t> stored_;  // a copy of them, unless they are the program's own
    uint32_t lut_[256] = {};
    mutable Surface whole_;
};

// The image of a DIB, from the cache when the same pixels were drawn before with the same
// header, colour table, usage and (for DIB_PAL_COLORS) palette contents. The pixels behind
// `bits` are taken to stay the same while they are cached, as loaded resources do; the
// image holds its own copy of them. Null when the DIB cannot be drawn.
std::shared_ptr<const DibImage> ConvertedDib(const BITMAPINFO* info, const void* bits, UINT usage,
                                            const PaletteObject* palette, DibFormat& fmt);

// Forgets every converted image (tests, and owners that rewrite pixels in place).
void ResetDibCache();
// How many images the cache has made since the last reset (tests, benchmarks).
size_t DibConversions();
// How many of the cached images are made whole (tests).
size_t WholeDibImages();

}  // namespace plat::gdi
