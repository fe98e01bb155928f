// The bitmap and icon resources as bytes. They are drawn at build time by
// resources/gen/make_resources.cpp, which writes their definitions into the build tree.
#pragma once

namespace marivelle_res {

// A sprite sheet: 40-byte information header, 256-entry colour table, 280 x 150 pixels of
// 8 bits, bottom row first.
inline constexpr unsigned int kSheetBytes = 40 + 256 * 4 + 280 * 150;

// The icon: information header of a 32 x 64 (colour and mask) 4-bit bitmap, 16-entry colour
// table, the colour bits, then the mask bits, both bottom row first.
inline constexpr unsigned int kIcon100Bytes = 40 + 16 * 4 + 32 * 16 + 32 * 4;

extern const unsigned char kSheetB0[kSheetBytes], kSheetB1[kSheetBytes], kSheetB2[kSheetBytes],
    kSheetB3[kSheetBytes], kSheetDefault[kSheetBytes];

extern const unsigned char kIcon100[];
extern const unsigned int kIcon100Size;

}  // namespace marivelle_res
