// The palette device: a true-colour screen realizes nothing; a 256-entry palette device
// reports the system entries a realization changed.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;

HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
    std::vector<uint8_t> block(4 + entries.size() * 4);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) lp->palPalEntry[i] = entries[i];
    return CreatePalette(lp);
}

// The sprite sheets' palette: a 6x6x6 colour cube in 51 steps, then 40 blacks. Eight of
// its colours (black, white and the six full primaries and secondaries) are static ones.
std::vector<PALETTEENTRY> Cube() {
    std::vector<PALETTEENTRY> e(256, PALETTEENTRY{0, 0, 0, 0});
    for (int i = 0; i < 216; ++i) e[i] = {BYTE(51 * (i / 6 % 6)), BYTE(51 * (i / 36)), BYTE(51 * (i % 6)), 0};
    return e;
}

// `count` colours found nowhere in the cube or the static colours.
std::vector<PALETTEENTRY> Fresh(int count, BYTE blue) {
    std::vector<PALETTEENTRY> e;
    for (int i = 0; i < count; ++i) e.push_back({BYTE(1 + i), 7, blue, 0});
    return e;
}

class GdiPaletteTest : public GdiTest {
protected:
    HPALETTE Own(HPALETTE p) {
        objects_.push_back(p);
        return p;
    }
    UINT Realize(HDC dc, HPALETTE p, bool background) {
        SelectPalette(dc, p, background ? TRUE : FALSE);
        return RealizePalette(dc);
    }
};

TEST_F(GdiPaletteTest, ATrueColourScreenRealizesNothing) {
    HDC dc = MemoryDC(1, 1);
    EXPECT_EQ(Realize(dc, Own(MakePalette(Cube())), false), 0u);
    EXPECT_EQ(Realize(dc, Own(MakePalette(Fresh(5, 1))), true), 0u);
}

TEST_F(GdiPaletteTest, AForegroundPaletteTakesTheFreeEntriesOnce) {
    plat::gdi::SetPaletteDevice(true);
    HDC dc = MemoryDC(1, 1);
    HPALETTE cube = Own(MakePalette(Cube()));
    EXPECT_EQ(Realize(dc, cube, false), 208u);  // 216 colours less the 8 static ones
    EXPECT_EQ(Realize(dc, cube, false), 0u);
    // Another DC realizing the same palette changes nothing either.
    HDC other = MemoryDC(1, 1);
    EXPECT_EQ(Realize(other, cube, false), 0u);
    // The default palette holds only static colours.
    EXPECT_EQ(Realize(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), false), 0u);
}

TEST_F(GdiPaletteTest, AForegroundPaletteDisplacesTheOthersAndBackgroundOnesFillWhatIsLeft) {
    plat::gdi::SetPaletteDevice(true);
    HDC dc = MemoryDC(1, 1);
    HPALETTE cube = Own(MakePalette(Cube()));
    HPALETTE ten = Own(MakePalette(Fresh(10, 1)));
    HPALETTE forty = Own(MakePalette(Fresh(40, 2)));
    ASSERT_EQ(Realize(dc, cube, false), 208u);
    // In the background only the 236 - 208 = 28 unclaimed entries are there to take.
    EXPECT_EQ(Realize(dc, forty, true), 28u);
    EXPECT_EQ(Realize(dc, forty, true), 0u);
    // A new foreground palette overwrites entries the others held; the cube then wins
    // back exactly those, and no more.
    EXPECT_EQ(Realize(dc, ten, false), 10u);
    EXPECT_EQ(Realize(dc, cube, false), 10u);
}

TEST_F(GdiPaletteTest, SwitchingTheDeviceStartsFromTheStaticColours) {
    plat::gdi::SetPaletteDevice(true);
    HDC dc = MemoryDC(1, 1);
    HPALETTE cube = Own(MakePalette(Cube()));
    ASSERT_EQ(Realize(dc, cube, false), 208u);
    plat::gdi::SetPaletteDevice(false);
    EXPECT_EQ(RealizePalette(dc), 0u);
    plat::gdi::SetPaletteDevice(true);
    EXPECT_EQ(RealizePalette(dc), 208u);
}

}  // namespace
