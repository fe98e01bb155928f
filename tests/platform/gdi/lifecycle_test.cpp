// One saver run's worth of GDI in the saver's own order: the window DC, the back buffer,
// the scratch surface made in the screen's format, the palette in all three, one row
// composed through mask and colour, the screen updated, and every object released.
#include <gtest/gtest.h>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using gdi_test::FakeWindow;

class GdiLifecycleTest : public gdi_test::WindowTest {};

constexpr int kW = 40, kH = 12;  // the client area
constexpr int kSheetW = 4, kSheetH = 3;

TEST_F(GdiLifecycleTest, ARunComposesRowsAndReleasesEverythingInTeardownOrder) {
    surface_.Resize(kW, kH);
    surface_.Fill(surface_.Bounds(), 0x123456);
    FakeWindow::originX = FakeWindow::originY = 0;
    FakeWindow::width = kW;
    FakeWindow::height = kH;
    const auto bits = gdi_test::SheetBits({"W..W", "W.WW", "WWWW", "_RR_", "_R__", "____"});
    gdi_test::PalHeader drawHeader = gdi_test::IndexHeader(kSheetW, 2 * kSheetH);

    // Creation.
    HBRUSH background = CreateSolidBrush(RGB(0, 0, 128));
    const RECT client{0, 0, kW, kH};
    HDC windowDC = plat::gdi::CreateWindowDC(FakeWindow::kHwnd, true);
    ASSERT_EQ(SaveDC(windowDC), 1);
    std::vector<uint8_t> rgbInfo(40 + 256 * 4);
    std::memcpy(rgbInfo.data(), &drawHeader.header, 40);
    HBITMAP defaultBitmap =
        plat::gdi::CreateBitmapFromDIB(reinterpret_cast<const BITMAPINFO*>(rgbInfo.data()), bits.data());
    HDC backDC = CreateCompatibleDC(windowDC);
    HBITMAP backBitmap = CreateCompatibleBitmap(windowDC, kW, kH);
    SelectObject(backDC, backBitmap);
    EXPECT_TRUE(BitBlt(backDC, 0, 0, kW, kH, windowDC, 0, 0, SRCCOPY));
    EXPECT_EQ(Px(backDC, 3, 3), RGB(0x12, 0x34, 0x56));
    FillRect(backDC, &client, background);
    HDC scratchDC = CreateCompatibleDC(windowDC);
    HPALETTE palette = gdi_test::MakePalette(gdi_test::CubeEntries());
    ASSERT_NE(SelectObject(scratchDC, defaultBitmap), 0);
    HBITMAP scratchBitmap = CreateCompatibleBitmap(scratchDC, 512, 512);
    EXPECT_EQ(SelectObject(scratchDC, scratchBitmap), defaultBitmap);
    EXPECT_TRUE(DeleteObject(defaultBitmap));  // the selection released it
    for (HDC dc : {windowDC, backDC, scratchDC}) {
        SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }

    // One row at (-2, 5), partly off the left edge, then its rectangle to the screen.
    const int16_t x = -2, y = 5;
    BitBlt(scratchDC, 0, 0, kSheetW, kSheetH, backDC, x, y, SRCCOPY);
    StretchDIBits(scratchDC, 0, 0, kSheetW, kSheetH, 0, kSheetH, kSheetW, kSheetH, bits.data(),
                  drawHeader.Info(), DIB_PAL_COLORS, SRCAND);
    StretchDIBits(scratchDC, 0, 0, kSheetW, kSheetH, 0, 0, kSheetW, kSheetH, bits.data(), drawHeader.Info(),
                  DIB_PAL_COLORS, SRCPAINT);
    BitBlt(backDC, x, y, kSheetW, kSheetH, scratchDC, 0, 0, SRCCOPY);
    BitBlt(windowDC, x, y, kSheetW, kSheetH, backDC, x, y, SRCCOPY);
    EXPECT_EQ(FakeWindow::damage.back(), (plat::IRect{0, 5, 2, 8}));
    // Sheet columns 2 and 3 land on screen columns 0 and 1: red, then background.
    EXPECT_EQ(surface_.At(0, 5), 0xFF0000u);
    EXPECT_EQ(surface_.At(1, 5), 0x000080u);
    EXPECT_EQ(surface_.At(0, 6), 0x000080u);
    EXPECT_EQ(surface_.At(2, 5), 0x123456u);  // outside the copied rectangle
    // A repaint copies the whole back buffer.
    BitBlt(windowDC, 0, 0, kW, kH, backDC, 0, 0, SRCCOPY);
    EXPECT_EQ(surface_.At(20, 1), 0x000080u);

    // Teardown. The palette cannot go while the window DC still holds it.
    EXPECT_FALSE(DeleteObject(palette));
    EXPECT_TRUE(RestoreDC(windowDC, -1));
    EXPECT_TRUE(DeleteDC(backDC));
    EXPECT_TRUE(DeleteDC(scratchDC));
    EXPECT_TRUE(DeleteObject(scratchBitmap));
    EXPECT_TRUE(DeleteObject(backBitmap));
    EXPECT_TRUE(DeleteDC(windowDC));
    EXPECT_TRUE(DeleteObject(background));
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(plat::gdi::LiveObjectCount(), 0u);
    EXPECT_EQ(plat::gdi::LiveDCCount(), 0u);
}

}  // namespace
