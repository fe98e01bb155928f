// Raster operations against their truth tables on real surfaces, through every call that
// reaches the raster loops (BitBlt, PatBlt, StretchDIBits, InvertRect).
#include "platform/gdi/raster.h"

#include <gtest/gtest.h>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;

// With pattern 0xF0, source 0xCC and destination 0xAA in every channel, each bit of a
// channel is one minterm, so the result must be the operation's code itself.
constexpr uint8_t kP = 0xF0, kS = 0xCC, kD = 0xAA;

struct RopCase {
    const char* name;
    DWORD rop;
};
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY},      {"SRCPAINT", SRCPAINT},     {"SRCAND", SRCAND},
    {"SRCINVERT", SRCINVERT},  {"NOTSRCCOPY", NOTSRCCOPY}, {"BLACKNESS", BLACKNESS},
    {"WHITENESS", WHITENESS},  {"PATCOPY", PATCOPY},       {"DSTINVERT", DSTINVERT},
    {"PATINVERT", 0x005A0049}, {"PSDPxax", 0x00B8074A},    {"MERGEPAINT", 0x00BB0226},
};

COLORREF Grey(uint8_t v) { return RGB(v, v, v); }

class GdiRasterTest : public GdiTest {};

TEST_F(GdiRasterTest, BitBltFollowsEachTruthTable) {
    for (const RopCase& c : kRops) {
        SCOPED_TRACE(c.name);
        HDC dst = MemoryDC(3, 2, Grey(kD));
        HDC src = MemoryDC(3, 2, Grey(kS));
        HGDIOBJ old = SelectObject(dst, Brush(Grey(kP)));
        ASSERT_TRUE(BitBlt(dst, 0, 0, 3, 2, src, 0, 0, c.rop));
        const uint8_t code = plat::raster::Rop3(c.rop);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(Px(dst, x, y), Grey(code)) << x << "," << y;
        // The top byte of a pixel stays clear even where an operation inverts.
        uint32_t raw = 0;
        ASSERT_TRUE(plat::gdi::ReadPixel(dst, 0, 0, raw));
        EXPECT_EQ(raw >> 24, 0u);
        SelectObject(dst, old);
    }
}

TEST_F(GdiRasterTest, PatBltTakesOnlyOperationsWithoutSource) {
    for (const RopCase& c : kRops) {
        SCOPED_TRACE(c.name);
        const uint8_t code = plat::raster::Rop3(c.rop);
        HDC dst = MemoryDC(2, 2, Grey(kD));
        HGDIOBJ old = SelectObject(dst, Brush(Grey(kP)));
        if (plat::raster::UsesSource(code)) {
            EXPECT_FALSE(PatBlt(dst, 0, 0, 2, 2, c.rop));
            EXPECT_EQ(Px(dst, 1, 1), Grey(kD));
        } else {
            EXPECT_TRUE(PatBlt(dst, 0, 0, 2, 2, c.rop));
            EXPECT_EQ(Px(dst, 1, 1), Grey(code));
        }
        SelectObject(dst, old);
    }
}

TEST_F(GdiRasterTest, StretchDIBitsCombinesThroughTheSameTable) {
    // A 2 x 1 24-bit DIB whose pixels are all 0xCC.
    BITMAPINFO info{};
    info.bmiHeader = {40, 2, 1, 1, 24, 0, 0, 0, 0, 0, 0};
    const uint8_t bits[8] = {kS, kS, kS, kS, kS, kS, 0, 0};
    for (DWORD rop : {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT}) {
        HDC dst = MemoryDC(2, 1, Grey(kD));
        EXPECT_EQ(StretchDIBits(dst, 0, 0, 2, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, rop), 1);
        EXPECT_EQ(Px(dst, 1, 0), Grey(plat::raster::Rop3(rop))) << std::hex << rop;
    }
}

TEST_F(GdiRasterTest, OperationsNeedingTheBrushDrawNothingWithTheNullBrush) {
    HDC dst = MemoryDC(2, 2, Grey(kD));
    HGDIOBJ old = SelectObject(dst, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(PatBlt(dst, 0, 0, 2, 2, PATCOPY));
    EXPECT_EQ(Px(dst, 0, 0), Grey(kD));
    EXPECT_TRUE(PatBlt(dst, 0, 0, 2, 2, DSTINVERT));
    EXPECT_EQ(Px(dst, 0, 0), Grey(0x55));
    SelectObject(dst, old);
}

TEST_F(GdiRasterTest, InvertingTwiceRestoresEveryPixel) {
    HDC dc = MemoryDC(6, 4, RGB(10, 200, 30));
    SetPixel(dc, 2, 1, RGB(255, 0, 128));
    RECT r{1, 1, 5, 3};
    InvertRect(dc, &r);
    EXPECT_EQ(Px(dc, 1, 1), RGB(245, 55, 225));
    EXPECT_EQ(Px(dc, 2, 1), RGB(0, 255, 127));
    EXPECT_EQ(Px(dc, 5, 1), RGB(10, 200, 30));  // right edge exclusive
    EXPECT_EQ(Px(dc, 1, 3), RGB(10, 200, 30));  // bottom edge exclusive
    InvertRect(dc, &r);
    EXPECT_EQ(Px(dc, 1, 1), RGB(10, 200, 30));
    EXPECT_EQ(Px(dc, 2, 1), RGB(255, 0, 128));
}

}  // namespace
