// The palette device: a true-colour screen realizes nothing; a 256-entry palette device
// reports the system entries a realization changed.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;

using gdi_test::MakePalette;

// The sprite sheets' cube. Eight of its colours (black, white and the six full primaries
// and secondaries) are static ones.
std::vector<PALETTEENTRY> Cube() { return gdi_test::CubeEntries(); }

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
