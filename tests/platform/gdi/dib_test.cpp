// StretchDIBits and DIB conversion: bottom-up source rectangles, colour lookups through the
// DIB's table or the DC's palette, the converted-image cache, scaling and clipping.
#include "platform/gdi/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using gdi_test::GdiTest;

constexpr COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

using gdi_test::CubeEntries;
using gdi_test::IndexHeader;
using gdi_test::MakePalette;
using gdi_test::PalHeader;

// A sheet in the layout of the sprite sheets, 4 wide and 2h = 6 high.
constexpr int kW = 4, kH = 3;
std::vector<uint8_t> SheetBits() {
    return gdi_test::SheetBits({"W..W", "W.WW", "WWWW",    // mask
                                "_RR_", "_R__", "____"});  // colour half
}
const BITMAPINFO* Info(const PalHeader& p) { return p.Info(); }

class GdiDibTest : public GdiTest {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        cube_ = MakePalette(CubeEntries());
        ASSERT_NE(cube_, 0);
        objects_.push_back(cube_);
    }
    HDC CubeDC(int w, int h, COLORREF color) {
        HDC dc = MemoryDC(w, h, color);
        SelectPalette(dc, cube_, FALSE);
        return dc;
    }
    HPALETTE cube_ = 0;
};

TEST_F(GdiDibTest, SourceRectanglesOfABottomUpDibCountRowsFromTheBottom) {
    const auto bits = SheetBits();
    PalHeader header = IndexHeader(kW, 2 * kH);
    HDC dc = CubeDC(kW, kH, kBlue);
    // y = h: the upper h rows as displayed, the mask.
    EXPECT_EQ(
        StretchDIBits(dc, 0, 0, kW, kH, 0, kH, kW, kH, bits.data(), Info(header), DIB_PAL_COLORS, SRCCOPY),
        kH);
    EXPECT_EQ(Picture(dc, kW, kH, {{kWhite, 'W'}, {kBlack, '.'}}),
              (std::vector<std::string>{"W..W", "W.WW", "WWWW"}));
    // y = 0: the lower h rows, the colour half.
    StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, bits.data(), Info(header), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(Picture(dc, kW, kH, {{kRed, 'R'}, {kBlack, '_'}}),
              (std::vector<std::string>{"_RR_", "_R__", "____"}));
}

TEST_F(GdiDibTest, MaskThenColourDrawsTheFigureOverTheBackground) {
    const auto bits = SheetBits();
    PalHeader header = IndexHeader(kW, 2 * kH);
    HDC dc = CubeDC(kW, kH, kBlue);
    StretchDIBits(dc, 0, 0, kW, kH, 0, kH, kW, kH, bits.data(), Info(header), DIB_PAL_COLORS, SRCAND);
    StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, bits.data(), Info(header), DIB_PAL_COLORS, SRCPAINT);
    EXPECT_EQ(Picture(dc, kW, kH, {{kRed, 'R'}, {kBlack, '.'}, {kBlue, 'b'}}),
              (std::vector<std::string>{"bRRb", "bRbb", "bbbb"}));
}

// SheetBits() as it would be compiled in: in the program's own read-only data.
constexpr uint8_t kProgramSheet[kW * 2 * kH] = {0,   0, 0,   0,   0,   30,  0,   0,   0,   30,  30,  0,
                                                215, 215, 215, 215, 215, 0, 215, 215, 215, 0, 0, 215};

// Rows in the program's own read-only data (its compiled-in resources) are read where they
// are; any others are copied, as their owner may change or free them after the call.
TEST_F(GdiDibTest, OnlyRowsInTheProgramsReadOnlyDataAreNotCopied) {
    const auto bits = SheetBits();
    ASSERT_EQ(bits, std::vector<uint8_t>(std::begin(kProgramSheet), std::end(kProgramSheet)));
    PalHeader header = IndexHeader(kW, 2 * kH);
    plat::gdi::DibFormat fmt;
    const auto inPlace = plat::gdi::ConvertedDib(Info(header), kProgramSheet, DIB_PAL_COLORS, nullptr, fmt);
    const auto copied = plat::gdi::ConvertedDib(Info(header), bits.data(), DIB_PAL_COLORS, nullptr, fmt);
    ASSERT_TRUE(inPlace && copied);
    EXPECT_EQ(inPlace->Bytes(), 0u);
    EXPECT_EQ(copied->Bytes(), bits.size());
    for (const uint8_t* from : {kProgramSheet, bits.data()}) {
        HDC dc = CubeDC(kW, kH, kBlue);
        StretchDIBits(dc, 0, 0, kW, kH, 0, kH, kW, kH, from, Info(header), DIB_PAL_COLORS, SRCAND);
        StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, from, Info(header), DIB_PAL_COLORS, SRCPAINT);
        EXPECT_EQ(Picture(dc, kW, kH, {{kRed, 'R'}, {kBlack, '.'}, {kBlue, 'b'}}),
                  (std::vector<std::string>{"bRRb", "bRbb", "bbbb"}));
    }
}

