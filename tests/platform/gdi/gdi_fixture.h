// Shared pieces of the GDI tests: a fixture that starts and ends every test with an empty
// GDI, memory DCs over real bitmaps, pixel reads in COLORREF terms, and a fake window layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/faults.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/win16.h"

namespace gdi_test {

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gdi::ResetForTests();
        plat::ClearFaults();
    }
    void TearDown() override {
        for (auto it = dcs_.rbegin(); it != dcs_.rend(); ++it) DeleteDC(*it);
        for (HGDIOBJ o : objects_) DeleteObject(o);
        plat::ClearFaults();
        plat::gdi::ResetForTests();
    }

    // A memory DC holding a new w x h bitmap filled with `color`; both freed at TearDown.
    HDC MemoryDC(int w, int h, COLORREF color = RGB(0, 0, 0)) {
        HDC dc = CreateCompatibleDC(0);
        HBITMAP bmp = CreateCompatibleBitmap(dc, static_cast<int16_t>(w), static_cast<int16_t>(h));
        SelectObject(dc, bmp);
        dcs_.push_back(dc);
        objects_.push_back(bmp);
        Fill(dc, 0, 0, w, h, color);
        return dc;
    }

    HBRUSH Brush(COLORREF color) {
        HBRUSH b = CreateSolidBrush(color);
        objects_.push_back(b);
        return b;
    }

    static void Fill(HDC dc, int l, int t, int r, int b, COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT rc{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                static_cast<int16_t>(b)};
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    }

    // The device pixel as a COLORREF, or 0xFFFFFFFF outside the DC.
    static COLORREF Px(HDC dc, int x, int y) {
        uint32_t xrgb;
        if (!plat::gdi::ReadPixel(dc, x, y, xrgb)) return 0xFFFFFFFF;
        return plat::PixelToColor(xrgb);
    }

    // The rows of a DC as text, one character per pixel from `legend` (others '?').
    static std::vector<std::string> Picture(HDC dc, int w, int h,
                                            const std::vector<std::pair<COLORREF, char>>& legend) {
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) {
                char ch = '?';
                for (const auto& [color, c] : legend)
                    if (Px(dc, x, y) == color) ch = c;
                row += ch;
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<HDC> dcs_;
    std::vector<HGDIOBJ> objects_;
};

// A fake window layer for window DCs: window 0x123 draws into one surface with its device
// origin at (originX, originY), and only width x height of it is visible.
struct FakeWindow {
    static constexpr HWND kHwnd = 0x123;
    static inline plat::Surface* surface = nullptr;
    static inline int originX = 0, originY = 0, width = 0, height = 0;
    static inline bool alive = true;
    static inline std::vector<plat::IRect> damage;

    static bool Resolve(HWND hwnd, bool, plat::gdi::WindowTarget& out) {
        if (hwnd != kHwnd || !alive) return false;
        out.surface = surface;
        out.originX = originX;
        out.originY = originY;
        out.clip = {originX, originY, originX + width, originY + height};
        return true;
    }
    static void Damaged(HWND, const plat::IRect& r) { damage.push_back(r); }
};

// The sprite sheets' palette: index i is (51 * (i / 6 % 6), 51 * (i / 36), 51 * (i % 6))
// for i < 216, so 215 is white and 30 red, and black from 216 on.
inline std::vector<PALETTEENTRY> CubeEntries() {
    std::vector<PALETTEENTRY> e(256, PALETTEENTRY{0, 0, 0, 0});
    for (int i = 0; i < 216; ++i) e[i] = {BYTE(51 * (i / 6 % 6)), BYTE(51 * (i / 36)), BYTE(51 * (i % 6)), 0};
    return e;
}

inline HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
    std::vector<uint8_t> block(4 + entries.size() * 4);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(lp->palPalEntry, entries.data(), entries.size() * 4);
    return CreatePalette(lp);
}

// An 8-bit BITMAPINFO whose colour table holds the palette indexes 0..255, for drawing
// with DIB_PAL_COLORS.
struct PalHeader {
    BITMAPINFOHEADER header;
    WORD index[256];
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};
inline PalHeader IndexHeader(int w, int h) {
    PalHeader p{};
    p.header = {40, w, h, 1, 8, 0, 0, 0, 0, 256, 256};
    for (int i = 0; i < 256; ++i) p.index[i] = static_cast<WORD>(i);
    return p;
}

// A w x 2h sheet stored bottom-up, given as displayed from the top row: the upper h rows
// are the mask ('W' 215 white, anything else 0 black), the lower h rows the colours ('R'
// 30 red, anything else 0 black).
inline std::vector<uint8_t> SheetBits(const std::vector<std::string>& displayed) {
    const int rows = static_cast<int>(displayed.size()), w = static_cast<int>(displayed[0].size());
    std::vector<uint8_t> bits(static_cast<size_t>(w * rows));
    for (int row = 0; row < rows; ++row)
        for (int x = 0; x < w; ++x) {
            const char c = displayed[row][x];
            bits[static_cast<size_t>((rows - 1 - row) * w + x)] = c == 'W' ? 215 : c == 'R' ? 30 : 0;
        }
    return bits;
}

// A 30 x 20 surface, the window at (5, 4) with 10 x 6 pixels visible.
class WindowTest : public GdiTest {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        surface_.Resize(30, 20);
        surface_.Fill(surface_.Bounds(), 0);
        FakeWindow::surface = &surface_;
        FakeWindow::originX = 5;
        FakeWindow::originY = 4;
        FakeWindow::width = 10;
        FakeWindow::height = 6;
        FakeWindow::alive = true;
        FakeWindow::damage.clear();
        previous_ = plat::gdi::SetWindowHooks({&FakeWindow::Resolve, &FakeWindow::Damaged});
    }
    void TearDown() override {
        plat::gdi::SetWindowHooks(previous_);
        GdiTest::TearDown();
    }
    // A DC of a window that covers all of its w x h surface, filled with `pixel`.
    HDC WholeWindowDC(int w, int h, uint32_t pixel = 0) {
        surface_.Resize(w, h);
        surface_.Fill(surface_.Bounds(), pixel);
        FakeWindow::originX = FakeWindow::originY = 0;
        FakeWindow::width = w;
        FakeWindow::height = h;
        HDC dc = plat::gdi::CreateWindowDC(FakeWindow::kHwnd, true);
        dcs_.push_back(dc);
        return dc;
    }
    plat::Surface surface_;
    plat::gdi::WindowHooks previous_;
};

}  // namespace gdi_test