TEST_F(GdiDibTest, ATopDownDibCountsSourceRowsFromTheTop) {
    // The same displayed picture stored top row first, with a negative height.
    const auto bottomUp = SheetBits();
    std::vector<uint8_t> bits(bottomUp.size());
    for (int row = 0; row < 2 * kH; ++row)
        std::memcpy(&bits[row * kW], &bottomUp[(2 * kH - 1 - row) * kW], kW);
    PalHeader header = IndexHeader(kW, -2 * kH);
    HDC dc = CubeDC(kW, kH, kBlue);
    StretchDIBits(dc, 0, 0, kW, kH, 0, kH, kW, kH, bits.data(), Info(header), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(Picture(dc, kW, kH, {{kRed, 'R'}, {kBlack, '_'}}),
              (std::vector<std::string>{"_RR_", "_R__", "____"}));
}

TEST_F(GdiDibTest, PaletteIndexesPastThePaletteTakeEntryZero) {
    HPALETTE small = MakePalette({{0, 200, 0, 0}, {255, 0, 0, 0}});
    objects_.push_back(small);
    PalHeader header = IndexHeader(3, 1);
    header.index[7] = 300;  // no such palette entry
    const uint8_t bits[4] = {1, 7, 0, 0};
    HDC dc = MemoryDC(3, 1, kBlue);
    SelectPalette(dc, small, FALSE);
    StretchDIBits(dc, 0, 0, 3, 1, 0, 0, 3, 1, bits, Info(header), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(Px(dc, 0, 0), kRed);
    EXPECT_EQ(Px(dc, 1, 0), RGB(0, 200, 0));
    EXPECT_EQ(Px(dc, 2, 0), RGB(0, 200, 0));
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
}

TEST_F(GdiDibTest, ARepeatDrawUsesTheCacheUntilThePaletteOrHeaderChanges) {
    const auto bits = SheetBits();
    PalHeader header = IndexHeader(kW, 2 * kH);
    HDC dc = CubeDC(kW, kH, kBlue);
    auto draw = [&] {
        StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, bits.data(), Info(header), DIB_PAL_COLORS, SRCCOPY);
        return Px(dc, 1, 0);
    };
    EXPECT_EQ(draw(), kRed);
    const size_t converted = plat::gdi::DibConversions();
    EXPECT_EQ(draw(), kRed);
    EXPECT_EQ(plat::gdi::DibConversions(), converted);

    // Another palette in the DC: index 30 is green there.
    std::vector<PALETTEENTRY> greens(256, PALETTEENTRY{0, 0, 0, 0});
    greens[30] = {0, 255, 0, 0};
    HPALETTE green = MakePalette(greens);
    objects_.push_back(green);
    SelectPalette(dc, green, FALSE);
    EXPECT_EQ(draw(), RGB(0, 255, 0));

    // A palette deleted and made anew behind the same handle is a new palette too.
    SelectPalette(dc, cube_, FALSE);
    EXPECT_EQ(draw(), kRed);
    objects_.pop_back();
    ASSERT_TRUE(DeleteObject(green));
    std::vector<PALETTEENTRY> yellows(256, PALETTEENTRY{0, 0, 0, 0});
    yellows[30] = {255, 255, 0, 0};
    // Make palettes until the freed handle is handed out again.
    HPALETTE yellow = 0;
    std::vector<HPALETTE> spare;
    while ((yellow = MakePalette(yellows)) != green && yellow != 0) spare.push_back(yellow);
    for (HPALETTE p : spare) DeleteObject(p);
    ASSERT_EQ(yellow, green);
    objects_.push_back(yellow);
    SelectPalette(dc, yellow, FALSE);
    EXPECT_EQ(draw(), RGB(255, 255, 0));

    // The colour table in the header is part of what is cached.
    SelectPalette(dc, cube_, FALSE);
    EXPECT_EQ(draw(), kRed);
    header.index[30] = 215;
    EXPECT_EQ(draw(), kWhite);
}

TEST_F(GdiDibTest, RgbColourTablesOfEachBitCount) {
    struct Case {
        const char* name;
        WORD bitCount;
        std::vector<RGBQUAD> table;
        std::vector<uint8_t> bits;  // one stored row, padded to 4 bytes
        std::vector<COLORREF> expect;
    };
    const Case cases[] = {
        {"1-bit", 1, {{0, 0, 0, 0}, {0, 0, 255, 0}}, {0xA0, 0, 0, 0}, {kRed, kBlack, kRed}},
        {"4-bit",
         4,
         {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}},
         {0x12, 0x00, 0, 0},
         {kBlue, RGB(0, 255, 0), kBlack}},
        {"8-bit", 8, {{1, 2, 3, 0}, {4, 5, 6, 0}}, {1, 0, 1, 0}, {RGB(6, 5, 4), RGB(3, 2, 1), RGB(6, 5, 4)}},
        {"24-bit", 24, {}, {0, 0, 255, 0, 255, 0, 9, 8, 7, 0, 0, 0}, {kRed, RGB(0, 255, 0), RGB(7, 8, 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> info(40 + c.table.size() * 4);
        BITMAPINFOHEADER h{40, 3, 1, 1, c.bitCount, 0, 0, 0, 0, static_cast<DWORD>(c.table.size()), 0};
        std::memcpy(info.data(), &h, 40);
        if (!c.table.empty()) std::memcpy(info.data() + 40, c.table.data(), c.table.size() * 4);
        HDC dc = MemoryDC(3, 1, RGB(1, 1, 1));
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 3, 1, 0, 0, 3, 1, c.bits.data(),
                                reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY),
                  1);
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Px(dc, x, 0), c.expect[x]) << x;
    }
}

TEST_F(GdiDibTest, UnequalSizesScaleByNearestNeighbourAndNegativeWidthMirrors) {
    // 2 x 2, bottom-up: displayed top row red, blue; bottom row white, black.
    BITMAPINFO info{};
    info.bmiHeader = {40, 2, 2, 1, 24, 0, 0, 0, 0, 0, 0};
    const uint8_t bits[16] = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    HDC dc = MemoryDC(4, 4, RGB(9, 9, 9));
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY), 2);
    const std::vector<std::pair<COLORREF, char>> legend = {
        {kRed, 'R'}, {kBlue, 'B'}, {kWhite, 'W'}, {kBlack, 'K'}};
    EXPECT_EQ(Picture(dc, 4, 4, legend), (std::vector<std::string>{"RRBB", "RRBB", "WWKK", "WWKK"}));
    StretchDIBits(dc, 4, 0, -4, 2, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(Picture(dc, 4, 2, legend), (std::vector<std::string>{"BBRR", "KKWW"}));
}

TEST_F(GdiDibTest, DestinationAndSourceOutsideTheirBoundsAreDropped) {
    const auto bits = SheetBits();
    PalHeader header = IndexHeader(kW, 2 * kH);
    HDC dc = CubeDC(kW, kH, kBlue);
    // Half off the left of the destination: only the right half of the colour row lands.
    StretchDIBits(dc, -2, 0, kW, kH, 0, 0, kW, kH, bits.data(), Info(header), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(Picture(dc, kW, kH, {{kRed, 'R'}, {kBlack, '_'}, {kBlue, 'b'}}),
              (std::vector<std::string>{"R_bb", "__bb", "__bb"}));
    // A source rectangle reaching past the DIB's right edge leaves those pixels alone.
    HDC dc2 = CubeDC(kW, kH, kBlue);
    StretchDIBits(dc2, 0, 0, kW, kH, 2, 0, kW, kH, bits.data(), Info(header), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(Picture(dc2, kW, kH, {{kRed, 'R'}, {kBlack, '_'}, {kBlue, 'b'}}),
              (std::vector<std::string>{"R_bb", "__bb", "__bb"}));
}

TEST_F(GdiDibTest, UndrawableDibsAreRefused) {
    const auto bits = SheetBits();
    PalHeader header = IndexHeader(kW, 2 * kH);
    HDC dc = CubeDC(kW, kH, kBlue);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, nullptr, Info(header), DIB_PAL_COLORS, SRCCOPY),
              0);
    PalHeader rle = header;
    rle.header.biCompression = 1;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, bits.data(), Info(rle), DIB_PAL_COLORS, SRCCOPY),
              0);
    PalHeader odd = header;
    odd.header.biBitCount = 7;
    EXPECT_EQ(StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, bits.data(), Info(odd), DIB_PAL_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, bits.data(), Info(header), 2, SRCCOPY), 0);
    EXPECT_EQ(Px(dc, 0, 0), kBlue);
}

TEST_F(GdiDibTest, ADeviceBitmapFromADibKeepsItsOrientationAndColours) {
    // The sheet with an RGB colour table, as a loaded bitmap resource carries it.
    std::vector<uint8_t> info(40 + 256 * 4);
    BITMAPINFOHEADER h{40, kW, 2 * kH, 1, 8, 0, 0, 0, 0, 256, 256};
    std::memcpy(info.data(), &h, 40);
    const auto cube = CubeEntries();
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = cube[i];
        RGBQUAD q{e.peBlue, e.peGreen, e.peRed, 0};
        std::memcpy(info.data() + 40 + i * 4, &q, 4);
    }
    const auto bits = SheetBits();
    HBITMAP bmp =
        plat::gdi::CreateBitmapFromDIB(reinterpret_cast<const BITMAPINFO*>(info.data()), bits.data());
    ASSERT_NE(bmp, 0);
    objects_.push_back(bmp);
    HDC dc = CreateCompatibleDC(0);
    dcs_.push_back(dc);
    SelectObject(dc, bmp);
    EXPECT_EQ(Picture(dc, kW, 2 * kH, {{kWhite, 'W'}, {kBlack, '.'}, {kRed, 'R'}}),
              (std::vector<std::string>{"W..W", "W.WW", "WWWW", ".RR.", ".R..", "...."}));
    EXPECT_EQ(plat::gdi::CreateBitmapFromDIB(nullptr, bits.data()), 0);
}

}  // namespace
